/*
 * Assembles and splits integers one byte at a time, lowest byte first, so results depend neither
 * on host byte order nor on pointer alignment. The put functions append to a string and the set
 * functions overwrite bytes in place; callers must ensure the bytes exist.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace wb::zip {

// Little-endian field access for zip records.
inline uint16_t le16(const char *p)
{
    // Unsigned bytes prevent sign extension: 50 4B gives 0x4B50.
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return static_cast<uint16_t>(u[0] | (u[1] << 8));
}
inline uint32_t le32(const char *p)
{
    return le16(p) | (static_cast<uint32_t>(le16(p + 2)) << 16);
}
inline uint64_t le64(const char *p)
{
    return le32(p) | (static_cast<uint64_t>(le32(p + 4)) << 32);
}
inline void put16(std::string &s, uint16_t v)
{
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>(v >> 8));
}
inline void put32(std::string &s, uint32_t v)
{
    put16(s, static_cast<uint16_t>(v & 0xffff));
    put16(s, static_cast<uint16_t>(v >> 16));
}
inline void set32(char *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xff);
}
inline void set64(char *p, uint64_t v)
{
    set32(p, static_cast<uint32_t>(v));
    set32(p + 4, static_cast<uint32_t>(v >> 32));
}

} // namespace wb::zip
