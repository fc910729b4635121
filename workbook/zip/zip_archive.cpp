#include "zip_archive.h"

#include "deflate_codec.h"
#include "le_bytes.h"
#include "../file_error.h"

namespace wb::zip {

namespace {
constexpr uint32_t kEocdSig = 0x06054b50;
constexpr uint32_t kZip64LocatorSig = 0x07064b50;
constexpr uint32_t kZip64EocdSig = 0x06064b50;
constexpr uint32_t kCentralSig = 0x02014b50;
constexpr uint32_t kLocalSig = 0x04034b50;
constexpr uint32_t kDescriptorSig = 0x08074b50;
} // namespace

// Folds only A to Z, independent of locale; the bytes of non-ASCII UTF-8 characters pass through
// unchanged.
std::string lowerAscii(std::string_view s)
{
    std::string r(s);
    for (char &c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return r;
}

std::string partKey(std::string_view name)
{
    std::string r;
    r.reserve(name.size());
    const auto hex = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '%' && i + 2 < name.size() && hex(name[i + 1]) >= 0 && hex(name[i + 2]) >= 0) {
            r += static_cast<char>(hex(name[i + 1]) * 16 + hex(name[i + 2]));
            i += 2;
        } else {
            r += name[i];
        }
    }
    return lowerAscii(r);
}

Archive::Archive(QString path, std::string bytes) : m_path(std::move(path)), m_bytes(std::move(bytes))
{
    parseDirectory();
}

void Archive::parseDirectory()
{
    const uint64_t size = m_bytes.size();
    const char *b = m_bytes.data();
    if (size < 22)
        fail(Message::tr("%1 is damaged: the zip archive is truncated."));
    // The end record sits in the last 64 KiB + 22 bytes (its comment may be up to 64 KiB).
    int64_t eocd = -1;
    const int64_t lowest = size > 65557 ? int64_t(size) - 65557 : 0;
    for (int64_t p = int64_t(size) - 22; p >= lowest; --p) {
        if (le32(b + p) == kEocdSig && p + 22 + le16(b + p + 20) <= int64_t(size)) {
            eocd = p;
            break;
        }
    }
    if (eocd < 0)
        fail(Message::tr("%1 is damaged: the zip archive is truncated or incomplete."));
    m_comment = std::string_view(b + eocd + 22, le16(b + eocd + 20));
    uint64_t count = le16(b + eocd + 10);
    uint64_t cdSize = le32(b + eocd + 12);
    uint64_t cdOffset = le32(b + eocd + 16);
    if (count == 0xffff || cdSize == 0xffffffff || cdOffset == 0xffffffff) {
        if (eocd < 20 || le32(b + eocd - 20) != kZip64LocatorSig)
            fail(Message::tr("%1 is damaged: its zip64 directory is missing."));
        const uint64_t z = le64(b + eocd - 20 + 8);
        if (z + 56 > size || le32(b + z) != kZip64EocdSig)
            fail(Message::tr("%1 is damaged: its zip64 directory is invalid."));
        count = le64(b + z + 32);
        cdSize = le64(b + z + 40);
        cdOffset = le64(b + z + 48);
    }
    if (cdOffset > size || cdSize > size - cdOffset || count > cdSize / 46 + 1)
        fail(Message::tr("%1 is damaged: the zip archive is truncated."));

    uint64_t p = cdOffset;
    m_entries.reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
        if (p + 46 > cdOffset + cdSize || le32(b + p) != kCentralSig)
            fail(Message::tr("%1 is damaged: its zip directory is invalid."));
        Entry e;
        e.centralOffset = p;
        e.flags = le16(b + p + 8);
        e.method = le16(b + p + 10);
        e.dosTime = le16(b + p + 12);
        e.dosDate = le16(b + p + 14);
        e.crc = le32(b + p + 16);
        e.compressedSize = le32(b + p + 20);
        e.size = le32(b + p + 24);
        const uint16_t nameLen = le16(b + p + 28), extraLen = le16(b + p + 30), commentLen = le16(b + p + 32);
        e.localOffset = le32(b + p + 42);
        e.centralLength = 46u + nameLen + extraLen + commentLen;
        if (p + e.centralLength > cdOffset + cdSize)
            fail(Message::tr("%1 is damaged: its zip directory is invalid."));
        e.name.assign(b + p + 46, nameLen);
        // zip64 extra: the 64-bit values of the fields saturated above, in this order.
        const char *x = b + p + 46 + nameLen;
        const char *xEnd = x + extraLen;
        while (x + 4 <= xEnd) {
            const uint16_t id = le16(x), len = le16(x + 2);
            const char *f = x + 4, *fEnd = std::min(f + len, xEnd);
            if (id == 0x0001) {
                auto take = [&](uint64_t &v) {
                    if (f + 8 <= fEnd) { v = le64(f); f += 8; }
                };
                if (e.size == 0xffffffff) take(e.size);
                if (e.compressedSize == 0xffffffff) take(e.compressedSize);
                if (e.localOffset == 0xffffffff) { take(e.localOffset); e.zip64Offset = true; }
            }
            x += 4 + len;
        }
        const uint64_t lo = e.localOffset;
        if (lo + 30 > size || le32(b + lo) != kLocalSig)
            fail(Message::tr("%1 is damaged: the zip archive is truncated."));
        e.dataOffset = lo + 30 + le16(b + lo + 26) + le16(b + lo + 28);
        if (e.dataOffset > size || e.compressedSize > size - e.dataOffset)
            fail(Message::tr("%1 is damaged: the zip archive is truncated."));
        e.recordEnd = e.dataOffset + e.compressedSize;
        if (e.flags & 0x8) { // data descriptor follows the data
            const bool zip64 = e.size >= 0xffffffff || e.compressedSize >= 0xffffffff;
            uint64_t len = zip64 ? 20 : 12;
            if (e.recordEnd + 4 <= size && le32(b + e.recordEnd) == kDescriptorSig)
                len += 4;
            e.recordEnd = std::min<uint64_t>(e.recordEnd + len, size);
        }
        // Part names compare without regard to ASCII case and after percent-decoding: two
        // entries of one part leave it open which one a reader takes, so such a package is
        // refused rather than half edited.
        if (const auto [at, added] = m_byName.emplace(partKey(e.name), m_entries.size()); !added)
            throwFileFailure(m_path, Message::tr("%1 cannot be edited: its package holds two entries for one part, %2 and %3, and readers differ in which one they take."),
                             QString::fromUtf8(m_entries[at->second].name.data(), int(m_entries[at->second].name.size())),
                             QString::fromUtf8(e.name.data(), int(e.name.size())));
        m_entries.push_back(std::move(e));
        p += m_entries.back().centralLength;
    }
}

const Entry *Archive::find(std::string_view name) const
{
    const auto it = m_byName.find(partKey(name));
    return it == m_byName.end() ? nullptr : &m_entries[it->second];
}

std::string Archive::read(const Entry &e) const
{
    const QString part = QString::fromStdString(e.name);
    if (e.flags & 0x1)
        fail(Message::tr("%1 is password-protected."));
    if (e.size > maxPartSize)
        fail(Message::tr("%1 is refused: its part %2 would inflate to more than 2 GiB."), part);
    if (e.size > ratioFloor && e.size / std::max<uint64_t>(e.compressedSize, 1) > maxRatio)
        fail(Message::tr("%1 is refused: its part %2 is compressed more than %3:1 (a zip bomb?)."), part, maxRatio);
    const char *data = m_bytes.data() + e.dataOffset;
    std::string out;
    // Headroom for editing the part in place later (new cells, new shared strings); pages never
    // touched cost no memory.
    out.reserve(e.size + e.size / 4 + 4096);
    if (e.method == 0) {
        if (e.compressedSize != e.size)
            fail(Message::tr("%1 is damaged: its part %2 has inconsistent sizes."), part);
        out.assign(data, e.size);
    } else if (e.method == 8) {
        if (!inflateExact(data, e.compressedSize, e.size, out))
            fail(Message::tr("%1 is damaged: its part %2 does not decompress."), part);
    } else {
        fail(Message::tr("%1 uses a compression method this program cannot read (part %2)."), part);
    }
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // The fuzzer's build goes on without it: changed bytes of a stored part then reach the readers.
    if (crc32Of(out.data(), out.size()) != e.crc)
        fail(Message::tr("%1 is damaged: its part %2 fails its checksum."), part);
#endif
    return out;
}

std::string_view Archive::localRecord(const Entry &e) const
{
    // Spans header, name, extra field, data and any descriptor. The view borrows the archive's
    // memory.
    return std::string_view(m_bytes.data() + e.localOffset, e.recordEnd - e.localOffset);
}

std::string_view Archive::centralRecord(const Entry &e) const
{
    return std::string_view(m_bytes.data() + e.centralOffset, e.centralLength);
}

} // namespace wb::zip
