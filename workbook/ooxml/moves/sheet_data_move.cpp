/*
 * Rebuilds the rows of a cell table in three passes. It lists the rows and cells that survive with
 * their new places, adds empty formatted cells for the opened gap, then merges both lists by row
 * number into one string. Cells are carried as byte offsets into the source, so the index has to
 * describe exactly this text. Formulas are left to SheetFormulasMove, which is asked with each
 * cell's old place, while row and cell references are rewritten here.
 */
#include "sheet_data_move.h"

#include "../cell_ref.h"
#include "../xml_scan.h"

#include <algorithm>

namespace wb::ooxml {

namespace {

// Rows and columns count from 1, so fromRow 0 can mark a new cell; its begin and end are then not
// used.
struct OutCell
{
    int row, column;         // where it goes
    int fromRow, fromColumn; // where it was (0: a new formatted cell)
    uint32_t begin, end;     // its element in the source
    unsigned style;          // of a new cell
};

struct OutRow
{
    int row;
    const RowEntry *source; // its element, or null for a new row
    bool moved;
    unsigned style;         // of a new row taking the format of the one above
};

// 0 stands for a missing s attribute as well as for the default format, so callers treat both
// alike.
unsigned styleOf(std::string_view tag)
{
    const std::string_view s = attributeValueOf(tag, "s");
    return s.empty() ? 0 : unsigned(std::strtoul(std::string(s).c_str(), nullptr, 10));
}

} // namespace

std::string movedSheetData(std::string_view xml, const SheetIndex &index, const CellMove &move, const SheetFormulasMove &formulas)
{
    const std::string &p = index.prefix;
    std::vector<OutCell> cells;
    cells.reserve(index.cells.size() + 16);
    std::vector<OutRow> rows;
    rows.reserve(index.rows.size() + std::size_t(move.down && move.entire() ? move.count : 0));
    const bool entireRows = move.down && move.entire();

    for (const RowEntry &r : index.rows) {
        const int row = int(r.row);
        int rowTo = row;
        // With 2 rows inserted at 5, row 5 goes to 7 and row 4 stays. A row that would land past
        // lastRow gets no entry.
        if (entireRows && row >= move.at)
            rowTo = row + move.count;
        if (rowTo <= move.lastRow)
            rows.push_back(OutRow{rowTo, &r, rowTo != row, 0});
        for (uint32_t i = r.firstCell; i < r.firstCell + r.cellCount; ++i) {
            const CellEntry &e = index.cells[i];
            const auto to = movedCell(row, e.column, move);
            if (to)
                cells.push_back(OutCell{to->first, to->second, row, e.column, e.begin, e.end, 0});
        }
    }

    // New cells take the format of the cells they open up next to.
    const int before = move.at - 1;
    // Inserting at the first row or column leaves no neighbour to copy a format from, so no new
    // cells are listed.
    if (before >= 1) {
        for (const RowEntry &r : index.rows) {
            const int row = int(r.row);
            // Moving down, one row is the model for all new cells; moving right, each row is
            // visited for its own cell on the left.
            if (move.down && row != before)
                continue;
            const std::string_view tag = xml.substr(r.begin, r.tagEnd - r.begin);
            if (entireRows && attributeValueOf(tag, "customFormat") == "1" && styleOf(tag) != 0)
                for (int k = 0; k < move.count; ++k)
                    rows.push_back(OutRow{move.at + k, nullptr, true, styleOf(tag)});
            for (uint32_t i = r.firstCell; i < r.firstCell + r.cellCount; ++i) {
                const CellEntry &e = index.cells[i];
                const int across = move.across(row, e.column);
                if (move.along(row, e.column) != before || across < move.bandFirst || across > move.bandLast)
                    continue;
                const unsigned style = styleOf(xml.substr(e.begin, e.end - e.begin));
                // A new cell in the default format would say nothing, so none is written.
                if (style == 0)
                    continue;
                // Inserting 2 rows at 5 puts the style of a cell in row 4 into rows 5 and 6 of its
                // column.
                for (int k = 0; k < move.count; ++k)
                    cells.push_back(move.down ? OutCell{move.at + k, int(e.column), 0, 0, 0, 0, style}
                                              : OutCell{row, move.at + k, 0, 0, 0, 0, style});
            }
        }
    }

    const auto byPlace = [](const OutCell &a, const OutCell &b) { return a.row != b.row ? a.row < b.row : a.column < b.column; };
    // The merge below needs ascending order, and the new cells were appended after the old ones.
    // The check saves the sort when nothing is out of place.
    if (!std::is_sorted(cells.begin(), cells.end(), byPlace))
        std::stable_sort(cells.begin(), cells.end(), byPlace);
    const auto byRow = [](const OutRow &a, const OutRow &b) { return a.row < b.row; };
    if (!std::is_sorted(rows.begin(), rows.end(), byRow))
        std::stable_sort(rows.begin(), rows.end(), byRow);

    std::string out;
    out.reserve(xml.size() / 8 + cells.size() * 8 + 1024);
    std::size_t ri = 0, ci = 0;
    // Each pass writes the lowest row number left in either list. A row number that has cells but
    // no entry, as when cells move down into a row the sheet did not have, gets a bare row
    // element.
    while (ri < rows.size() || ci < cells.size()) {
        const int row = ri < rows.size() && (ci >= cells.size() || rows[ri].row <= cells[ci].row) ? rows[ri].row : cells[ci].row;
        const OutRow *rowOut = ri < rows.size() && rows[ri].row == row ? &rows[ri] : nullptr;
        // A cell arriving from another row or shifting within its row makes the row's spans
        // hint (first:last column) stale: it goes. Whole rows keep theirs.
        const int sourceRow = rowOut && rowOut->source ? int(rowOut->source->row) : 0;
        std::size_t cellEnd = ci;
        // A move to the right counts as a change in every row. When entire rows move down, fromRow
        // still equals sourceRow, so their spans stay.
        bool cellsChange = !move.down;
        while (cellEnd < cells.size() && cells[cellEnd].row == row) {
            cellsChange = cellsChange || cells[cellEnd].fromRow != sourceRow || cells[cellEnd].fromColumn != cells[cellEnd].column;
            ++cellEnd;
        }
        // The row's start tag.
        std::string tag;
        bool selfClosing = false;
        if (rowOut && rowOut->source) {
            const RowEntry &r = *rowOut->source;
            tag.assign(xml.substr(r.begin, r.tagEnd - r.begin));
            selfClosing = r.selfClosing;
            std::vector<std::pair<std::string, std::string>> set;
            if (rowOut->moved || attributeValueOf(tag, "r").empty())
                set.emplace_back("r", std::to_string(row));
            if (!set.empty() || (cellsChange && !attributeValueOf(tag, "spans").empty()))
                tag = rewriteStartTag(tag, set, cellsChange ? std::vector<std::string_view>{"spans"} : std::vector<std::string_view>{});
        } else if (rowOut) {
            tag = "<" + p + "row r=\"" + std::to_string(row) + "\" s=\"" + std::to_string(rowOut->style) + "\" customFormat=\"1\">";
        } else {
            tag = "<" + p + "row r=\"" + std::to_string(row) + "\">";
        }
        // An empty row element that now receives cells has to be opened, and gets its end tag
        // further down.
        if (selfClosing && cellEnd > ci) {
            tag.erase(tag.size() - 2, 1); // "/>" -> ">"
            selfClosing = false;
        } else if (selfClosing) {
            out += tag;
            ++ri;
            continue;
        }
        out += tag;
        for (std::size_t k = ci; k < cellEnd; ++k) {
            const OutCell &c = cells[k];
            if (c.fromRow == 0) {
                out += "<" + p + "c r=\"" + cellRef(c.row, c.column) + "\" s=\"" + std::to_string(c.style) + "\"/>";
                continue;
            }
            const std::string_view original = xml.substr(c.begin, c.end - c.begin);
            const auto moved = formulas.movedCell(c.fromRow, c.fromColumn, original);
            const std::string_view cell = moved ? std::string_view(*moved) : original;
            const bool placed = c.row != c.fromRow || c.column != c.fromColumn;
            // A cell may leave out r and take its place from the order of the cells. As its
            // neighbours may have changed, such a cell gets an explicit reference even when it
            // stays.
            if (!placed && !attributeValueOf(cell.substr(0, startTagEnd(cell, 0) + 1), "r").empty()) {
                out += cell;
                continue;
            }
            const std::size_t gt = startTagEnd(cell, 0);
            out += rewriteStartTag(cell.substr(0, gt + 1), {{"r", cellRef(c.row, c.column)}});
            out += cell.substr(gt + 1);
        }
        out += "</" + p + "row>";
        // Entries with the same row number end up in one element here: the first one's start tag
        // is used and the cells of all follow it.
        while (ri < rows.size() && rows[ri].row == row)
            ++ri;
        ci = cellEnd;
    }
    return out;
}

} // namespace wb::ooxml
