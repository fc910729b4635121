#pragma once

#include "../../cell_move.h"

#include <optional>
#include <string>
#include <string_view>

namespace wb::ooxml {

// A form control's link to cells of its own sheet ("$C$3", "A1:A5", blanks around it kept)
// after the move, its $ signs kept.
struct MovedLink
{
    bool readable = false; // false: another sheet, a name or a formula, which is not moved here
    bool offSheet = false; // the linked cells would be pushed off the sheet
    std::string text;
};
MovedLink movedLink(std::string_view text, const CellMove &move);

} // namespace wb::ooxml
