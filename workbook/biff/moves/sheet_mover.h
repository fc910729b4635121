// The worksheet mover shared by the files that carry inserted cells through a substream
// (sheet_moves.cpp and the files beside it): private to biff/moves/.
#pragma once

#include "sheet_moves.h"

#include "../records.h"
#include "../../file_error.h"

#include <unordered_map>

namespace wb::biff::sheet_mover {

namespace rt2 {
inline constexpr uint16_t MergeCells = 0x00E5, Selection = 0x001D, CondFmt = 0x01B0, CF = 0x01B1, DVal = 0x01B2;
inline constexpr uint16_t DV = 0x01BE, HLink = 0x01B8, HLinkTooltip = 0x0800, HPageBreaks = 0x001B;
inline constexpr uint16_t VPageBreaks = 0x001A, PhoneticInfo = 0x00EF, Brai = 0x1051, Uncalced = 0x005E;
inline constexpr uint16_t AutoFilterInfo = 0x009D, AutoFilter = 0x009E, FilterMode = 0x009B;
inline constexpr uint16_t Obj = 0x005D, Note = 0x001C, Txo = 0x01B6, MsoDrawing = 0x00EC, MsoDrawingSelection = 0x00ED;
} // namespace rt2

constexpr uint16_t kAlwaysCalc = 0x0001, kSharedFormula = 0x0008; // Formula.grbit

// Records of a worksheet that hold no cell position: copied as they are on the moved sheet.
bool positionFree(uint16_t t);
// Why a record the engine does not move blocks the insertion.
QString blockerOf(uint16_t t);

using Cell = std::optional<std::pair<int, int>>; // 0-based; nullopt: pushed off the sheet

struct SharedGroup
{
    const FormulaRange *range;
    std::string tokens, extra; // the shared rgce and the bytes after it
    bool plain = false;        // its cells become plain formulas
};

// A cell range of a record's 0-based fields as the 1-based range the moving rules take.
inline CellRange rangeOf(int r1, int r2, int c1, int c2) { return CellRange{r1 + 1, c1 + 1, r2 + 1, c2 + 1}; }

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

} // namespace wb::biff::sheet_mover
