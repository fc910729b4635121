#pragma once

#include "../../cell_move.h"

#include <string>
#include <string_view>

namespace wb::ooxml {

// A formula (plain text, not XML-escaped) once cells were inserted on sheet `target`: every
// reference to that sheet moves as movedCell/movedRange say, keeping its $ marks; a reference
// pushed off the sheet becomes #REF!. `home` is the sheet the formula stands on (its
// unqualified references), empty for a formula outside any sheet (a defined name, a chart).
// 3-D references spanning several sheets, other workbooks' references, string literals and
// structured references stay as they are.
std::string moveReferences(std::string_view formula, const CellMove &move, const std::string &target,
                           const std::string &home);

// A space-separated list of ranges (sqref) once cells were inserted on its sheet; ranges
// pushed off the sheet are left out (empty when none is left).
std::string moveRangeList(std::string_view sqref, const CellMove &move);

// The sheet names of a workbook compared as spreadsheet applications do (any letter case).
bool sameSheetName(std::string_view a, std::string_view b);

} // namespace wb::ooxml
