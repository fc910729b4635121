// Where inserting cells sends cells and ranges: the rules every format's references follow.
#include "cell_move.h"

namespace wb {

// The band, the span across the move that is affected, is the full sheet width here.
CellMove CellMove::rows(int row, int count, int lastRow, int lastColumn)
{
    return CellMove{true, row, count, 1, lastColumn, lastRow, lastColumn};
}

CellMove CellMove::columns(int column, int count, int lastRow, int lastColumn)
{
    return CellMove{false, column, count, 1, lastRow, lastRow, lastColumn};
}

// The inserted block is as large as the range: B2:C4 shifted down gives at 2, count 3 and a band
// of columns 2 to 3.
CellMove CellMove::cells(const CellRange &range, InsertShift shift, int lastRow, int lastColumn)
{
    if (shift == InsertShift::Down)
        return CellMove{true, range.top, range.rowCount(), range.left, range.right, lastRow, lastColumn};
    return CellMove{false, range.left, range.columnCount(), range.top, range.bottom, lastRow, lastColumn};
}

// With 3 rows inserted at 5, row 5 becomes 8 and row 4 stays. Cells outside the band keep their
// place, and nullopt means the cell was pushed off the sheet.
std::optional<std::pair<int, int>> movedCell(int row, int column, const CellMove &move)
{
    const int across = move.across(row, column);
    int along = move.along(row, column);
    if (across < move.bandFirst || across > move.bandLast || along < move.at)
        return std::make_pair(row, column);
    along += move.count;
    if (along > move.maxAlong())
        return std::nullopt;
    return move.down ? std::make_pair(along, column) : std::make_pair(row, along);
}

std::optional<CellRange> movedRange(const CellRange &range, const CellMove &move)
{
    int first = move.down ? range.top : range.left, last = move.down ? range.bottom : range.right;
    const int acrossFirst = move.down ? range.left : range.top, acrossLast = move.down ? range.right : range.bottom;
    const int max = move.maxAlong();
    // A range only partly inside the band stays whole where it is, as moving part of it would not
    // leave a rectangle.
    if (acrossFirst < move.bandFirst || acrossLast > move.bandLast || last < move.at)
        return range;
    if (first == 1 && last == max) // entire columns (rows) along the move
        return range;
    // Inserting 2 rows at 5 stretches rows 3 to 6 into 3 to 8, since only the end moves; inserting
    // at 3 shifts them to 5 to 8.
    if (first >= move.at) {
        first += move.count;
        if (first > max)
            return std::nullopt;
    }
    // An end already on the sheet's edge stays there, and others are clamped to it: with a limit
    // of 100, rows 95 to 99 moved by 3 become 98 to 100.
    if (last != max)
        last = std::min(last + move.count, max);
    CellRange out = range;
    (move.down ? out.top : out.left) = first;
    (move.down ? out.bottom : out.right) = last;
    return out;
}

bool splitsRange(const CellRange &range, const CellMove &move)
{
    const int first = move.down ? range.top : range.left, last = move.down ? range.bottom : range.right;
    const int acrossFirst = move.down ? range.left : range.top, acrossLast = move.down ? range.right : range.bottom;
    if (last < move.at || acrossLast < move.bandFirst || acrossFirst > move.bandLast)
        return false; // the moving cells do not reach it
    // An insertion exactly at the range's first line pushes it along whole, so only one after
    // first and up to last cuts it. Sticking out of the band counts as a split even when the range
    // starts at or past the insertion.
    const bool partlyAcross = acrossFirst < move.bandFirst || acrossLast > move.bandLast;
    return partlyAcross || (first < move.at && move.at <= last);
}

} // namespace wb
