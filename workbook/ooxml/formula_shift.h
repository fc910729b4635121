#pragma once

#include <string>
#include <string_view>

namespace wb::ooxml {

// A formula as seen from a cell rows/columns away: relative references move by the offset,
// $-absolute parts stay, references pushed off the sheet become #REF!. String literals,
// quoted sheet names and structured references ([..]) are left alone. Used to give a shared
// formula's dependents (and a new master) their own formula text.
std::string shiftFormula(std::string_view formula, int rowOffset, int columnOffset);

} // namespace wb::ooxml
