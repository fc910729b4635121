#pragma once

#include "cell_ref.h"

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wb::ooxml {

// One streaming pass over a worksheet's XML: where every row and cell element sits, in
// document order, a few words each. No DOM: a million-cell sheet costs about 12 MB here.
// A cell's row is that of the RowEntry whose range holds it.
struct CellEntry
{
    uint16_t column;
    uint8_t flags;
    uint8_t reserved;
    uint32_t begin; // the <c> element is [begin, end)
    uint32_t end;
};

struct RowEntry
{
    uint32_t row;
    uint32_t begin;      // start of <row
    uint32_t tagEnd;     // after the start tag's '>'
    uint32_t contentEnd; // start of </row> (== tagEnd when self-closing)
    uint32_t end;        // after the element
    uint32_t firstCell;  // index into cells
    uint32_t cellCount;
    bool selfClosing;
};

enum CellFlags : uint8_t { HasValue = 1, HasFormula = 2 };

class SheetIndex
{
public:
    // Throws wb::Error (naming path and part) when the sheet is malformed.
    void build(std::string_view xml, const QString &path, const std::string &part);

    std::string prefix;        // "x:" when the sheet's elements are prefixed
    std::vector<std::string> otherPrefixes; // further prefixes bound to SpreadsheetML (rare)
    std::vector<CellEntry> cells;
    std::vector<RowEntry> rows;
    std::size_t sheetDataBegin = 0, sheetDataTagEnd = 0; // <sheetData ...> start tag
    std::size_t sheetDataClose = 0;                       // start of </sheetData> (or of <sheetData/>)
    bool sheetDataSelfClosing = false;
    std::size_t dimensionBegin = std::string::npos, dimensionEnd = std::string::npos;
    bool protectedSheet = false;
    struct ColumnStyle
    {
        int first, last;
        unsigned style;
    };
    std::vector<ColumnStyle> columnStyles; // <cols>: formats of whole columns

    // The format a new cell at (row, column) takes: its row's when the row is formatted, else
    // its column's, else the default (0) — as a value typed into an empty cell in Excel.
    unsigned inheritedStyle(std::string_view xml, int row, int column) const;
    RefBox used;   // cells with a value or a style
    RefBox stored; // every stored cell

    const CellEntry *find(int row, int column) const;
    template <typename F> void forEachEntry(F visit) const
    {
        for (const RowEntry &r : rows)
            for (uint32_t i = r.firstCell; i < r.firstCell + r.cellCount; ++i)
                visit(int(r.row), cells[i]);
    }
    // Index of the first row entry whose number is >= row.
    std::size_t lowerRow(int row) const;

private:
    struct TableScan;
    // Where a second thread may start scanning the cell table (npos: not worth it).
    std::size_t splitPoint(std::string_view xml) const;
    void scanTable(std::string_view xml, const QString &path, const std::string &part, TableScan &t,
                   std::size_t stopAt) const;
    bool isMainPrefix(std::string_view p) const;
    // The first SpreadsheetML element of that local name starting in [from, to), npos if none.
    std::size_t findElement(std::string_view xml, std::string_view local, std::size_t from,
                            std::size_t to = std::string_view::npos) const;
    void checkDeclarations(std::string_view startTag, const QString &path, const std::string &part) const;

    std::string m_namespace; // the URI of the sheet's elements
};

} // namespace wb::ooxml
