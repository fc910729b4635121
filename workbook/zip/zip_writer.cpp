/*
 * Streams a zip archive to the device front to back without seeking: an entry's local record goes
 * out at once, while its central directory record gathers in m_central. Both ways of adding an
 * entry note the running offset before writing, because the directory must point at the start of
 * the local record. finish() writes the gathered directory and the end record, so it has to be the
 * last call.
 */
#include "zip_writer.h"

#include "deflate_codec.h"
#include "le_bytes.h"
#include "../file_error.h"

namespace wb::zip {

// m_offset counts bytes from the first write here, not the device's own position. A short write
// throws before the count moves.
void Writer::write(std::string_view bytes)
{
    if (m_out.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        throwFileFailure(m_path, Message::tr("%1 cannot be written: %2."), fileReason(m_out));
    m_offset += bytes.size();
}

// 0xffffffff itself is refused too: zip reserves it to say that the real offset is in a zip64
// field.
uint32_t Writer::offset32() const
{
    // A workbook of 4 GiB is far beyond every other limit of this program.
    if (m_offset >= 0xffffffffu)
        throwFileFailure(m_path, Message::tr("%1 cannot be saved: the result would exceed 4 GiB."));
    return static_cast<uint32_t>(m_offset);
}

void Writer::copyRaw(const Archive &from, const Entry &e)
{
    std::string central(from.centralRecord(e));
    const uint64_t at = m_offset;
    if (e.zip64Offset) {
        // Patch the offset kept in the zip64 extra field (it follows any saturated sizes).
        const uint16_t nameLen = le16(central.data() + 28), extraLen = le16(central.data() + 30);
        char *x = central.data() + 46 + nameLen, *xEnd = x + extraLen;
        // Extra data is a chain of blocks, each a 2-byte id, a 2-byte length and that many bytes;
        // id 1 is zip64.
        while (x + 4 <= xEnd) {
            if (le16(x) == 0x0001) {
                char *f = x + 4;
                // A zip64 block holds only the saturated fields, in fixed order: size, compressed
                // size, offset. With both sizes saturated the offset sits 16 bytes in, with
                // neither at 0.
                if (le32(central.data() + 24) == 0xffffffff) f += 8;
                if (le32(central.data() + 20) == 0xffffffff) f += 8;
                set64(f, at);
                break;
            }
            x += 4 + le16(x + 2);
        }
    } else {
        set32(central.data() + 42, offset32());
    }
    write(from.localRecord(e));
    m_central += central;
    ++m_count;
}

void Writer::addDeflated(const std::string &name, const std::string &data, const Entry *like)
{
    uint32_t crc = 0;
    std::vector<std::string> pieces = deflatePartPieces(data.data(), data.size(), crc); // sets crc first
    addPacked(name, std::move(pieces), crc, data.size(), like);
}

void Writer::addPacked(const std::string &name, std::vector<std::string> pieces, uint32_t crc, std::size_t size,
                       const Entry *like)
{
    // The local header precedes the data and carries its packed size, so the pieces are summed
    // before anything is written.
    std::size_t packedSize = 0;
    for (const std::string &p : pieces)
        packedSize += p.size();
    if (size >= 0xffffffffu || packedSize >= 0xffffffffu)
        throwFileFailure(m_path, Message::tr("%1 cannot be saved: a part would exceed 4 GiB."));
    // Dropping bit 3 matters: it would announce a data descriptor after the data, and none is
    // written here.
    const uint16_t flags = like ? (like->flags & 0x0800) : 0; // keep only "names are UTF-8"
    const uint16_t time = like ? like->dosTime : 0;
    const uint16_t date = like ? like->dosDate : 0x21; // 1980-01-01, as Excel writes
    const uint32_t at = offset32();

    std::string local;
    put32(local, 0x04034b50);
    put16(local, 20);
    put16(local, flags);
    put16(local, 8);
    put16(local, time);
    put16(local, date);
    put32(local, crc);
    put32(local, uint32_t(packedSize));
    put32(local, uint32_t(size));
    put16(local, uint16_t(name.size()));
    put16(local, 0);
    local += name;
    write(local);
    for (std::string &p : pieces) {
        write(p);
        std::string().swap(p); // written: its memory goes back at once
    }

    std::string c;
    put32(c, 0x02014b50);
    put16(c, 20);
    put16(c, 20);
    put16(c, flags);
    put16(c, 8);
    put16(c, time);
    put16(c, date);
    put32(c, crc);
    put32(c, uint32_t(packedSize));
    put32(c, uint32_t(size));
    put16(c, uint16_t(name.size()));
    put16(c, 0);
    put16(c, 0);
    put16(c, 0);
    put16(c, 0);
    put32(c, 0);
    put32(c, at);
    c += name;
    m_central += c;
    ++m_count;
}

void Writer::finish(std::string_view comment)
{
    // 0xffff in the 16-bit count is the zip64 marker, so 65534 entries is the most that fits.
    if (m_count > 0xfffe)
        throwFileFailure(m_path, Message::tr("%1 cannot be saved: too many parts."));
    // Taken before the directory is written, as m_offset then moves past it.
    const uint32_t cdOffset = offset32();
    write(m_central);
    std::string end;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, uint16_t(m_count));
    put16(end, uint16_t(m_count));
    put32(end, uint32_t(m_central.size()));
    put32(end, cdOffset);
    put16(end, uint16_t(comment.size()));
    end += comment;
    write(end);
}

} // namespace wb::zip
