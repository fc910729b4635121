/*
 * Turns cells into the text a user sees and writes edited cells as records. Stored cells are
 * decoded from the raw stream at each request, edited ones from their NewCell, and both share the
 * same number and date formatting, so a value reads alike before and after a save. The number
 * encodings written by putCellRecord are those that rkValue and readDouble read back.
 */
#include "cell_values.h"

#include "../file_error.h"
#include "../text/date_text.h"
#include "../text/number_text.h"

#include <cmath>
#include <cstring>

namespace wb::biff {

namespace {

QString numberText(const ValueContext &ctx, double value, uint16_t xf)
{
    // A date format does not guarantee a date: when the value cannot be shown as one, it falls
    // through to plain number text.
    if (ctx.globals.isDate(xf))
        if (const auto date = text::serialToText(value, ctx.globals.date1904))
            return *date;
    char buf[text::kNumberTextMax];
    return QString::fromLatin1(buf, int(text::numberTextTo(value, buf)));
}

QString errorText(uint8_t code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    case 0x2B: return QStringLiteral("#GETTING_DATA");
    // An unknown code reads as #N/A, so the cell does not look empty.
    default: return QStringLiteral("#N/A");
    }
}

// The bytes are copied rather than cast, because a value in the stream may lie at any address,
// aligned or not.
double readDouble(const char *p)
{
    const uint64_t bits = zip::le64(p);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The text a formula's String record holds (the record after the formula and its followers).
QString formulaString(const ValueContext &ctx, const Record &formula)
{
    RecordReader reader(ctx.stream, formula.end(), ctx.path);
    Record r;
    while (reader.next(r)) {
        // BIFF5 holds the result as bytes in the workbook's code page; BIFF8 holds UTF-16 or
        // one-byte characters and may run on into Continue records, hence the other reader below.
        if (r.type == rt::String && ctx.globals.biff5) {
            std::size_t pos = 0;
            const std::string_view bytes = readByteString(r.data, r.size, pos, false, ctx.path);
            return ctx.globals.codePage.decode(bytes.data(), bytes.size());
        }
        if (r.type == rt::String) {
            ContinuedReader in(ctx.stream, r, ctx.path);
            const uint16_t cch = in.u16();
            const bool wide = in.u8() & 1;
            std::u16string chars;
            in.chars(cch, wide, chars);
            return QString(reinterpret_cast<const QChar *>(chars.data()), int(chars.size()));
        }
        // Only records that may stand between a formula and its result are skipped. Going on past
        // others could pick up the String record of a later formula.
        if (!isFormulaFollower(r.type))
            break;
    }
    return QString(); // no String record: Excel reads an empty text
}

} // namespace

// Bit 1 marks an integer and bit 0 a division by 100; the other 30 bits are the value. For 4939,
// both bits are set and 4939 >> 2 = 1234, which gives 12.34. Without bit 1 they are the top 30
// bits of a double whose remaining bits are zero.
double rkValue(uint32_t rk)
{
    double d;
    if (rk & 2) {
        d = double(int32_t(rk) >> 2);
    } else {
        const uint64_t bits = uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&d, &bits, sizeof d);
    }
    return (rk & 1) ? d / 100 : d;
}

// The record is read again from the cell's offset. Single-cell records start with row, column and
// format, 2 bytes each, so their value begins at byte 6.
QString cellText(const ValueContext &ctx, const CellEntry &c)
{
    RecordReader reader(ctx.stream, c.offset, ctx.path);
    Record r;
    reader.next(r);
    const char *d = r.data;
    switch (c.kind) {
    case CellKind::LabelSst:
        return ctx.strings.text(le32(d + 6));
    case CellKind::Label:
    case CellKind::RString: {
        std::size_t pos = 6;
        if (ctx.globals.biff5) {
            const std::string_view bytes = readByteString(d, r.size, pos, false, ctx.path);
            return ctx.globals.codePage.decode(bytes.data(), bytes.size());
        }
        return readUnicodeString(d, r.size, pos, false, ctx.path);
    }
    case CellKind::Number:
        return numberText(ctx, readDouble(d + 6), c.xf);
    case CellKind::RK:
        return numberText(ctx, rkValue(le32(d + 6)), c.xf);
    case CellKind::MulRk:
        // One record holds a run of cells, each with a 2-byte format and a 4-byte value. The first
        // value lies at byte 6, and the one with sub 2 at 6 + 12 = 18.
        return numberText(ctx, rkValue(le32(d + 6 + 6 * c.sub)), c.xf);
    case CellKind::Blank:
    case CellKind::MulBlank:
        return QString();
    case CellKind::BoolErr:
        // Byte 7 tells an error code from a boolean; byte 6 holds the value in both cases.
        if (d[7])
            return errorText(uint8_t(d[6]));
        return d[6] ? QStringLiteral("true") : QStringLiteral("false");
    case CellKind::Formula:
        // Two 0xFF bytes at the end of the 8-byte result mean that it is not a number. Its first
        // byte then tells the kind: text in a following record, boolean or error; other kinds read
        // as empty.
        if (uint8_t(d[12]) == 0xFF && uint8_t(d[13]) == 0xFF) {
            switch (uint8_t(d[6])) {
            case 0: return formulaString(ctx, r);
            case 1: return d[8] ? QStringLiteral("true") : QStringLiteral("false");
            case 2: return errorText(uint8_t(d[8]));
            default: return QString();
            }
        }
        return numberText(ctx, readDouble(d + 6), c.xf);
    }
    return QString();
}

QString cellText(const ValueContext &ctx, const NewCell &c)
{
    switch (c.type) {
    case NewCell::Type::Blank: return QString();
    case NewCell::Type::Number: return numberText(ctx, c.number, c.xf);
    case NewCell::Type::Sst: return ctx.strings.text(c.sst);
    case NewCell::Type::Bool: return c.boolean ? QStringLiteral("true") : QStringLiteral("false");
    case NewCell::Type::Label: return ctx.globals.codePage.decode(c.label.data(), c.label.size());
    }
    return QString();
}

// Only a BoolErr cell without the error flag counts; a formula with a cached true or false does
// not.
bool isBoolean(const ValueContext &ctx, const CellEntry &c)
{
    return c.kind == CellKind::BoolErr && ctx.stream[c.offset + 4 + 7] == 0;
}

void putCellRecord(std::string &out, int row, int col, const NewCell &c)
{
    // The size passed in includes the 6 bytes of row, column and format written here; row and
    // column are 0-based.
    const auto head = [&](uint16_t type, std::size_t size) {
        putRecordHeader(out, type, size);
        zip::put16(out, uint16_t(row));
        zip::put16(out, uint16_t(col));
        zip::put16(out, c.xf);
    };
    switch (c.type) {
    case NewCell::Type::Blank:
        head(rt::Blank, 6);
        break;
    case NewCell::Type::Sst:
        head(rt::LabelSst, 10);
        zip::put32(out, c.sst);
        break;
    case NewCell::Type::Label:
        head(rt::Label, 8 + c.label.size());
        // The length field has 16 bits, which is enough because writeText refuses labels over 255
        // bytes.
        zip::put16(out, uint16_t(c.label.size()));
        out += c.label;
        break;
    case NewCell::Type::Bool:
        head(rt::BoolErr, 8);
        out.push_back(char(c.boolean ? 1 : 0));
        // The zero marks the byte before it as a boolean, not an error code.
        out.push_back(0);
        break;
    case NewCell::Type::Number:
        // An RK holds a 30-bit integer exactly; anything else takes a full Number record.
        if (c.number == std::trunc(c.number) && std::fabs(c.number) < 536870912.0) {
            // The limit is 2^29, the reach of a signed 30-bit integer. The value 5 is stored as 5
            // << 2 | 2 = 22, and rkValue turns 22 back into 5. The shift is done unsigned so that
            // negative numbers keep their bit pattern.
            head(rt::RK, 10);
            zip::put32(out, (uint32_t(int32_t(c.number)) << 2) | 2);
        } else {
            head(rt::Number, 14);
            uint64_t bits;
            std::memcpy(&bits, &c.number, sizeof bits);
            // The low half goes first, giving the little-endian order that readDouble expects.
            zip::put32(out, uint32_t(bits));
            zip::put32(out, uint32_t(bits >> 32));
        }
        break;
    }
}

} // namespace wb::biff
