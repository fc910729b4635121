// Where inserted cells send an object drawn over them.
#include "anchor_move.h"

#include <algorithm>

namespace wb::ooxml {

std::optional<CellAnchor> movedAnchor(const CellAnchor &anchor, AnchorMode mode, const CellMove &move)
{
    if (mode == AnchorMode::Stay)
        return anchor;
    // The last row and column the object covers (1-based).
    const int lastRow = 1 + (anchor.toRowAtEdge && anchor.toRow > anchor.fromRow ? anchor.toRow - 1 : anchor.toRow);
    const int lastColumn =
        1 + (anchor.toColumnAtEdge && anchor.toColumn > anchor.fromColumn ? anchor.toColumn - 1 : anchor.toColumn);
    // Each corner moves when its cell moves (its row or column in the band, at or past the
    // insertion); a "move" object goes wholly with its top-left cell.
    const auto shift = [&](int row, int column) {
        const int across = move.across(row, column);
        return across >= move.bandFirst && across <= move.bandLast && move.along(row, column) >= move.at ? move.count : 0;
    };
    const int fromShift = shift(anchor.fromRow + 1, anchor.fromColumn + 1);
    const int toShift = mode == AnchorMode::Move ? fromShift : shift(lastRow, lastColumn);
    if (toShift > 0 && move.along(lastRow, lastColumn) + toShift > move.maxAlong())
        return std::nullopt;
    CellAnchor out = anchor;
    (move.down ? out.fromRow : out.fromColumn) += fromShift;
    (move.down ? out.toRow : out.toColumn) += toShift;
    // Cells inserted under the top-left corner only, more than the object is long: it keeps
    // no length rather than turning inside out.
    int &from = move.down ? out.fromRow : out.fromColumn;
    int &to = move.down ? out.toRow : out.toColumn;
    to = std::max(to, from);
    return out;
}

} // namespace wb::ooxml
