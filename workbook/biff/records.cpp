/*
 * Splits the raw bytes of a workbook stream into records, joins bodies that CONTINUE records carry
 * on, and decodes strings. RecordReader steps from header to header; ContinuedReader runs it once,
 * on construction, to gather its pieces, and its reads then move a cursor (piece, offset in it)
 * across them. The free functions decode a string held within one body and advance the caller's
 * position. Records and pieces point into the stream, so its bytes must stay in place while they
 * are used.
 */
#include "records.h"

#include "../file_error.h"

#include <algorithm>

namespace wb::biff {

bool RecordReader::peek(Record &r) const
{
    if (m_pos >= m_stream.size())
        return false;
    // m_pos is below the size here, so the subtraction cannot wrap around.
    if (m_stream.size() - m_pos < 4)
        throwFileFailure(m_path, Message::tr("%1 is damaged: a record of its workbook stream is cut short."));
    r.offset = uint32_t(m_pos);
    r.type = le16(m_stream.data() + m_pos);
    r.size = le16(m_stream.data() + m_pos + 2);
    if (m_stream.size() - m_pos - 4 < r.size)
        throwFileFailure(m_path, Message::tr("%1 is damaged: a record of its workbook stream runs past the stream's end."));
    r.data = m_stream.data() + m_pos + 4;
    return true;
}

bool RecordReader::next(Record &r)
{
    if (!peek(r))
        return false;
    m_pos = r.end();
    return true;
}

ContinuedReader::ContinuedReader(std::string_view stream, const Record &first, const QString &path) : m_path(path)
{
    m_pieces.push_back({first.offset, std::string_view(first.data, first.size)});
    RecordReader reader(stream, first.end(), path);
    Record r;
    // The first record of another type ends the body.
    while (reader.peek(r) && r.type == rt::Continue) {
        m_pieces.push_back({r.offset, std::string_view(r.data, r.size)});
        reader.next(r);
    }
}

void ContinuedReader::damaged() const
{
    throwFileFailure(m_path, Message::tr("%1 is damaged: a record of its workbook stream is shorter than its content."));
}

void ContinuedReader::ensure()
{
    // A loop, not a single step: a CONTINUE record with an empty body is passed over too.
    while (m_at >= m_pieces[m_piece].data.size()) {
        if (m_piece + 1 >= m_pieces.size())
            damaged();
        ++m_piece;
        m_at = 0;
    }
}

bool ContinuedReader::atEnd()
{
    // Besides testing, this moves the cursor onto the next byte. After the last byte of a full
    // 8224-byte record, position() would still give the offset of the next record's header; once
    // atEnd() has returned false it gives that record's first body byte.
    while (m_at >= m_pieces[m_piece].data.size()) {
        if (m_piece + 1 >= m_pieces.size())
            return true;
        ++m_piece;
        m_at = 0;
    }
    return false;
}

uint32_t ContinuedReader::position() const
{
    return m_pieces[m_piece].header + 4 + uint32_t(m_at);
}

uint8_t ContinuedReader::u8()
{
    ensure();
    return uint8_t(m_pieces[m_piece].data[m_at++]);
}

uint16_t ContinuedReader::u16()
{
    // The low byte is read in its own statement to fix the order of the two reads, which may fall
    // in different pieces.
    const uint16_t lo = u8();
    return uint16_t(lo | (u8() << 8));
}

uint32_t ContinuedReader::u32()
{
    const uint32_t lo = u16();
    return lo | (uint32_t(u16()) << 16);
}

void ContinuedReader::skip(std::size_t n)
{
    while (n > 0) {
        ensure();
        const std::size_t take = std::min(n, m_pieces[m_piece].data.size() - m_at);
        m_at += take;
        n -= take;
    }
}

void ContinuedReader::chars(std::size_t cch, bool wide, std::u16string &out)
{
    while (cch > 0) {
        // ensure() would not do here: it would step into the next piece without reading the flags
        // byte, which would then pass for a character.
        if (m_at >= m_pieces[m_piece].data.size()) {
            // The characters go on in the next CONTINUE record, which opens with the flags byte.
            if (m_piece + 1 >= m_pieces.size())
                damaged();
            ++m_piece;
            m_at = 0;
            if (m_pieces[m_piece].data.empty())
                damaged();
            wide = (uint8_t(m_pieces[m_piece].data[m_at++]) & 1) != 0;
        }
        const std::string_view d = m_pieces[m_piece].data;
        const std::size_t width = wide ? 2 : 1;
        // With 5 wide characters to read and 6 bytes left, 3 are taken here and 2 after the next
        // flags byte.
        const std::size_t take = std::min(cch, (d.size() - m_at) / width);
        if (take == 0)
            damaged(); // half a character left in the piece
        const char *p = d.data() + m_at;
        const std::size_t at = out.size();
        out.resize(at + take);
        char16_t *o = out.data() + at;
        if (wide)
            for (std::size_t i = 0; i < take; ++i)
                o[i] = char16_t(le16(p + 2 * i));
        else
            for (std::size_t i = 0; i < take; ++i)
                o[i] = char16_t(uint8_t(p[i]));
        m_at += take * width;
        cch -= take;
    }
}

QString readUnicodeString(const char *data, std::size_t size, std::size_t &pos, bool shortForm, const QString &path)
{
    const auto cut = [&] { throwFileFailure(path, Message::tr("%1 is damaged: a text in its workbook stream is cut short.")); };
    const std::size_t head = shortForm ? 2 : 3;
    if (size < pos + head)
        cut();
    std::size_t cch = shortForm ? uint8_t(data[pos]) : le16(data + pos);
    const bool wide = (uint8_t(data[pos + head - 1]) & 1) != 0;
    pos += head;
    // A count that runs past the record (some writers produce it) reads as the characters the
    // record holds, as Excel, LibreOffice and xlrd read it.
    cch = std::min(cch, (size - pos) / (wide ? 2 : 1));
    // The bytes present, not the stored count, move pos: a wide text of 20 characters with 7 bytes
    // left gives 3 characters and moves pos by 6.
    const std::size_t bytes = cch * (wide ? 2 : 1);
    QString s;
    if (wide) {
        s.resize(int(cch));
        for (std::size_t i = 0; i < cch; ++i)
            s[int(i)] = QChar(le16(data + pos + 2 * i));
    } else {
        s = QString::fromLatin1(data + pos, int(cch));
    }
    pos += bytes;
    return s;
}

std::string_view readByteString(const char *data, std::size_t size, std::size_t &pos, bool shortCount, const QString &path)
{
    const std::size_t head = shortCount ? 1 : 2;
    if (size < pos + head)
        throwFileFailure(path, Message::tr("%1 is damaged: a text in its workbook stream is cut short."));
    const std::size_t count = shortCount ? uint8_t(data[pos]) : le16(data + pos);
    pos += head;
    const std::size_t n = std::min(count, size - pos); // a count past the record: what it holds
    // A view into data, not a copy; the code page is left to the caller.
    const std::string_view bytes(data + pos, n);
    pos += n;
    return bytes;
}

} // namespace wb::biff
