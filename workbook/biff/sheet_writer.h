#pragma once

#include "biff_workbook.h"

namespace wb::biff {

// Where Index and Dimensions keep their fields: BIFF8 counts rows in 4 bytes, BIFF5 in 2.
struct SheetLayout
{
    bool biff5 = false;
    std::size_t rowBytes() const { return biff5 ? 2 : 4; }
    // Index: reserved (4), first row, row past the last, DefColWidth position (4), then DBCells.
    std::size_t indexHead() const { return 8 + 2 * rowBytes(); }
    uint32_t getRow(const char *p) const { return biff5 ? le16(p) : le32(p); }
    void setRow(char *p, uint32_t row) const
    {
        if (biff5)
            set16(p, uint16_t(row));
        else
            zip::set32(p, row);
    }
};

// A worksheet substream rewritten with its edits: the records before and after the cell
// table are copied as they are (Index and Dimensions recomputed); the cell table is emitted
// again row by row, unchanged records byte for byte, MulRk/MulBlank records split where a
// cell of theirs changed, Row records widened or added, DBCell records recomputed when the
// sheet has an Index. Appended to out, the new workbook stream so far. Covers [bof, index.end).
void rewriteSheet(std::string_view stream, const SheetIndex &index, uint32_t bof, const SheetEdits &edits,
                  SheetLayout layout, std::string &out, const QString &path);

// Shifts the Index record (DBCell and DefColWidth positions) of an unchanged sheet copied to
// stream offset bof of out, delta bytes from where it was.
void shiftSheetOffsets(std::string &out, std::size_t bof, int64_t delta, SheetLayout layout, const QString &path);

} // namespace wb::biff
