#pragma once

#include "../zip/le_bytes.h"

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wb::biff {

using zip::le16;
using zip::le32;

// Record types of the workbook stream that the engine reads or writes.
namespace rt {
inline constexpr uint16_t BOF = 0x0809, Eof = 0x000A, Continue = 0x003C;
inline constexpr uint16_t BoundSheet8 = 0x0085, SST = 0x00FC, ExtSST = 0x00FF, Format = 0x041E, XF = 0x00E0;
inline constexpr uint16_t Window1 = 0x003D, Date1904 = 0x0022, FilePass = 0x002F, CodePage = 0x0042;
inline constexpr uint16_t Index = 0x020B, DBCell = 0x00D7, Row = 0x0208, Dimensions = 0x0200;
inline constexpr uint16_t DefColWidth = 0x0055, ColInfo = 0x007D, Window2 = 0x023E, Protect = 0x0012;
inline constexpr uint16_t LabelSst = 0x00FD, Label = 0x0204, RString = 0x00D6, Number = 0x0203, RK = 0x027E;
inline constexpr uint16_t MulRk = 0x00BD, Blank = 0x0201, MulBlank = 0x00BE, BoolErr = 0x0205;
inline constexpr uint16_t Formula = 0x0006, String = 0x0207, ShrFmla = 0x04BC, Array = 0x0221, Table = 0x0236;
} // namespace rt

// BOF versions: BIFF8 (Excel 97 and later) and BIFF5 (Excel 5.0/95).
inline constexpr uint16_t kBiff8 = 0x0600, kBiff5 = 0x0500;
// Whether a record type is the BOF of BIFF2, BIFF3 or BIFF4 (Excel 4.0 and older).
inline bool isOldBof(uint16_t type) { return type == 0x0009 || type == 0x0209 || type == 0x0409; }

// Longest record body; longer data continues in CONTINUE records.
inline constexpr std::size_t kMaxRecordData = 8224;

// One record of a stream: where its header starts, its type and its body.
struct Record
{
    uint32_t offset = 0; // of the 4-byte header
    uint16_t type = 0;
    uint16_t size = 0;
    const char *data = nullptr;

    uint32_t end() const { return offset + 4 + size; }
};

// Walks the records of a stream from a position. Every record is bounds-checked: one whose
// header or body runs past the stream throws wb::Error naming the file.
class RecordReader
{
public:
    RecordReader(std::string_view stream, std::size_t start, const QString &path)
        : m_stream(stream), m_pos(start), m_path(path) {}

    // False at the end of the stream.
    bool next(Record &r);
    // The record at the current position without moving past it.
    bool peek(Record &r) const;
    std::size_t position() const { return m_pos; }

private:
    std::string_view m_stream;
    std::size_t m_pos;
    const QString &m_path;
};

// Reads a body that continues in CONTINUE records as one sequence, knowing where each piece
// starts: strings split across pieces repeat their flags byte there.
class ContinuedReader
{
public:
    // first is the record whose body starts the sequence; its CONTINUE records follow it.
    ContinuedReader(std::string_view stream, const Record &first, const QString &path);

    // Stream offset of the next byte, and of the record header holding it.
    uint32_t position() const;
    uint32_t recordOffset() const { return m_pieces[m_piece].header; }
    // Stream offset just past the last CONTINUE record.
    uint32_t end() const { return m_pieces.back().header + 4 + uint32_t(m_pieces.back().data.size()); }
    bool atEnd();

    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    void skip(std::size_t n);
    // cch characters stored 8-bit (wide false) or UTF-16LE; at a piece boundary a new flags
    // byte gives the width of the rest.
    void chars(std::size_t cch, bool wide, std::u16string &out);

    [[noreturn]] void damaged() const;

private:
    void ensure(); // moves to the next piece when the current one is used up
    struct Piece
    {
        uint32_t header;
        std::string_view data;
    };
    std::vector<Piece> m_pieces;
    std::size_t m_piece = 0, m_at = 0;
    const QString &m_path;
};

// An XLUnicodeString inside one record body (cch 16-bit, or 8-bit for the short form); pos is
// moved past it. Throws when its header runs past size; characters past size are left out.
QString readUnicodeString(const char *data, std::size_t size, std::size_t &pos, bool shortForm, const QString &path);
// The bytes of a BIFF5 string (a count, 8-bit or 16-bit, then that many bytes in the code
// page), lenient like readUnicodeString; pos is moved past it.
std::string_view readByteString(const char *data, std::size_t size, std::size_t &pos, bool shortCount, const QString &path);

inline void putRecordHeader(std::string &out, uint16_t type, std::size_t size)
{
    zip::put16(out, type);
    zip::put16(out, uint16_t(size));
}
inline void set16(char *p, uint16_t v)
{
    p[0] = char(v & 0xff);
    p[1] = char(v >> 8);
}

} // namespace wb::biff
