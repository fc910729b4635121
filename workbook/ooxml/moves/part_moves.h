#pragma once

#include "../../cell_move.h"

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace wb::ooxml {

// Parts beside a worksheet that place things on its cells, carried along when cells are
// inserted on it. Each takes the part's current bytes and gives them back rewritten, nullopt
// when nothing in it moves; only the values that change are rewritten, every other byte stays.
// Each throws wb::WriteRefused (naming the part) for what it cannot carry through, before
// anything is written, so a refusal leaves the workbook as it was.

// A drawing (xdr:wsDr): the from/to cells of two-cell anchors and the from cell of one-cell
// anchors; absolute anchors stay. An object that moves and sizes with its cells keeps both
// ends on their cells; one that only moves with them keeps its size.
std::optional<std::string> movedDrawing(std::string_view xml, const CellMove &move, const QString &path,
                                        const std::string &part);

// The legacy VML drawing of a sheet's comments (and form controls): x:Row, x:Column and
// x:Anchor of each shape's client data.
std::optional<std::string> movedVmlDrawing(std::string_view xml, const CellMove &move, const QString &path,
                                           const std::string &part);

// A form control's properties (xl/ctrlProps, Excel 2010 on): the cells it is linked to
// (fmlaLink, fmlaRange, fmlaTxbx). Its place on the sheet is in the drawing.
std::optional<std::string> movedControlProperties(std::string_view xml, const CellMove &move, const QString &path,
                                                  const std::string &part);

// A comments part (and threaded comments): the ref of each comment.
std::optional<std::string> movedComments(std::string_view xml, const CellMove &move, const QString &path,
                                         const std::string &part);

// A pivot table on the sheet: its location.
std::optional<std::string> movedPivotTable(std::string_view xml, const CellMove &move, const QString &path,
                                           const std::string &part);

// A pivot cache whose source range is on the sheet (worksheetSource sheet="…" ref="…").
std::optional<std::string> movedPivotCacheSource(std::string_view xml, const std::string &sheet, const CellMove &move,
                                                 const QString &path, const std::string &part);

} // namespace wb::ooxml
