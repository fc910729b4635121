#pragma once

#include "../../cell_move.h"

#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace wb::biff {

// Moves the anchors of a worksheet's shapes (pictures, charts, comment boxes) with inserted
// cells. bodies: the sheet's MsoDrawing record bodies in order, one drawing stream of
// OfficeArt records split between them; each anchor is patched in place. A shape set to move
// and size with its cells stretches as a range does; one set to move only keeps its size; one
// set to stay does not move, unless followsCells (one flag per anchor, in order, or empty)
// says it belongs to its cells whatever its flags (an autofilter's buttons). refuse is called
// (and throws) for a shape pushed off the sheet or a drawing stream that cannot be read.
void moveDrawingAnchors(std::vector<std::string> &bodies, const CellMove &move, const std::vector<bool> &followsCells,
                        const std::function<void(const QString &)> &refuse);

// The kind of object an Obj record's body describes (ftCmo.ot); -1 when it cannot be read.
inline constexpr int kDropDownObject = 0x14; // a list's button, as autofilters have
int objectKind(const char *data, std::size_t size);
// Why the object cannot move with its cells, or an empty string: controls and linked objects
// read cells through formulas of their own. autofilter: the sheet has one, whose buttons are
// drop-down objects.
QString objectBlocker(const char *data, std::size_t size, bool autofilter);

} // namespace wb::biff
