#pragma once

#include "biff_workbook.h"

namespace wb::biff {

// A worksheet substream rewritten with its edits: the records before and after the cell
// table are copied as they are (Index and Dimensions recomputed); the cell table is emitted
// again row by row, unchanged records byte for byte, MulRk/MulBlank records split where a
// cell of theirs changed, Row records widened or added, DBCell records recomputed when the
// sheet has an Index. Appended to out, the new workbook stream so far. Covers [bof, index.end).
void rewriteSheet(std::string_view stream, const SheetIndex &index, uint32_t bof, const SheetEdits &edits, std::string &out,
                  const QString &path);

// Shifts the Index record (DBCell and DefColWidth positions) of an unchanged sheet copied to
// stream offset bof of out, delta bytes from where it was.
void shiftSheetOffsets(std::string &out, std::size_t bof, int64_t delta, const QString &path);

} // namespace wb::biff
