#pragma once

#include "workbook.h"

#include <optional>

namespace wb {

// Blank cells inserted on one sheet, in the terms every format's references are moved by:
// count rows (or columns) open up at `at`, and every cell at or past it moves that far, but
// only within the band of columns (or rows) [bandFirst, bandLast] of the other axis. Entire
// rows or columns have the whole sheet as their band.
struct CellMove
{
    bool down = true; // rows open up and cells move down; else columns open and cells move right
    int at = 1;       // the first row (column) that moves, from 1
    int count = 1;
    int bandFirst = 1, bandLast = kMaxColumns; // columns (rows) whose cells move
    int lastRow = kMaxRows, lastColumn = kMaxColumns; // the sheet's size in its format

    // The sheet's size defaults to .xlsx's; .xls passes its own (65536 rows, 256 columns).
    static CellMove rows(int row, int count, int lastRow = kMaxRows, int lastColumn = kMaxColumns);
    static CellMove columns(int column, int count, int lastRow = kMaxRows, int lastColumn = kMaxColumns);
    // Cells inserted the size of range, pushing the cells in the way down or right.
    static CellMove cells(const CellRange &range, InsertShift shift, int lastRow = kMaxRows, int lastColumn = kMaxColumns);

    int maxAlong() const { return down ? lastRow : lastColumn; }
    int maxAcross() const { return down ? lastColumn : lastRow; }
    bool entire() const { return bandFirst == 1 && bandLast == maxAcross(); }
    // The coordinates along and across the move of a cell.
    int along(int row, int column) const { return down ? row : column; }
    int across(int row, int column) const { return down ? column : row; }
    // The last row (column) whose cells stay on the sheet; the cells past it fall off.
    int lastKept() const { return maxAlong() - count; }
};

// Where a cell lands; nullopt when it is pushed off the sheet (a reference to it becomes
// #REF!).
std::optional<std::pair<int, int>> movedCell(int row, int column, const CellMove &move);

// Where a range of cells lands, as spreadsheet applications move references: a range whose
// cells across the move lie inside the band moves with them — its start when the start moves,
// its end when the end moves, so a range the insertion falls into grows. An end on the sheet's
// last row (column) stays there, and an end pushed past it stops there; a range whose start is
// pushed off is lost (nullopt). Ranges outside the band, or only partly inside it, stay.
// Entire columns (rows) never move down (right).
std::optional<CellRange> movedRange(const CellRange &range, const CellMove &move);

// Whether the move would shift part of range and not the rest: the insertion falls inside it
// along the move, or its cells across the move lie partly in the band while the moving cells
// reach it. Array formulas refuse such a move always; merged ranges and tables refuse it for
// inserted cells, while entire rows or columns inserted through them make them grow.
bool splitsRange(const CellRange &range, const CellMove &move);

} // namespace wb
