#pragma once

#include "../../cell_move.h"

#include <QString>
#include <string>
#include <string_view>

namespace wb::ooxml {

// A worksheet's markup around its cell table (views and selection, column formats, merged
// ranges, conditional formats, validations, hyperlinks, filters, page breaks, protected ranges,
// the x14 extensions) once cells were inserted on this sheet (`sheet` is its name). Attribute
// values and formula texts that change are rewritten, every other byte stays. A range the move
// would lose or split where the sheet cannot have it so refuses (wb::WriteRefused, naming it).
std::string movedSheetMarkup(std::string_view xml, const CellMove &move, const std::string &sheet, const QString &path);

// Formula texts of worksheet markup (conditional formats, validations, x14 <xm:f>) once cells
// were inserted on sheet `target`; `home` is the sheet the markup belongs to.
std::string movedMarkupFormulas(std::string_view xml, const CellMove &move, const std::string &target, const std::string &home);

} // namespace wb::ooxml
