#pragma once

#include "formula_moves.h"
#include "../sheet_index.h"

#include <optional>
#include <string>

namespace wb::biff {

// What a worksheet needs to know about cells inserted on the moved sheet.
struct SheetMoveContext
{
    const FormulaMover &formulas;
    bool movedSheet = false; // this is the sheet the cells are inserted on
    const QString &path;
    // A refusal: the reason, a translated phrase (throws).
    std::function<void(const QString &)> refuse;
};

// A worksheet substream [bof, index.end) of stream with the insertion carried through: on
// the moved sheet its cells, rows, column formats, merged ranges, conditional formats,
// validations, hyperlinks, selection and page breaks move, and the new rows or columns take
// the format of the row above or the column to the left; on every sheet the references of
// its formulas (cells, shared and array formulas, formats, validations, embedded charts)
// follow. The cell table may come out of order (the sheet writer sorts it again). The
// substream starts at kMovedSheetAt of the string (the sheet index takes offset 0 for a record
// it did not find); nullopt when nothing in the sheet changes.
inline constexpr uint32_t kMovedSheetAt = 4;
std::optional<std::string> movedSheet(std::string_view stream, uint32_t bof, const SheetIndex &index,
                                      const SheetMoveContext &context);

// A chart sheet's substream [bof, end) with the references of its series moved in place;
// false when nothing changed.
bool moveChartReferences(std::string &stream, std::size_t bof, std::size_t end, const SheetMoveContext &context);

} // namespace wb::biff
