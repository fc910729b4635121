#include "deflate_codec.h"

#include "../platform/os.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>
#include <zlib.h>
#ifdef WB_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace wb::zip {

namespace {
// Level 6 compresses like Excel and zlib's default; higher levels cost far more time for a
// percent or two of size.
constexpr int kLevel = 6;

// A piece of 1 MiB deflates in about 15 ms: long enough that starting threads and cutting the
// stream cost nothing, short enough that two cores share a 35 MB sheet evenly even when one of
// them is busy with something else; each piece starts with an empty window, which costs under
// half a percent of size.
constexpr std::size_t kPieceSize = std::size_t(1) << 20;

std::atomic<unsigned> g_threads{0};

// Appends an empty stored block at bit endBit (the end of the piece's last block): three zero
// header bits, zeros to the byte boundary, LEN 0 and NLEN 0xffff. This is what a sync flush
// writes, and what lets the next piece start on a byte of its own.
void endWithEmptyStoredBlock(std::string &out, std::size_t endBit)
{
    out.resize((endBit + 7) / 8);
    const unsigned used = endBit % 8;
    if (used != 0)
        out.back() = char(static_cast<unsigned char>(out.back()) & ((1u << used) - 1));
    if (used == 0 || used > 5)
        out.push_back('\0');
    out.append("\0\0\xff\xff", 4);
}

// zlib: a non-final piece ends with a sync flush, the last one with the final block.
std::string zlibDeflate(const char *data, std::size_t size, bool last)
{
    z_stream s{};
    if (deflateInit2(&s, kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    // deflateBound leaves out the few bytes of a flush.
    std::string out(deflateBound(&s, static_cast<uLong>(size)) + 16, '\0');
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    s.avail_in = static_cast<uInt>(size);
    s.next_out = reinterpret_cast<Bytef *>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, last ? Z_FINISH : Z_SYNC_FLUSH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

#ifdef WB_HAVE_LIBDEFLATE

// libdeflate writes whole streams only: its last block carries the final-block bit, somewhere
// in the stream. zlib's inflate, stopping at every block boundary (Z_BLOCK), tells where that
// block starts and where it ends; the bit is cleared and an empty stored block appended. The
// walk costs about an eighth of the deflate. False when the stream does not inflate to exactly
// `size` bytes (it always should).
bool makeNonFinal(std::string &stream, std::size_t size, char *scratch)
{
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef *>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = reinterpret_cast<Bytef *>(scratch);
    z.avail_out = static_cast<uInt>(size);
    std::size_t lastHeader = 0, end = 0;
    bool ended = false;
    while (inflate(&z, Z_BLOCK) == Z_OK) {
        if ((z.data_type & 128) == 0)
            continue;
        // At a block boundary: the bits not yet used of the last byte read begin the next block.
        const std::size_t bit = std::size_t(z.total_in) * 8 - unsigned(z.data_type & 7);
        if (z.data_type & 64) { // after the end code of the final block
            end = bit;
            ended = true;
            break;
        }
        lastHeader = bit;
    }
    const bool ok = ended && z.total_out == size && (end + 7) / 8 == stream.size();
    inflateEnd(&z);
    if (!ok)
        return false;
    stream[lastHeader / 8] = char(static_cast<unsigned char>(stream[lastHeader / 8]) & ~(1u << (lastHeader % 8)));
    endWithEmptyStoredBlock(stream, end);
    return true;
}

// One per thread: the compressor and its buffers are reused for every piece the thread takes.
class PieceDeflater
{
public:
    explicit PieceDeflater(std::size_t pieceSize)
        : m_compressor(libdeflate_alloc_compressor(kLevel), &libdeflate_free_compressor)
    {
        if (!m_compressor)
            throw std::bad_alloc();
        m_capacity = libdeflate_deflate_compress_bound(m_compressor.get(), pieceSize);
        m_buffer.reset(new char[m_capacity]);
        m_scratch.reset(new char[pieceSize]);
    }

    std::string deflate(const char *data, std::size_t size, bool last)
    {
        const std::size_t bound = libdeflate_deflate_compress_bound(m_compressor.get(), size);
        if (bound > m_capacity) { // the last piece may be longer than the others
            m_buffer.reset(new char[bound]);
            m_capacity = bound;
        }
        std::string out(m_buffer.get(),
                        libdeflate_deflate_compress(m_compressor.get(), data, size, m_buffer.get(), m_capacity));
        if (!last && !makeNonFinal(out, size, m_scratch.get()))
            out = zlibDeflate(data, size, false);
        return out;
    }

private:
    std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> m_compressor;
    std::unique_ptr<char[]> m_buffer, m_scratch;
    std::size_t m_capacity = 0;
};

#else

class PieceDeflater
{
public:
    explicit PieceDeflater(std::size_t) {}
    std::string deflate(const char *data, std::size_t size, bool last) { return zlibDeflate(data, size, last); }
};

#endif

} // namespace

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
    return zlibDeflate(data, size, true);
}

uint32_t crc32Of(const char *data, std::size_t size)
{
    return static_cast<uint32_t>(::crc32(0, reinterpret_cast<const Bytef *>(data), static_cast<uInt>(size)));
}

#endif

namespace {

std::vector<std::string> deflateInPieces(const char *data, std::size_t size, std::size_t pieceSize, unsigned threads,
                                         uint32_t &crc)
{
    pieceSize = std::max<std::size_t>(pieceSize, 1);
    threads = std::max(threads, 1u);
    // The last piece needs no walk (see makeNonFinal): it is made long, half a thread's share,
    // and taken first, while the other threads share the short ones that keep the load even.
    const std::size_t lastTarget = std::max(pieceSize, size / (2 * threads));
    const std::size_t count = size > lastTarget ? (size - lastTarget) / pieceSize + 1 : 1;
    auto pieceLength = [&](std::size_t i) { return i + 1 == count ? size - i * pieceSize : pieceSize; };
    std::vector<std::string> pieces(count);
    std::vector<uint32_t> crcs(count);
    std::atomic<std::size_t> next{0};
    std::mutex failureMutex;
    std::exception_ptr failure;
    auto work = [&] {
        try {
            PieceDeflater deflater(pieceSize);
            for (std::size_t k; (k = next++) < count;) {
                const std::size_t i = k == 0 ? count - 1 : k - 1;
                const bool last = i + 1 == count;
                const char *piece = data + i * pieceSize;
                pieces[i] = deflater.deflate(piece, pieceLength(i), last);
                crcs[i] = crc32Of(piece, pieceLength(i));
            }
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureMutex);
            if (!failure)
                failure = std::current_exception();
            next = count;
        }
    };
    std::vector<std::thread> helpers;
    threads = unsigned(std::min<std::size_t>(threads, count));
    for (unsigned t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (...) {
            break; // no thread to be had: the ones started do the work
        }
    }
    work();
    for (auto &t : helpers)
        t.join();
    if (failure)
        std::rethrow_exception(failure);

    crc = crcs[0];
    for (std::size_t i = 1; i < count; ++i)
        crc = uint32_t(crc32_combine(crc, crcs[i], z_off_t(pieceLength(i))));
    return pieces;
}

std::string joined(std::vector<std::string> pieces)
{
    if (pieces.size() == 1)
        return std::move(pieces.front());
    std::size_t total = 0;
    for (const auto &p : pieces)
        total += p.size();
    std::string out;
    out.reserve(total);
    for (std::string &p : pieces) {
        out += p;
        std::string().swap(p);
    }
    return out;
}

} // namespace

std::string deflateRawPieces(const char *data, std::size_t size, std::size_t pieceSize, unsigned threads,
                             uint32_t &crc)
{
    return joined(deflateInPieces(data, size, pieceSize, threads, crc));
}

std::vector<std::string> deflatePartPieces(const char *data, std::size_t size, uint32_t &crc)
{
    unsigned threads = g_threads;
    if (threads == 0)
        threads = platform::usableCores();
    if (threads > 1 && size >= 2 * kPieceSize)
        return deflateInPieces(data, size, kPieceSize, threads, crc);
    crc = crc32Of(data, size);
    std::vector<std::string> one;
    one.push_back(deflateRaw(data, size));
    return one;
}

std::string deflatePart(const char *data, std::size_t size, uint32_t &crc)
{
    return joined(deflatePartPieces(data, size, crc));
}

void setDeflateThreads(unsigned threads)
{
    g_threads = threads;
}

} // namespace wb::zip
