// Where inserted cells send an object drawn over them.
#include "anchor_move.h"

namespace wb::ooxml {

std::optional<CellAnchor> movedAnchor(const CellAnchor &anchor, AnchorMode mode, const CellMove &move)
{
    if (mode == AnchorMode::Stay)
        return anchor;
    // The last row and column the object covers (1-based).
    const int lastRow = 1 + (anchor.toRowAtEdge && anchor.toRow > anchor.fromRow ? anchor.toRow - 1 : anchor.toRow);
    const int lastColumn =
        1 + (anchor.toColumnAtEdge && anchor.toColumn > anchor.fromColumn ? anchor.toColumn - 1 : anchor.toColumn);
    const int acrossFirst = move.across(anchor.fromRow + 1, anchor.fromColumn + 1);
    const int acrossLast = move.across(lastRow, lastColumn);
    if (acrossFirst < move.bandFirst || acrossLast > move.bandLast)
        return anchor;
    const int fromAlong = move.along(anchor.fromRow + 1, anchor.fromColumn + 1);
    const int lastAlong = move.along(lastRow, lastColumn);
    const int fromShift = fromAlong >= move.at ? move.count : 0;
    const int toShift = mode == AnchorMode::Move ? fromShift : (lastAlong >= move.at ? move.count : 0);
    if (toShift > 0 && lastAlong + toShift > move.maxAlong())
        return std::nullopt;
    CellAnchor out = anchor;
    (move.down ? out.fromRow : out.fromColumn) += fromShift;
    (move.down ? out.toRow : out.toColumn) += toShift;
    return out;
}

} // namespace wb::ooxml
