// Carrying inserted cells through one worksheet substream, record by record.
#include "sheet_moves.h"

#include "drawing_moves.h"
#include "../formula_records.h"
#include "../../file_error.h"

#include <algorithm>
#include <unordered_map>

namespace wb::biff {

namespace {

namespace rt2 {
inline constexpr uint16_t MergeCells = 0x00E5, Selection = 0x001D, CondFmt = 0x01B0, CF = 0x01B1, DVal = 0x01B2;
inline constexpr uint16_t DV = 0x01BE, HLink = 0x01B8, HLinkTooltip = 0x0800, HPageBreaks = 0x001B;
inline constexpr uint16_t VPageBreaks = 0x001A, PhoneticInfo = 0x00EF, Brai = 0x1051, Uncalced = 0x005E;
inline constexpr uint16_t AutoFilterInfo = 0x009D, AutoFilter = 0x009E, FilterMode = 0x009B;
inline constexpr uint16_t Obj = 0x005D, Note = 0x001C, Txo = 0x01B6, MsoDrawing = 0x00EC, MsoDrawingSelection = 0x00ED;
} // namespace rt2

constexpr uint16_t kAlwaysCalc = 0x0001, kSharedFormula = 0x0008; // Formula.grbit

// Records of a worksheet that hold no cell position: copied as they are on the moved sheet.
bool positionFree(uint16_t t)
{
    switch (t) {
    case rt::BOF: case rt::Eof: case rt::Index: case rt::DefColWidth: case rt::Window2: case rt::Protect:
    case rt::Continue: case rt2::Uncalced: case rt2::DVal:
    case 0x000C: case 0x000D: case 0x000F: case 0x0010: case 0x0011: case 0x005F: // calculation settings
    case 0x002A: case 0x002B: case 0x0082: case 0x0080: case 0x0225: case 0x0081: // print and row settings
    case 0x0014: case 0x0015: case 0x0083: case 0x0084: case 0x0026: case 0x0027: case 0x0028: case 0x0029:
    case 0x004D: case 0x00A1: case 0x089C: case 0x0033: // page setup, printer settings
    case 0x00DD: case 0x0063: case 0x0013: case 0x0019: // protection
    case 0x0099: case 0x088B: case 0x00A0: case 0x0041: // standard width, page layout view, zoom, panes
    case 0x0867: case 0x0862: case 0x01BA: // shared feature header, tab colour, code name
    case rt2::Txo: case rt2::MsoDrawingSelection: // a shape's text, the shapes selected
        return true;
    default:
        return false;
    }
}

// Why a record the engine does not move blocks the insertion.
QString blockerOf(uint16_t t)
{
    switch (t) {
    case 0x009B: case 0x009D: case 0x009E:
        return Message::tr("an autofilter moves with entire rows only");
    case 0x087E:
        return Message::tr("an autofilter on the sheet is not moved");
    case 0x00B0: case 0x00B1: case 0x00B2: case 0x00B4: case 0x00C5: case 0x0100: case 0x0050: case 0x0051: case 0x0052:
        return Message::tr("a pivot table or data consolidation on the sheet is not moved");
    case 0x0868: case 0x0871: case 0x0872: case 0x0877:
        return Message::tr("a table on the sheet is not moved");
    case 0x0879: case 0x087A: case 0x087B:
        return Message::tr("conditional formats of Excel 2007 and later are not moved");
    case 0x00AE: case 0x00AF:
        return Message::tr("scenarios on the sheet are not moved");
    case rt::BOF:
        return Message::tr("a linked or embedded object on the sheet is not moved");
    case rt::Table:
        return Message::tr("a data table (what-if analysis) is not moved");
    default:
        return Message::tr("a record of type 0x%1 on the sheet is not moved").arg(t, 4, 16, QLatin1Char('0'));
    }
}

using Cell = std::optional<std::pair<int, int>>; // 0-based; nullopt: pushed off the sheet

struct SharedGroup
{
    const FormulaRange *range;
    std::string tokens, extra; // the shared rgce and the bytes after it
    bool plain = false;        // its cells become plain formulas
};

// A cell range of a record's 0-based fields as the 1-based range the moving rules take.
CellRange rangeOf(int r1, int r2, int c1, int c2) { return CellRange{r1 + 1, c1 + 1, r2 + 1, c2 + 1}; }

class Mover
{
public:
    Mover(std::string_view s, uint32_t bof, const SheetIndex &ix, const SheetMoveContext &c)
        : m_s(s), m_bof(bof), m_ix(ix), m_c(c), m_move(c.formulas.cellMove()) {}

    std::optional<std::string> run();

private:
    Cell place(int row, int col) const
    {
        if (!m_c.movedSheet)
            return std::make_pair(row, col);
        const auto to = movedCell(row + 1, col + 1, m_move);
        return to ? Cell(std::make_pair(to->first - 1, to->second - 1)) : std::nullopt;
    }
    std::optional<CellRange> moved(const CellRange &r) const { return m_c.movedSheet ? movedRange(r, m_move) : r; }
    FormulaPlace at(int row, int col, int newRow, int newCol) const
    {
        return FormulaPlace{m_c.movedSheet, row, col, newRow, newCol, false};
    }
    void moveTokens(char *rgce, std::size_t cce, const FormulaPlace &p, char *grbit = nullptr);
    void cover(int row, int col);
    void planShared();
    void checkArrays();
    void scanBlockers();
    // Returns false when the record is dropped: pushed off the sheet (an empty cell) or, on the
    // moved sheet, shadowed by a later record of the same cell (readers take the last one;
    // the moved cells must come out in order).
    bool emitCell(const Record &r);
    bool shadowed(int row, int col, uint32_t offset) const
    {
        const CellEntry *e = m_c.movedSheet ? m_ix.find(row, col) : nullptr;
        return e && e->offset != offset;
    }
    void emitFormula(std::string &rec, int row, int col, int newRow, int newCol);
    void emitMulti(const Record &r);
    void emitArray(const Record &r);
    void addNewCells();
    void moveDrawings();
    void put(const std::string &rec) { m_out += rec; }
    void copy(const Record &r) { m_out.append(m_s.substr(r.offset, 4 + r.size)); }
    std::string body(const Record &r) const { return std::string(r.data, r.size); }
    void putRecord(uint16_t type, const std::string &data);
    [[noreturn]] void damaged() const
    {
        throwFileFailure(m_c.path, Message::tr("%1 is damaged: %2."), Message::tr("a cell record is cut short"));
    }
    // The sheet's own records that hold ranges.
    bool moveRanges(const Record &r);
    std::optional<std::vector<CellRange>> sqref(const char *d, std::size_t size, std::size_t &pos) const;
    static void putSqref(std::string &out, const std::vector<CellRange> &ranges);

    std::string_view m_s;
    uint32_t m_bof;
    const SheetIndex &m_ix;
    const SheetMoveContext &m_c;
    const CellMove &m_move;
    std::string m_out;
    bool m_changed = false;
    std::unordered_map<uint32_t, SharedGroup> m_shared; // by its ShrFmla record's offset
    std::unordered_map<uint32_t, uint32_t> m_sharedByAnchor; // anchor key -> ShrFmla offset
    int m_top = INT32_MAX, m_bottom = -1, m_left = INT32_MAX, m_right = -1;
    std::string m_added; // new Row and Blank records of the opened rows or columns
    // The conditional format being read: its formulas count from the top-left of its bounds.
    FormulaPlace m_cfPlace;
    bool m_dropCf = false;
    std::size_t m_dvalAt = std::string::npos;
    bool m_autofilter = false; // the sheet has an autofilter (AutoFilterInfo)
    std::unordered_map<uint32_t, std::string> m_drawings; // MsoDrawing bodies by record offset, anchors moved
    uint32_t m_dvDropped = 0;
};

void Mover::cover(int row, int col)
{
    m_top = std::min(m_top, row);
    m_bottom = std::max(m_bottom, row);
    m_left = std::min(m_left, col);
    m_right = std::max(m_right, col);
}

void Mover::putRecord(uint16_t type, const std::string &data)
{
    if (data.size() > kMaxRecordData)
        m_c.refuse(Message::tr("a record would grow past the size a record can hold"));
    putRecordHeader(m_out, type, data.size());
    m_out += data;
}

void Mover::moveTokens(char *rgce, std::size_t cce, const FormulaPlace &p, char *grbit)
{
    const FormulaMover::Result r = m_c.formulas.move(rgce, cce, p);
    if (!r.blocker.isEmpty())
        m_c.refuse(r.blocker);
    m_changed = m_changed || r.changed;
    // A reference lost to #REF! changes the formula's value: computed again on opening.
    if (r.lost && grbit)
        set16(grbit, uint16_t(le16(grbit) | kAlwaysCalc));
}

void Mover::scanBlockers()
{
    {
        RecordReader reader(m_s, m_bof, m_c.path);
        Record r;
        for (int depth = 0; reader.next(r) && !m_autofilter;) {
            depth += r.type == rt::BOF ? 1 : r.type == rt::Eof ? -1 : 0;
            if (depth == 0)
                break;
            m_autofilter = depth == 1 && r.type == rt2::AutoFilterInfo;
        }
    }
    RecordReader reader(m_s, m_bof, m_c.path);
    Record r;
    int depth = 0;
    bool afterFormula = false;
    while (reader.next(r)) {
        if (r.type == rt::BOF && ++depth > 1 && (r.size < 4 || le16(r.data + 2) != 0x0020))
            m_c.refuse(blockerOf(rt::BOF)); // only charts are embedded in a sheet
        if (r.type == rt::Eof && --depth == 0)
            return;
        if (depth > 1)
            continue; // an embedded chart's own records
        if (r.type == rt2::Obj) {
            const QString blocker = objectBlocker(r.data, r.size, m_autofilter);
            if (!blocker.isEmpty())
                m_c.refuse(blocker);
            continue;
        }
        const bool follower = afterFormula && isFormulaFollower(r.type);
        afterFormula = r.type == rt::Formula || follower;
        if (follower) {
            if (r.type == rt::Table)
                m_c.refuse(blockerOf(r.type));
            continue;
        }
        switch (r.type) {
        case rt::Row: case rt::DBCell: case rt::Dimensions: case rt::ColInfo: case rt2::MergeCells: case rt2::Selection:
        case rt2::CondFmt: case rt2::CF: case rt2::DV: case rt2::HLink: case rt2::HLinkTooltip: case rt2::HPageBreaks:
        case rt2::VPageBreaks: case rt2::PhoneticInfo: case rt2::MsoDrawing: case rt2::Note:
            continue;
        case rt2::AutoFilterInfo: case rt2::AutoFilter: case rt2::FilterMode:
            // Its range is a name, moved with the others; its buttons and criteria count
            // columns, which only entire rows leave as they are.
            if (!m_move.down || !m_move.entire())
                m_c.refuse(blockerOf(r.type));
            continue;
        default:
            if (!isCellRecord(r.type) && !positionFree(r.type))
                m_c.refuse(blockerOf(r.type));
        }
    }
}

void Mover::planShared()
{
    for (const FormulaRange &g : m_ix.shared) {
        const Record r = [&] {
            Record rec;
            RecordReader(m_s, g.recordAt, m_c.path).next(rec);
            return rec;
        }();
        if (r.size < 10 || 10u + le16(r.data + 8) > r.size)
            damaged();
        const std::size_t cce = le16(r.data + 8);
        m_shared[g.recordAt] = SharedGroup{&g, std::string(r.data + 10, cce), std::string(r.data + 10 + cce, r.size - 10 - cce)};
        m_sharedByAnchor[uint32_t(g.anchorRow) << 8 | g.anchorCol] = g.recordAt;
    }
    if (m_shared.empty())
        return;
    // A group stays shared when none of its cells moves and none of their references
    // changes; otherwise every cell of it gets the formula as its own.
    for (const CellEntry &c : m_ix.cells) {
        if (c.kind != CellKind::Formula)
            continue;
        const char *d = m_s.data() + c.offset + 4;
        const auto anchor = formulaAnchor(d, le16(d - 2));
        const auto g = anchor ? m_sharedByAnchor.find(*anchor) : m_sharedByAnchor.end();
        if (g == m_sharedByAnchor.end())
            continue;
        SharedGroup &group = m_shared[g->second];
        if (group.plain || !group.range->contains(c.row, c.col))
            continue;
        const Cell to = place(c.row, c.col);
        if (!to || *to != std::make_pair(int(c.row), int(c.col))) {
            group.plain = true;
            continue;
        }
        QString blocker;
        std::string tokens = plainTokens(group.tokens.data(), group.tokens.size(), c.row, c.col, blocker);
        if (!blocker.isEmpty())
            m_c.refuse(blocker);
        const FormulaMover::Result moved = m_c.formulas.move(tokens.data(), tokens.size(), at(c.row, c.col, c.row, c.col));
        if (!moved.blocker.isEmpty())
            m_c.refuse(moved.blocker);
        group.plain = moved.changed;
    }
}

void Mover::checkArrays()
{
    for (const FormulaRange &a : m_ix.arrays) {
        const CellRange box = rangeOf(a.top, a.bottom, a.left, a.right);
        if (le16(m_s.data() + a.recordAt) == rt::Table)
            m_c.refuse(blockerOf(rt::Table));
        if (!a.isSingleCell() && splitsRange(box, m_move))
            m_c.refuse(Message::tr("the array formula in %1 would be split").arg(rangeText(box)));
    }
}

void Mover::emitFormula(std::string &rec, int row, int col, int newRow, int newCol)
{
    char *d = rec.data() + 4;
    const std::size_t size = rec.size() - 4;
    if (size < kFormulaTokensAt + 2 || kFormulaTokensAt + 2 + le16(d + kFormulaTokensAt) > size)
        damaged();
    if (const auto anchor = formulaAnchor(d, size)) {
        const auto g = m_sharedByAnchor.find(*anchor);
        if (g != m_sharedByAnchor.end() && m_shared[g->second].plain && m_shared[g->second].range->contains(row, col)) {
            // The shared formula as this cell's own: its tokens made absolute, then moved.
            const SharedGroup &group = m_shared[g->second];
            QString blocker;
            std::string tokens = plainTokens(group.tokens.data(), group.tokens.size(), row, col, blocker);
            if (!blocker.isEmpty())
                m_c.refuse(blocker);
            std::string plain = rec.substr(0, 4 + kFormulaTokensAt);
            char *grbit = plain.data() + 4 + 14;
            set16(grbit, uint16_t(le16(grbit) & ~kSharedFormula));
            moveTokens(tokens.data(), tokens.size(), at(row, col, newRow, newCol), grbit);
            zip::put16(plain, uint16_t(tokens.size()));
            plain += tokens;
            plain += group.extra;
            if (plain.size() - 4 > kMaxRecordData)
                m_c.refuse(Message::tr("a record would grow past the size a record can hold"));
            set16(plain.data() + 2, uint16_t(plain.size() - 4));
            rec = std::move(plain);
            m_changed = true;
            return;
        }
        // Part of an array or of a shared formula that stays: it points at its anchor, which
        // moves with it.
        if (const Cell to = place(int(*anchor >> 8), int(*anchor & 0xFF)); to && m_c.movedSheet) {
            set16(d + kFormulaTokensAt + 3, uint16_t(to->first));
            set16(d + kFormulaTokensAt + 5, uint16_t(to->second));
        }
        return;
    }
    moveTokens(d + kFormulaTokensAt + 2, le16(d + kFormulaTokensAt), at(row, col, newRow, newCol), d + 14);
}

bool Mover::emitCell(const Record &r)
{
    if (r.size < 6)
        damaged();
    const int row = le16(r.data), col = le16(r.data + 2);
    if (shadowed(row, col, r.offset))
        return false;
    const Cell to = place(row, col);
    if (!to) {
        if (r.type == rt::Blank)
            return false; // a formatted empty cell falls off the sheet
        m_c.refuse(Message::tr("cells that are not empty would be pushed off the sheet"));
    }
    std::string rec(m_s.substr(r.offset, 4 + r.size));
    set16(rec.data() + 4, uint16_t(to->first));
    set16(rec.data() + 6, uint16_t(to->second));
    if (r.type == rt::Formula)
        emitFormula(rec, row, col, to->first, to->second);
    cover(to->first, to->second);
    put(rec);
    return true;
}

void Mover::emitMulti(const Record &r)
{
    const bool rk = r.type == rt::MulRk;
    const std::size_t item = rk ? 6 : 2;
    if (r.size < 6 + item || (r.size - 6) % item != 0)
        damaged();
    const int row = le16(r.data), first = le16(r.data + 2), n = int((r.size - 6) / item);
    // Runs of cells that land next to each other stay one record.
    int runRow = -1, runFirst = 0, runLast = -1;
    std::string items;
    const auto flush = [&] {
        if (runLast < runFirst)
            return;
        std::string data;
        zip::put16(data, uint16_t(runRow));
        zip::put16(data, uint16_t(runFirst));
        data += items;
        if (runLast > runFirst)
            zip::put16(data, uint16_t(runLast));
        putRecord(runLast > runFirst ? r.type : (rk ? rt::RK : rt::Blank), data);
        items.clear();
        runLast = runFirst - 1;
    };
    for (int k = 0; k < n; ++k) {
        const Cell to = place(row, first + k);
        if (shadowed(row, first + k, r.offset))
            continue;
        if (!to) {
            if (!rk)
                continue;
            m_c.refuse(Message::tr("cells that are not empty would be pushed off the sheet"));
        }
        if (to->first != runRow || to->second != runLast + 1) {
            flush();
            runRow = to->first;
            runFirst = to->second;
        }
        runLast = to->second;
        items.append(r.data + 4 + std::size_t(k) * item, item);
        cover(to->first, to->second);
    }
    flush();
}

void Mover::emitArray(const Record &r)
{
    // Array: its range (RefU), flags, a reserved field, then its formula (cce, rgce).
    if (r.size < 14 || 14u + le16(r.data + 12) > r.size)
        damaged();
    std::string data = body(r);
    char *d = data.data();
    const CellRange box = rangeOf(le16(d), le16(d + 2), uint8_t(d[4]), uint8_t(d[5]));
    const auto to = moved(box);
    if (!to)
        m_c.refuse(Message::tr("cells that are not empty would be pushed off the sheet"));
    set16(d, uint16_t(to->top - 1));
    set16(d + 2, uint16_t(to->bottom - 1));
    d[4] = char(to->left - 1);
    d[5] = char(to->right - 1);
    moveTokens(d + 14, le16(d + 12), at(box.top - 1, box.left - 1, to->top - 1, to->left - 1));
    putRecord(r.type, data);
}

std::optional<std::vector<CellRange>> Mover::sqref(const char *d, std::size_t size, std::size_t &pos) const
{
    if (pos + 2 > size)
        return std::nullopt;
    const std::size_t count = le16(d + pos);
    pos += 2;
    if (pos + 8 * count > size)
        return std::nullopt;
    std::vector<CellRange> ranges;
    for (std::size_t i = 0; i < count; ++i, pos += 8) {
        const char *p = d + pos;
        ranges.push_back(rangeOf(le16(p), le16(p + 2), le16(p + 4), le16(p + 6)));
    }
    return ranges;
}

void Mover::putSqref(std::string &out, const std::vector<CellRange> &ranges)
{
    zip::put16(out, uint16_t(ranges.size()));
    for (const CellRange &r : ranges) {
        zip::put16(out, uint16_t(r.top - 1));
        zip::put16(out, uint16_t(r.bottom - 1));
        zip::put16(out, uint16_t(r.left - 1));
        zip::put16(out, uint16_t(r.right - 1));
    }
}

// Ranges moved; those pushed off the sheet are dropped.
std::vector<CellRange> movedAll(const std::vector<CellRange> &in, const CellMove &move)
{
    std::vector<CellRange> out;
    for (const CellRange &r : in)
        if (const auto to = movedRange(r, move))
            out.push_back(*to);
    return out;
}

bool Mover::moveRanges(const Record &r)
{
    const char *d = r.data;
    const std::size_t size = r.size;
    const auto cut = [&] { damaged(); };
    switch (r.type) {
    case rt2::CondFmt: {
        // Its ranges and their bounds; the formulas of its CF records count from the bounds' top-left.
        std::size_t pos = 12;
        if (size < 12)
            cut();
        const auto ranges = sqref(d, size, pos);
        if (!ranges)
            cut();
        const int top = le16(d + 4), left = le16(d + 8);
        m_dropCf = false;
        m_cfPlace = at(top, left, top, left);
        if (!m_c.movedSheet)
            return false;
        const std::vector<CellRange> kept = movedAll(*ranges, m_move);
        if (kept.empty()) {
            m_dropCf = true;
            m_changed = true;
            return true;
        }
        CellRange bound = kept.front();
        for (const CellRange &k : kept) {
            bound.top = std::min(bound.top, k.top);
            bound.left = std::min(bound.left, k.left);
            bound.bottom = std::max(bound.bottom, k.bottom);
            bound.right = std::max(bound.right, k.right);
        }
        m_cfPlace = at(top, left, bound.top - 1, bound.left - 1);
        std::string data(d, 4);
        putSqref(data, {bound});
        data.erase(4, 2); // refBound is one Ref8 without a count
        putSqref(data, kept);
        data.append(d + pos, size - pos);
        putRecord(r.type, data);
        m_changed = true;
        return true;
    }
    case rt2::CF: {
        if (m_dropCf)
            return true;
        if (size < 6 || 6u + le16(d + 2) + le16(d + 4) > size)
            cut();
        std::string data = body(r);
        const std::size_t cce1 = le16(d + 2), cce2 = le16(d + 4);
        char *rgce1 = data.data() + size - cce1 - cce2;
        moveTokens(rgce1, cce1, m_cfPlace);
        moveTokens(rgce1 + cce1, cce2, m_cfPlace);
        putRecord(r.type, data);
        return true;
    }
    case rt2::DV: {
        // Flags, four texts, two formulas (cce, reserved, rgce), then its ranges; relative
        // references count from the top-left of its first range.
        std::size_t pos = 4;
        for (int i = 0; i < 4; ++i) {
            if (pos + 3 > size)
                cut();
            pos += 3 + std::size_t(le16(d + pos)) * ((d[pos + 2] & 1) ? 2 : 1);
        }
        std::size_t f[2];
        for (std::size_t &formula : f) {
            if (pos + 4 > size || pos + 4 + le16(d + pos) > size)
                cut();
            formula = pos;
            pos += 4 + le16(d + pos);
        }
        const std::size_t rangesAt = pos;
        const auto ranges = sqref(d, size, pos);
        if (!ranges || ranges->empty())
            cut();
        std::vector<CellRange> kept = m_c.movedSheet ? movedAll(*ranges, m_move) : *ranges;
        if (kept.empty()) {
            ++m_dvDropped;
            m_changed = true;
            return true;
        }
        std::string data(d, rangesAt);
        const CellRange &first = ranges->front(), &newFirst = kept.front();
        for (std::size_t formula : f)
            moveTokens(data.data() + formula + 4, le16(d + formula), at(first.top - 1, first.left - 1, newFirst.top - 1, newFirst.left - 1));
        putSqref(data, kept);
        data.append(d + pos, size - pos);
        m_changed = m_changed || kept.size() != ranges->size() || m_c.movedSheet;
        putRecord(r.type, data);
        return true;
    }
    default:
        break;
    }
    if (!m_c.movedSheet)
        return false;
    std::string data = body(r);
    char *w = data.data();
    switch (r.type) {
    case rt2::MergeCells: {
        std::size_t pos = 0;
        const auto ranges = sqref(d, size, pos);
        if (!ranges)
            cut();
        std::vector<CellRange> kept;
        for (const CellRange &m : *ranges) {
            if (!m_move.entire() && splitsRange(m, m_move))
                m_c.refuse(Message::tr("the merged range %1 would be split").arg(rangeText(m)));
            if (const auto to = movedRange(m, m_move))
                kept.push_back(*to);
        }
        data.clear();
        putSqref(data, kept);
        break;
    }
    case rt2::HLink: case rt2::HLinkTooltip: {
        const std::size_t ref = r.type == rt2::HLink ? 0 : 2;
        if (size < ref + 8)
            cut();
        const auto to = movedRange(rangeOf(le16(d + ref), le16(d + ref + 2), le16(d + ref + 4), le16(d + ref + 6)), m_move);
        if (!to)
            return true; // its cells fell off the sheet
        set16(w + ref, uint16_t(to->top - 1));
        set16(w + ref + 2, uint16_t(to->bottom - 1));
        set16(w + ref + 4, uint16_t(to->left - 1));
        set16(w + ref + 6, uint16_t(to->right - 1));
        break;
    }
    case rt2::Selection: {
        // Pane, active cell, its range's number, then ranges of 2-byte rows and 1-byte columns.
        if (size < 9)
            cut();
        if (const Cell to = place(le16(d + 1), le16(d + 3))) {
            set16(w + 1, uint16_t(to->first));
            set16(w + 3, uint16_t(to->second));
        }
        const std::size_t count = std::min<std::size_t>(le16(d + 7), (size - 9) / 6);
        for (std::size_t i = 0; i < count; ++i) {
            char *p = w + 9 + 6 * i;
            if (const auto to = movedRange(rangeOf(le16(p), le16(p + 2), uint8_t(p[4]), uint8_t(p[5])), m_move)) {
                set16(p, uint16_t(to->top - 1));
                set16(p + 2, uint16_t(to->bottom - 1));
                p[4] = char(to->left - 1);
                p[5] = char(to->right - 1);
            }
        }
        break;
    }
    case rt2::HPageBreaks: case rt2::VPageBreaks: {
        // Breaks before a row (column) move with entire rows (columns) only.
        if (!m_move.entire() || m_move.down != (r.type == rt2::HPageBreaks))
            return false;
        if (size < 2)
            cut();
        const std::size_t count = std::min<std::size_t>(le16(d), (size - 2) / 6);
        data.assign(d, 2);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count; ++i) {
            std::string brk(d + 2 + 6 * i, 6);
            int before = le16(brk.data()) + 1;
            if (before >= m_move.at)
                before += m_move.count;
            if (before > m_move.maxAlong())
                continue;
            set16(brk.data(), uint16_t(before - 1));
            data += brk;
            ++kept;
        }
        set16(data.data(), uint16_t(kept));
        break;
    }
    case rt2::PhoneticInfo: {
        std::size_t pos = 4;
        const auto ranges = sqref(d, size, pos);
        if (!ranges)
            cut();
        data.assign(d, 4);
        putSqref(data, movedAll(*ranges, m_move));
        break;
    }
    case rt::ColInfo: {
        // Column formats move with entire columns; the one left of the new columns covers them.
        if (m_move.down || !m_move.entire())
            return false;
        if (size < 4)
            cut();
        const int first = le16(d) + 1, last = std::min(le16(d + 2) + 1, m_move.lastColumn);
        CellRange box = rangeOf(0, m_move.lastRow - 1, first - 1, last - 1);
        if (last == m_move.at - 1) {
            box.right = std::min(last + m_move.count, m_move.lastColumn);
        } else if (const auto to = movedRange(box, m_move)) {
            box = *to;
        } else {
            return true;
        }
        set16(w, uint16_t(box.left - 1));
        set16(w + 2, uint16_t(box.right - 1));
        break;
    }
    default:
        return false;
    }
    putRecord(r.type, data);
    m_changed = true;
    return true;
}

void Mover::moveDrawings()
{
    std::vector<uint32_t> offsets;
    std::vector<std::string> bodies;
    std::vector<bool> followsCells; // per object: an autofilter's button stays on its header
    RecordReader reader(m_s, m_bof, m_c.path);
    Record r;
    for (int depth = 0; reader.next(r);) {
        depth += r.type == rt::BOF ? 1 : r.type == rt::Eof ? -1 : 0;
        if (depth == 0)
            break;
        if (depth == 1 && r.type == rt2::MsoDrawing) {
            offsets.push_back(r.offset);
            bodies.push_back(body(r));
        } else if (depth == 1 && r.type == rt2::Obj) {
            followsCells.push_back(m_autofilter && objectKind(r.data, r.size) == kDropDownObject);
        }
    }
    if (bodies.empty())
        return;
    if (std::find(followsCells.begin(), followsCells.end(), true) == followsCells.end())
        followsCells.clear();
    moveDrawingAnchors(bodies, m_move, followsCells, m_c.refuse);
    for (std::size_t i = 0; i < offsets.size(); ++i)
        m_drawings[offsets[i]] = std::move(bodies[i]);
}

void Mover::addNewCells()
{
    if (!m_c.movedSheet || !m_move.entire() || m_move.at < 2)
        return;
    // The new rows (columns) take the format of the row above (the column to the left): its
    // Row record's height and format, and its cells' formats as formatted empty cells where
    // they differ from what the new cell would show anyway.
    const int from = m_move.at - 2; // 0-based row (column) copied
    const auto rowXf = [&](int row) -> int {
        const RowEntry *e = m_ix.findRow(row);
        if (!e)
            return -1;
        const char *d = m_s.data() + e->offset + 4;
        return (d[12] & 0x80) ? (le16(d + 14) & 0x0FFF) : -1; // fGhostDirty: the row has a format
    };
    const auto columnXf = [&](int col) -> int {
        for (const ColumnFormat &c : m_ix.columns)
            if (col >= c.first && col <= c.last)
                return c.xf;
        return 15;
    };
    const auto blank = [&](int row, int col, uint16_t xf) {
        putRecordHeader(m_added, rt::Blank, 6);
        zip::put16(m_added, uint16_t(row));
        zip::put16(m_added, uint16_t(col));
        zip::put16(m_added, xf);
        cover(row, col);
    };
    if (m_move.down) {
        const RowEntry *above = m_ix.findRow(from);
        for (int k = 0; k < m_move.count; ++k) {
            if (!above)
                break;
            std::string row(m_s.substr(above->offset, 20));
            set16(row.data() + 4, uint16_t(from + 1 + k));
            set16(row.data() + 6, 0); // its cells' columns: widened as they are written
            set16(row.data() + 8, 0);
            m_added += row;
        }
        const int inherited = rowXf(from);
        for (auto c = std::lower_bound(m_ix.cells.begin(), m_ix.cells.end(), from, [](const CellEntry &e, int r) { return e.row < r; });
             c != m_ix.cells.end() && c->row == from; ++c) {
            if (c->xf == (inherited >= 0 ? inherited : columnXf(c->col)))
                continue;
            for (int k = 0; k < m_move.count; ++k)
                blank(from + 1 + k, c->col, c->xf);
        }
    } else {
        for (const CellEntry &c : m_ix.cells) {
            if (c.col != from)
                continue;
            const int inherited = rowXf(c.row) >= 0 ? rowXf(c.row) : columnXf(from);
            if (c.xf == inherited)
                continue;
            for (int k = 0; k < m_move.count; ++k)
                blank(c.row, from + 1 + k, c.xf);
        }
    }
    m_changed = m_changed || !m_added.empty();
}

std::optional<std::string> Mover::run()
{
    if (m_c.movedSheet) {
        scanBlockers();
        checkArrays();
        moveDrawings();
    }
    planShared();
    addNewCells();
    m_out.reserve(m_ix.end - m_bof + m_added.size() + 4096);
    m_out.assign(kMovedSheetAt, '\0');

    RecordReader reader(m_s, m_bof, m_c.path);
    Record r;
    int depth = 0;
    bool afterFormula = false, droppedFormula = false, addedPut = m_added.empty();
    std::size_t dimensionsAt = std::string::npos;
    const uint32_t tableEnd = m_ix.tableEnd;
    while (reader.next(r)) {
        if (!addedPut && (r.offset == tableEnd || r.type == rt::Eof)) {
            m_out += m_added;
            addedPut = true;
        }
        if (r.type == rt::BOF || r.type == rt::Eof) {
            depth += r.type == rt::BOF ? 1 : -1;
            copy(r);
            if (depth == 0)
                break;
            continue;
        }
        if (depth > 1) {
            // An embedded chart: its series read cells through 3-D references.
            if (r.type == rt2::Brai && r.size >= 8 && 8u + le16(r.data + 6) <= r.size) {
                std::string data = body(r);
                moveTokens(data.data() + 8, le16(r.data + 6), FormulaPlace{});
                putRecord(r.type, data);
            } else {
                copy(r);
            }
            continue;
        }
        const bool follower = afterFormula && isFormulaFollower(r.type);
        afterFormula = r.type == rt::Formula || follower;
        if (follower && droppedFormula) {
            if (r.type == rt::ShrFmla || r.type == rt::Array || r.type == rt::Table)
                damaged(); // a formula shared from a cell that another record overwrites
            continue;
        }
        if (follower) {
            if (r.type == rt::ShrFmla) {
                const auto g = m_shared.find(r.offset);
                if (g != m_shared.end() && g->second.plain)
                    continue; // its cells hold the formula themselves now
            } else if (r.type == rt::Array) {
                emitArray(r);
                continue;
            }
            copy(r);
            continue;
        }
        if (r.type == rt::MulRk || r.type == rt::MulBlank) {
            emitMulti(r);
            continue;
        }
        if (isCellRecord(r.type)) {
            droppedFormula = !emitCell(r) && r.type == rt::Formula;
            continue;
        }
        if (r.type == rt::DBCell)
            continue; // the sheet writer computes them again
        if (r.type == rt::Row) {
            if (r.size < 16)
                damaged();
            const Cell to = m_c.movedSheet && m_move.down && m_move.entire() ? place(le16(r.data), 0)
                                                                             : Cell(std::make_pair(int(le16(r.data)), 0));
            if (!to)
                continue;
            std::string data = body(r);
            set16(data.data(), uint16_t(to->first));
            putRecord(r.type, data);
            continue;
        }
        if (r.type == 0x0051 || r.type == 0x0052)
            m_c.refuse(blockerOf(r.type)); // a pivot table's or consolidation's source, by its place
        if (r.type == rt::Dimensions && m_c.movedSheet)
            dimensionsAt = m_out.size();
        if (r.type == rt2::DVal)
            m_dvalAt = m_out.size();
        if (const auto drawing = m_drawings.find(r.offset); drawing != m_drawings.end()) {
            putRecord(r.type, drawing->second);
            continue;
        }
        if (r.type == rt2::Note && m_c.movedSheet) {
            // A comment stays with its cell.
            if (r.size < 4)
                damaged();
            const Cell to = place(le16(r.data), le16(r.data + 2));
            if (!to)
                m_c.refuse(Message::tr("cells that are not empty would be pushed off the sheet"));
            std::string data = body(r);
            set16(data.data(), uint16_t(to->first));
            set16(data.data() + 2, uint16_t(to->second));
            putRecord(r.type, data);
            continue;
        }
        if (!moveRanges(r))
            copy(r);
    }
    if (m_dvDropped && m_dvalAt != std::string::npos && le16(m_out.data() + m_dvalAt + 2) >= 18) {
        char *count = m_out.data() + m_dvalAt + 4 + 14;
        zip::set32(count, le32(count) - std::min(le32(count), m_dvDropped));
    }
    if (dimensionsAt != std::string::npos && m_bottom >= 0 && le16(m_out.data() + dimensionsAt + 2) >= 12) {
        char *d = m_out.data() + dimensionsAt + 4;
        zip::set32(d, uint32_t(m_top));
        zip::set32(d + 4, uint32_t(m_bottom + 1));
        set16(d + 8, uint16_t(m_left));
        set16(d + 10, uint16_t(m_right + 1));
    }
    if (!m_c.movedSheet && !m_changed)
        return std::nullopt;
    return std::move(m_out);
}

} // namespace

std::optional<std::string> movedSheet(std::string_view stream, uint32_t bof, const SheetIndex &index,
                                      const SheetMoveContext &context)
{
    return Mover(stream, bof, index, context).run();
}

bool moveChartReferences(std::string &stream, std::size_t bof, std::size_t end, const SheetMoveContext &context)
{
    bool changed = false;
    RecordReader reader(stream, bof, context.path);
    Record r;
    while (reader.position() < end && reader.next(r)) {
        if (r.type != rt2::Brai || r.size < 8 || 8u + le16(r.data + 6) > r.size)
            continue;
        const FormulaMover::Result moved =
            context.formulas.move(stream.data() + r.offset + 4 + 8, le16(r.data + 6), FormulaPlace{});
        if (!moved.blocker.isEmpty())
            context.refuse(moved.blocker);
        changed = changed || moved.changed;
    }
    return changed;
}

} // namespace wb::biff
