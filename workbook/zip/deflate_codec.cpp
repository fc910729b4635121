#include "deflate_codec.h"

#include <memory>
#include <zlib.h>
#ifdef WB_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace wb::zip {

namespace {
// Level 6 compresses like Excel and zlib's default; higher levels cost far more time for a
// percent or two of size.
constexpr int kLevel = 6;
}

#ifdef WB_HAVE_LIBDEFLATE

bool inflateExact(const char *data, std::size_t size, std::size_t expectedSize, std::string &out)
{
    std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> d(
        libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
    if (!d)
        return false;
    out.resize(expectedSize);
    // A null actual-size pointer makes libdeflate insist on exactly expectedSize bytes.
    return libdeflate_deflate_decompress(d.get(), data, size, out.data(), expectedSize, nullptr)
        == LIBDEFLATE_SUCCESS;
}

std::string deflateRaw(const char *data, std::size_t size)
{
    std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> c(
        libdeflate_alloc_compressor(kLevel), &libdeflate_free_compressor);
    if (!c)
        throw std::bad_alloc();
    // XML shrinks several times: try a buffer of half the input first, so that a big part does
    // not need a second buffer of its own size; fall back to the worst-case bound.
    // The buffer is left uninitialised: zero-filling it would touch pages that are never used.
    std::size_t capacity = size / 2 + 1024;
    std::unique_ptr<char[]> buffer(new char[capacity]);
    std::size_t n = libdeflate_deflate_compress(c.get(), data, size, buffer.get(), capacity);
    if (n == 0) {
        capacity = libdeflate_deflate_compress_bound(c.get(), size);
        buffer.reset(new char[capacity]);
        n = libdeflate_deflate_compress(c.get(), data, size, buffer.get(), capacity);
    }
    return std::string(buffer.get(), n);
}

uint32_t crc32Of(const char *data, std::size_t size)
{
    return libdeflate_crc32(0, data, size);
}

#else

bool inflateExact(const char *data, std::size_t size, std::size_t expectedSize, std::string &out)
{
    out.resize(expectedSize);
    z_stream s{};
    if (inflateInit2(&s, -MAX_WBITS) != Z_OK)
        return false;
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    s.avail_in = static_cast<uInt>(size);
    s.next_out = reinterpret_cast<Bytef *>(out.data());
    s.avail_out = static_cast<uInt>(expectedSize);
    const int rc = inflate(&s, Z_FINISH);
    const bool ok = rc == Z_STREAM_END && s.total_out == expectedSize;
    inflateEnd(&s);
    return ok;
}

std::string deflateRaw(const char *data, std::size_t size)
{
    z_stream s{};
    if (deflateInit2(&s, kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    std::string out(deflateBound(&s, static_cast<uLong>(size)), '\0');
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    s.avail_in = static_cast<uInt>(size);
    s.next_out = reinterpret_cast<Bytef *>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

uint32_t crc32Of(const char *data, std::size_t size)
{
    return static_cast<uint32_t>(::crc32(0, reinterpret_cast<const Bytef *>(data), static_cast<uInt>(size)));
}

#endif

} // namespace wb::zip
