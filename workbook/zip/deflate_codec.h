#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wb::zip {

// Raw deflate (zip method 8) and CRC-32. libdeflate when the build has it (it is two to three
// times faster than zlib on whole parts), zlib otherwise.
// inflateExact fills out with exactly expectedSize bytes and returns false when the stream is
// damaged or would produce more or fewer bytes: the size limit is the zip-bomb guard.
bool inflateExact(const char *data, std::size_t size, std::size_t expectedSize, std::string &out);
std::string deflateRaw(const char *data, std::size_t size);
uint32_t crc32Of(const char *data, std::size_t size);

// Deflates a part for the zip writer and sets crc to its CRC-32. A big part is cut into pieces
// compressed side by side on the cores (see deflateRawPieces); a small one, or a machine with
// one core, takes deflateRaw.
std::string deflatePart(const char *data, std::size_t size, uint32_t &crc);
// The same stream left in its pieces, in order (one piece when it was not cut), so that a big
// part's compressed bytes need not be held twice while they are joined.
std::vector<std::string> deflatePartPieces(const char *data, std::size_t size, uint32_t &crc);

// One raw deflate stream made of pieces of pieceSize bytes (the last one, at least pieceSize and
// about half of one thread's share, takes the rest), each compressed on its own on up to `threads` threads: every piece but the last ends in an
// empty stored block, on a byte boundary and without the final-block bit, as a sync flush
// ends it, so that the pieces simply follow each other. Sets crc to the CRC-32 of the data.
std::string deflateRawPieces(const char *data, std::size_t size, std::size_t pieceSize, unsigned threads,
                             uint32_t &crc);

// How many threads deflatePart may use; 0 (the default) means one per core. 1 keeps it on the
// calling thread (the benchmarks' single-core floor).
void setDeflateThreads(unsigned threads);

} // namespace wb::zip
