#pragma once

#include "records.h"

#include <string_view>
#include <vector>

namespace wb::biff {

enum class CellKind : uint8_t { LabelSst, Label, RString, Number, RK, MulRk, Blank, MulBlank, BoolErr, Formula };

// One stored cell: where its record is, not its value (12 bytes a cell). Rows and columns
// count from 0 here, as in the records.
struct CellEntry
{
    uint16_t row;
    uint8_t col;
    CellKind kind;
    uint32_t offset; // record header
    uint16_t sub;    // position inside a MulRk/MulBlank
    uint16_t xf;
};

struct RowEntry
{
    uint16_t row;
    uint32_t offset;
};

struct ColumnFormat
{
    uint16_t first, last, xf;
};

// The cells a shared formula (ShrFmla) or an array or data table formula covers, and the
// formula cell whose record it follows.
struct FormulaRange
{
    uint16_t top, bottom;
    uint8_t left, right;
    uint16_t anchorRow;
    uint8_t anchorCol;
    uint32_t recordAt;
    bool contains(int row, int col) const { return row >= top && row <= bottom && col >= left && col <= right; }
    bool isSingleCell() const { return top == bottom && left == right; }
};

// One pass over a sheet substream: every cell record's place, the Row records, and the
// records a rewrite of the cell table needs to know about. Throws wb::Error on damage.
class SheetIndex
{
public:
    // next: where the next sheet starts (or the stream's end), a hint for the cell count.
    SheetIndex(std::string_view stream, uint32_t bof, uint32_t next, bool biff5, const QString &path);

    uint16_t substreamType = 0; // BOF dt: 0x10 worksheet, 0x20 chart, 0x40 macro sheet
    bool protectedSheet = false; // a Protect record with fLock
    std::vector<CellEntry> cells;   // by row, then column
    std::vector<RowEntry> rows;     // by row
    std::vector<ColumnFormat> columns;
    std::vector<FormulaRange> arrays, shared;
    uint32_t index = 0, dimensions = 0, defColWidth = 0, window2 = 0; // record offsets, 0: absent
    uint32_t tableBegin = 0, tableEnd = 0; // the cell table (Row, cell, DBCell records)
    uint32_t end = 0;                      // just past the substream's EOF

    const CellEntry *find(int row, int col) const;
    const RowEntry *findRow(int row) const;
};

// Whether a record type belongs to the cell table, and whether it is one that follows a
// formula (String, ShrFmla, Array, Table, Uncalced, Continue).
bool isCellRecord(uint16_t type);
bool isFormulaFollower(uint16_t type);

} // namespace wb::biff
