// Moving the references of parsed formulas with inserted cells.
#include "formula_moves.h"

#include "../formula_records.h"
#include "../records.h"
#include "../../file_error.h"

#include <optional>

namespace wb::biff {

namespace {

// Operand tokens by their base number (the token with its class bits cleared).
namespace ptg {
inline constexpr uint8_t Exp = 0x01, Tbl = 0x02, Str = 0x17, Elf = 0x18, Attr = 0x19;
inline constexpr uint8_t Array = 0x20, Ref = 0x24, Area = 0x25, MemArea = 0x26, RefErr = 0x2A, AreaErr = 0x2B;
inline constexpr uint8_t RefN = 0x2C, AreaN = 0x2D, Ref3d = 0x3A, Area3d = 0x3B, RefErr3d = 0x3C, AreaErr3d = 0x3D;
} // namespace ptg

uint8_t baseOf(uint8_t token) { return formulaTokenBase(token); }
std::size_t tokenSize(const char *p, std::size_t left) { return formulaTokenSize(p, left); }

// The flags of a reference's column field.
constexpr uint16_t kColumnRelative = 0x4000, kRowRelative = 0x8000;

// One corner of a reference: 0-based, absolute.
struct Loc
{
    int row, col;
};

// Reads a row and a column field (with its relative flags); relative parts count from base
// when the token stores them as offsets.
Loc readLoc(const char *rw, const char *col, bool offsets, int baseRow, int baseCol)
{
    const uint16_t c = le16(col);
    Loc l{le16(rw), c & 0x3FFF};
    if (offsets && (c & kRowRelative))
        l.row = (baseRow + int(int16_t(le16(rw)))) & 0xFFFF;
    if (offsets && (c & kColumnRelative))
        l.col = (baseCol + int(int8_t(uint8_t(c & 0xFF)))) & 0xFF;
    return l;
}

void writeLoc(char *rw, char *col, const Loc &l, bool offsets, int baseRow, int baseCol)
{
    const uint16_t c = le16(col);
    const uint16_t flags = c & 0xC000;
    int row = l.row, column = l.col;
    if (offsets && (c & kRowRelative))
        row = (l.row - baseRow) & 0xFFFF;
    if (offsets && (c & kColumnRelative))
        column = (l.col - baseCol) & 0xFF;
    set16(rw, uint16_t(row));
    set16(col, uint16_t(flags | column));
}

} // namespace

FormulaMover::Result FormulaMover::move(char *rgce, std::size_t cce, const FormulaPlace &place) const
{
    Result result;
    bool memArea = false, meetsMovedSheet = place.onMovedSheet;
    const auto block = [&](const QString &why) {
        if (result.blocker.isEmpty())
            result.blocker = why;
    };
    for (std::size_t at = 0; at < cce;) {
        char *p = rgce + at;
        const std::size_t size = tokenSize(p, cce - at);
        if (size == 0 || size > cce - at) {
            block(Message::tr("a formula holds a token the engine does not read"));
            return result;
        }
        at += size;
        const uint8_t t = uint8_t(p[0]), base = baseOf(t);
        if (base == ptg::MemArea) {
            memArea = true;
            continue;
        }
        const bool ref = base == ptg::Ref || base == ptg::RefN || base == ptg::Ref3d;
        const bool area = base == ptg::Area || base == ptg::AreaN || base == ptg::Area3d;
        if (!ref && !area)
            continue;
        const bool threeD = base == ptg::Ref3d || base == ptg::Area3d;
        bool onMoved = place.onMovedSheet;
        if (threeD) {
            const uint16_t ixti = le16(p + 1);
            onMoved = ixti < m_xti.size() && m_xti[ixti];
            meetsMovedSheet = meetsMovedSheet || onMoved;
        }
        // Where the coordinates are: after the token (and the sheet reference).
        char *c = p + (threeD ? 3 : 1);
        if (place.name) {
            // Names keep 3-D references; relative ones count from wherever the name is used.
            const bool relative = ((le16(c + (ref ? 2 : 4)) | (area ? le16(c + 6) : 0)) & 0xC000) != 0;
            if (!threeD || (onMoved && relative)) {
                block(Message::tr("a defined name holds a reference relative to the cell where it is used"));
                continue;
            }
        }
        // Shared formulas, formats and validations store relative references as offsets from
        // their cell.
        const bool offsets = base == ptg::RefN || base == ptg::AreaN;
        if (!onMoved && !(offsets && (place.row != place.newRow || place.column != place.newColumn)))
            continue;
        const std::string before(p, size);
        bool lost = false;
        if (ref) {
            const Loc l = readLoc(c, c + 2, offsets, place.row, place.column);
            Loc moved = l;
            if (onMoved) {
                if (const auto to = movedCell(l.row + 1, l.col + 1, m_move))
                    moved = Loc{to->first - 1, to->second - 1};
                else
                    lost = true;
            }
            if (!lost)
                writeLoc(c, c + 2, moved, offsets, place.newRow, place.newColumn);
        } else {
            const Loc first = readLoc(c, c + 4, offsets, place.row, place.column);
            const Loc last = readLoc(c + 2, c + 6, offsets, place.row, place.column);
            Loc newFirst = first, newLast = last;
            if (onMoved && first.row <= last.row && first.col <= last.col) {
                if (const auto to = movedRange(CellRange{first.row + 1, first.col + 1, last.row + 1, last.col + 1}, m_move)) {
                    newFirst = Loc{to->top - 1, to->left - 1};
                    newLast = Loc{to->bottom - 1, to->right - 1};
                } else {
                    lost = true;
                }
            }
            if (!lost) {
                writeLoc(c, c + 4, newFirst, offsets, place.newRow, place.newColumn);
                writeLoc(c + 2, c + 6, newLast, offsets, place.newRow, place.newColumn);
            }
        }
        if (lost) {
            // The same token as an error: #REF! where the reference was.
            const uint8_t err = ref ? (threeD ? ptg::RefErr3d : ptg::RefErr) : (threeD ? ptg::AreaErr3d : ptg::AreaErr);
            p[0] = char((t & 0x60) | err);
            result.lost = true;
        }
        result.changed = result.changed || before != std::string_view(p, size);
    }
    if (memArea && meetsMovedSheet)
        block(Message::tr("a formula keeps a cached area of the moved sheet"));
    return result;
}

std::string plainTokens(const char *rgce, std::size_t cce, int row, int column, QString &blocker)
{
    std::string out(rgce, cce);
    for (std::size_t at = 0; at < cce;) {
        char *p = out.data() + at;
        const std::size_t size = tokenSize(p, cce - at);
        if (size == 0 || size > cce - at) {
            blocker = Message::tr("a formula holds a token the engine does not read");
            return std::string();
        }
        at += size;
        const uint8_t t = uint8_t(p[0]), base = baseOf(t);
        if (base == ptg::RefN) {
            const Loc l = readLoc(p + 1, p + 3, true, row, column);
            writeLoc(p + 1, p + 3, l, false, 0, 0);
            p[0] = char((t & 0x60) | ptg::Ref);
        } else if (base == ptg::AreaN) {
            const Loc first = readLoc(p + 1, p + 5, true, row, column), last = readLoc(p + 3, p + 7, true, row, column);
            writeLoc(p + 1, p + 5, first, false, 0, 0);
            writeLoc(p + 3, p + 7, last, false, 0, 0);
            p[0] = char((t & 0x60) | ptg::Area);
        }
    }
    return out;
}

} // namespace wb::biff
