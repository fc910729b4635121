#pragma once

#include "../../cell_move.h"

#include <optional>

namespace wb::ooxml {

// An object drawn over cells (a picture, chart, shape, form control, comment box), as drawings
// store it: its top-left corner in cell `from`, its bottom-right corner in cell `to`, both
// 0-based. A corner at offset 0 lies on the cell's top (left) edge, so the object does not
// cover that row (column).
struct CellAnchor
{
    int fromRow = 0, fromColumn = 0, toRow = 0, toColumn = 0;
    bool toRowAtEdge = false, toColumnAtEdge = false;
};

// How an object follows its cells, as the spreadsheet applications' placement options say.
enum class AnchorMode
{
    MoveAndSize, // each corner moves with its cell: cells inserted inside the object stretch it
    Move,        // the object moves with its top-left cell and keeps its size
    Stay,        // it stays where it is
};

// Where the object lands, nullopt when it would be pushed off the sheet. As LibreOffice does,
// a corner of a "move and size" object moves when its cell moves, so cells inserted in a band
// through part of the object stretch or shrink it.
std::optional<CellAnchor> movedAnchor(const CellAnchor &anchor, AnchorMode mode, const CellMove &move);

} // namespace wb::ooxml
