#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace wb::zip {

// Raw deflate (zip method 8) and CRC-32. libdeflate when the build has it (it is two to three
// times faster than zlib on whole parts), zlib otherwise.
// inflateExact fills out with exactly expectedSize bytes and returns false when the stream is
// damaged or would produce more or fewer bytes: the size limit is the zip-bomb guard.
bool inflateExact(const char *data, std::size_t size, std::size_t expectedSize, std::string &out);
std::string deflateRaw(const char *data, std::size_t size);
uint32_t crc32Of(const char *data, std::size_t size);

} // namespace wb::zip
