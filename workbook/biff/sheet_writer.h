#pragma once

#include "biff_workbook.h"

namespace wb::biff {

// A worksheet substream rewritten with its edits: the records before and after the cell
// table are copied as they are (Index and Dimensions recomputed); the cell table is emitted
// again row by row, unchanged records byte for byte, MulRk/MulBlank records split where a
// cell of theirs changed, Row records widened or added, DBCell records recomputed when the
// sheet has an Index. newBof is where the substream will start in the new stream. Covers
// [bof, index.end).
std::string rewriteSheet(std::string_view stream, const SheetIndex &index, uint32_t bof, const SheetEdits &edits,
                         uint32_t newBof, const QString &path);

// Shifts the Index record (DBCell and DefColWidth positions) of an unchanged worksheet whose
// substream (sheet, a copy) moved by delta bytes.
void shiftSheetOffsets(std::string &sheet, int64_t delta, const QString &path);

} // namespace wb::biff
