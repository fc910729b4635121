// Renumbering the defined names of an .xls workbook when a sheet's own names go with it.
#include "name_removal.h"

#include "formula_records.h"
#include "records.h"
#include "../file_error.h"

#include <algorithm>

namespace wb::biff {

namespace {

namespace rt2 {
inline constexpr uint16_t CF = 0x01B1, DV = 0x01BE, Brai = 0x1051, Obj = 0x005D;
} // namespace rt2

// Records that may hold formulas the renumbering does not read: refused.
bool unreadFormulas(uint16_t type)
{
    switch (type) {
    case 0x087A: // conditional formats of Excel 2007
    case 0x0872: case 0x0875: case 0x0868: // tables and shared features
    case 0x0103: case 0x0052: // a pivot table's calculated fields, a source given by a name
        return true;
    default:
        return false;
    }
}

// Whether an Obj record carries a formula (a macro, a picture's link, a control's linked
// cells or list): its subrecords, until the end one or one whose size is not to be trusted.
bool objectHasFormula(const char *d, std::size_t size)
{
    for (std::size_t pos = 0; pos + 4 <= size;) {
        const uint16_t ft = le16(d + pos), cb = le16(d + pos + 2);
        switch (ft) {
        case 0x0000: return false;          // ftEnd
        case 0x0004: case 0x0009: case 0x000E: case 0x0013: case 0x0014:
            return true;                    // ftMacro, ftPictFmla, ftSbsFmla, ftLbsData, ftCblsFmla
        default: pos += 4 + cb; break;
        }
    }
    return false;
}

} // namespace

bool NameRemoval::patch(char *rgce, std::size_t cce) const
{
    const auto renumbered = [&](char *index) {
        const uint16_t old = le16(index);
        if (old == 0 || old > m_new.size())
            return true; // names no defined name: left as it is
        if (m_new[old - 1] == 0)
            return false;
        set16(index, m_new[old - 1]);
        return true;
    };
    for (std::size_t at = 0; at < cce;) {
        char *p = rgce + at;
        const std::size_t size = formulaTokenSize(p, cce - at);
        if (size == 0 || size > cce - at)
            return false;
        at += size;
        const uint8_t t = uint8_t(p[0]);
        const uint8_t cls = t & 0x60;
        if (t >= 0x20 && (t & 0x1F) == 0x03) {
            // PtgName: the name's number, two reserved bytes. Gone: PtgRefErr of its class.
            if (!renumbered(p + 1)) {
                p[0] = char(cls | 0x0A);
                set16(p + 1, 0);
                set16(p + 3, 0);
            }
        } else if (t >= 0x20 && (t & 0x1F) == 0x19) {
            // PtgNameX: a sheet reference, the name's number, two reserved bytes. Through a
            // reference to the workbook's own sheets it names a defined name.
            // Gone: #REF! in as many bytes, a PtgRefErr of its class in two parentheses (a
            // 3-D reference error would need a sheet to name; LibreOffice reads an error
            // constant #REF! as nothing).
            const uint16_t ixti = le16(p + 1);
            if (ixti < m_selfXti.size() && m_selfXti[ixti] && !renumbered(p + 3)) {
                const char refError[] = {char(cls | 0x0A), 0, 0, 0, 0, 0x15, 0x15};
                std::copy(refError, refError + sizeof refError, p);
            }
        }
    }
    return true;
}

bool NameRemoval::patchName(char *d, std::size_t size) const
{
    // Lbl: grbit, chKey, cch, cce, reserved, itab, four reserved bytes, the name (a flags
    // byte and cch characters), then its formula.
    if (size < 15)
        return false;
    const std::size_t at = 15 + std::size_t(uint8_t(d[3])) * ((d[14] & 1) ? 2 : 1);
    const std::size_t cce = le16(d + 4);
    return at + cce <= size && patch(d + at, cce);
}

QString NameRemoval::patchSheet(std::string &stream, std::size_t bof, const QString &path) const
{
    const QString unread = Message::tr("a formula holds a token the engine does not read");
    RecordReader reader(stream, bof, path);
    Record r;
    for (int depth = 0; reader.next(r);) {
        depth += r.type == rt::BOF ? 1 : r.type == rt::Eof ? -1 : 0;
        if (depth == 0)
            break;
        char *d = stream.data() + r.offset + 4;
        const std::size_t size = r.size;
        const auto tokens = [&](std::size_t cceAt, std::size_t rgceAt) {
            return size >= cceAt + 2 && rgceAt + le16(d + cceAt) <= size && patch(d + rgceAt, le16(d + cceAt));
        };
        bool read = true;
        switch (r.type) {
        case rt::Formula: read = tokens(kFormulaTokensAt, kFormulaTokensAt + 2); break;
        case rt::ShrFmla: read = tokens(8, 10); break;
        case rt::Array: read = tokens(12, 14); break;
        case rt2::Brai: read = tokens(6, 8); break;
        case rt2::CF: {
            // Its two formulas end the record.
            if (size < 6 || 6u + le16(d + 2) + le16(d + 4) > size)
                return unread;
            const std::size_t cce1 = le16(d + 2), cce2 = le16(d + 4);
            char *rgce = d + size - cce1 - cce2;
            read = patch(rgce, cce1) && patch(rgce + cce1, cce2);
            break;
        }
        case rt2::DV: {
            // Flags, four texts, then two formulas (cce, reserved, rgce).
            std::size_t pos = 4;
            for (int i = 0; i < 4 && read; ++i) {
                read = pos + 3 <= size;
                if (read)
                    pos += 3 + std::size_t(le16(d + pos)) * ((d[pos + 2] & 1) ? 2 : 1);
            }
            for (int i = 0; i < 2 && read; ++i) {
                read = pos + 4 <= size && pos + 4 + le16(d + pos) <= size && patch(d + pos + 4, le16(d + pos));
                pos += 4 + (read ? le16(d + pos) : 0);
            }
            break;
        }
        case rt2::Obj:
            if (objectHasFormula(d, size))
                return Message::tr("a control or linked picture may name one of them");
            break;
        default:
            if (unreadFormulas(r.type))
                return Message::tr("a record of type 0x%1 may name one of them").arg(r.type, 4, 16, QLatin1Char('0'));
        }
        if (!read)
            return unread;
    }
    return QString();
}

} // namespace wb::biff
