#pragma once

#include "../../cell_move.h"
#include "sheet_formulas_move.h"
#include "../sheet_index.h"

#include <string>
#include <string_view>

namespace wb::ooxml {

// A worksheet's cell table (the rows inside <sheetData>, without its tags) once cells were
// inserted on it: cells and, for entire rows, their row elements move; formulas move as
// `formulas` says; the new cells take the formats of the row above or the column on the left,
// as spreadsheet applications do by default. Cells pushed off the sheet must have been refused
// before (their formats alone are dropped).
std::string movedSheetData(std::string_view xml, const SheetIndex &index, const CellMove &move, const SheetFormulasMove &formulas);

} // namespace wb::ooxml
