#pragma once

#include "../cell_move.h"

#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace wb::biff {

// Moves the anchors of a worksheet's shapes (pictures, charts, comment boxes) with inserted
// cells. bodies: the sheet's MsoDrawing record bodies in order, one drawing stream of
// OfficeArt records split between them; each anchor is patched in place. A shape set to move
// and size with its cells stretches as a range does; one set to move only keeps its size; one
// set to stay does not move. refuse is called (and throws) for a shape pushed off the sheet or
// a drawing stream that cannot be read.
void moveDrawingAnchors(std::vector<std::string> &bodies, const CellMove &move,
                        const std::function<void(const QString &)> &refuse);

// Why the object (an Obj record's body) cannot move with its cells, or an empty string:
// controls and linked objects read cells through formulas of their own.
QString objectBlocker(const char *data, std::size_t size);

} // namespace wb::biff
