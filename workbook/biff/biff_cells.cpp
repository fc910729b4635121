// Writing cells of an .xls workbook: the rules a write follows (the same as .xlsx), and what
// it does to shared formulas and arrays.
#include "biff_workbook.h"

#include "formula_records.h"
#include "../file_error.h"
#include "../text/date_text.h"
#include "../text/number_text.h"

#include <algorithm>

namespace wb::biff {

namespace {
constexpr std::size_t kMaxLabelBiff5 = 255; // Excel 95's longest cell text
}

// Row and column are zero-based here. A formatted row wins over its column, and with neither the
// cell gets format 15, the file format's default cell format.
uint16_t BiffWorkbook::inheritedXf(const SheetIndex &ix, int row, int column) const
{
    // A new cell takes its row's format (when the row is formatted), else its column's.
    if (const RowEntry *r = ix.findRow(row)) {
        // A record starts with a four-byte header (type, length), so its body lies at offset + 4.
        // The format index shares its 16 bits with flags, hence the mask: 0x100F gives 0x00F,
        // format 15.
        const char *d = m_stream.data() + r->offset + 4;
        if (le16(d + 12) & 0x0080) // fGhostDirty: the row has a format
            return le16(d + 14) & 0x0FFF;
    }
    for (const ColumnFormat &c : ix.columns)
        if (column >= c.first && column <= c.last)
            return c.xf;
    return 15;
}

// Takes a stored formula cell out of the shared formula it uses. The sheet's index must already be
// loaded, and a formula without an anchor belongs to no group and is left alone. The member list
// is built from the file's records the first time a cell leaves the group; later departures only
// shrink that list.
void BiffWorkbook::leaveSharedGroup(int sheet, const CellEntry &cell)
{
    const char *data = m_stream.data() + cell.offset + 4;
    const auto anchor = formulaAnchor(data, le16(data - 2));
    if (!anchor)
        return;
    Sheet &s = m_sheets[std::size_t(sheet)];
    const SheetIndex &ix = *s.index;
    for (std::size_t g = 0; g < ix.shared.size(); ++g) {
        const FormulaRange &range = ix.shared[g];
        // Cells are compared as one number, zero-based row << 8 | column: C5 is row 4, column 2,
        // so 4 * 256 + 2 = 1026.
        if ((uint32_t(range.anchorRow) << 8 | range.anchorCol) != *anchor)
            continue;
        auto found = s.edits.groups.find(g);
        if (found == s.edits.groups.end()) {
            SharedGroupState state;
            auto c = std::lower_bound(ix.cells.begin(), ix.cells.end(), range.top,
                                      [](const CellEntry &e, int row) { return e.row < row; });
            // The search above needs the cells sorted by row. The range is only a bounding
            // rectangle and may also hold formulas of their own, so a cell counts as a member only
            // when its formula names the same anchor.
            for (; c != ix.cells.end() && c->row <= range.bottom; ++c) {
                if (c->kind != CellKind::Formula || !range.contains(c->row, c->col))
                    continue;
                const char *d = m_stream.data() + c->offset + 4;
                if (formulaAnchor(d, le16(d - 2)) == anchor)
                    state.members.push_back(uint32_t(c->row) << 8 | c->col);
            }
            found = s.edits.groups.emplace(g, std::move(state)).first;
        }
        // The cell leaves the group; when it was the anchor, saving hands the shared formula
        // on to the cells left (sheet_writer.cpp).
        std::vector<uint32_t> &members = found->second.members;
        // The group's entry stays even when its list runs empty. Dropping it would make the next
        // call rebuild the list from the file and bring departed cells back.
        members.erase(std::remove(members.begin(), members.end(), uint32_t(cell.row) << 8 | cell.col), members.end());
        return;
    }
}

void BiffWorkbook::setCellFormula(int sheet, int row, int column, const QString &formula)
{
    // Only a leading equals sign marks a formula; other text is written as an ordinary value.
    if (formula.startsWith(QLatin1Char('=')))
        throwRefusal(path(), Message::tr("%1 refuses the formula for %2: formulas cannot be written into .xls workbooks."), refText(sheet, row, column));
    setCellText(sheet, row, column, formula);
}

void BiffWorkbook::setCellText(int sheet, int row, int column, const QString &text)
{
    writeText(sheet, row, column, text, nullptr);
}

void BiffWorkbook::setCellRichText(int sheet, int row, int column, const RichText &text)
{
    // Comes before the format check, because after a save the globals must be read again from the
    // file.
    ensureOpen();
    // Excel 95 keeps a cell's text in a Label record of its own: it is written as plain text.
    const bool plain = (text.isPlain() && text.phoneticProperties.empty()) || m_globals.biff5;
    writeText(sheet, row, column, text.text, plain ? nullptr : &text);
}

// Writes one cell to the main stream and, when the file also carries an Excel 5.0/95 copy, to that
// copy as well, so that the two keep showing the same value. Both writes go through
// writeStreamText, each under its own workbook's limits.
void BiffWorkbook::writeText(int sheet, int row, int column, const QString &text, const RichText *rich)
{
    ensureOpen();
    if (!hasBook95())
        return writeStreamText(sheet, row, column, text, rich);
    checkBook95();
    // The Excel 5.0/95 copy first: a text its code page cannot hold refuses the cell in both.
    BiffWorkbook &book95 = *m_book95;
    book95.ensureOpen();
    // The cell's pending edit in the copy is noted before the write, since the main stream may
    // still refuse a cell that the copy accepted.
    const uint32_t key = uint32_t(row - 1) << 8 | uint32_t(column - 1);
    std::optional<NewCell> before;
    CellRange used;
    if (sheet >= 0 && sheet < book95.sheetCount()) {
        const SheetEdits &edits = book95.m_sheets[std::size_t(sheet)].edits;
        if (const auto it = edits.cells.find(key); it != edits.cells.end())
            before = it->second;
        used = book95.m_sheets[std::size_t(sheet)].used;
    }
    book95.writeStreamText(sheet, row, column, text, nullptr);
    try {
        writeStreamText(sheet, row, column, text, rich);
    } catch (...) {
        Sheet &s = book95.m_sheets[std::size_t(sheet)];
        // The sheet number is valid here, as the copy's write has succeeded. An earlier pending
        // edit returns; without one the key is erased, so reads fall back to the stored record.
        if (before)
            s.edits.cells[key] = *before;
        else
            s.edits.cells.erase(key);
        s.used = used;
        throw;
    }
}

// Checks the write, chooses the type of the new cell and records it as a pending edit. The
// refusals come before the cell leaves a shared formula, string references are counted or the edit
// is stored, so a refused cell keeps its value.
void BiffWorkbook::writeStreamText(int sheet, int row, int column, const QString &text, const RichText *rich)
{
    ensureOpen();
    if (row < 1 || column < 1)
        throw Error(fileSentence(path(), Message::tr("%1 has no cell at row %2, column %3."), row, column));
    if (row > maxRows() || column > kMaxColumns) {
        if (m_globals.biff5)
            throwRefusal(path(), Message::tr("%1 refuses the write to %2: an Excel 95 sheet ends at row 16384 and column IV."),
                         refText(sheet, row, column));
        throwRefusal(path(), Message::tr("%1 refuses the write to %2: an .xls sheet ends at row 65536 and column IV."), refText(sheet, row, column));
    }
    const SheetIndex *ix = index(sheet);
    if (!ix)
        throwRefusal(path(), Message::tr("%1 cannot take a value on sheet \"%2\": it is a chart sheet."), sheetAt(sheet).entry.name);
    const int r0 = row - 1, c0 = column - 1;
    // An array formula spanning several cells cannot lose just one of them, while a single-cell
    // array may be replaced whole.
    for (const FormulaRange &a : ix->arrays)
        if (!a.isSingleCell() && a.contains(r0, c0))
            throwRefusal(path(), Message::tr("%1 refuses the write to %2: the cell is part of an array formula."), refText(sheet, row, column));

    Sheet &s = m_sheets[std::size_t(sheet)];
    const ValueContext ctx = context();
    const uint32_t key = uint32_t(r0) << 8 | uint32_t(c0);
    // A pending edit hides the stored record, so stored is then null. That also means a formula
    // cell leaves its shared group on the first overwrite and not again on later ones.
    const auto written = s.edits.cells.find(key);
    const CellEntry *stored = written == s.edits.cells.end() ? ix->find(r0, c0) : nullptr;
    const bool exists = written != s.edits.cells.end() || stored;
    const uint16_t xf = written != s.edits.cells.end() ? written->second.xf : stored ? stored->xf : inheritedXf(*ix, r0, c0);
    if (ix->protectedSheet && m_globals.isLocked(xf))
        throwRefusal(path(), Message::tr("%1 refuses the write to %2: the sheet is protected and the cell locked."), refText(sheet, row, column));
    const bool formula = stored && stored->kind == CellKind::Formula;
    // An equal text ends the write, except over a formula: if a formula shows 5 and "5" is
    // written, the formula must still give way to the constant. Writing empty text to a cell that
    // does not exist creates nothing.
    if (!formula && (written != s.edits.cells.end() ? biff::cellText(ctx, written->second)
                                                      : stored ? biff::cellText(ctx, *stored) : QString()) == text)
        return; // nothing changes: nothing to write

    NewCell cell;
    cell.xf = xf;
    // Only a cell that already held a boolean takes "true" or "false" as one; elsewhere these
    // words are stored as text.
    const bool wasBoolean = written != s.edits.cells.end() ? written->second.type == NewCell::Type::Bool
                                                           : stored && isBoolean(ctx, *stored);
    const bool wasString = written != s.edits.cells.end() ? written->second.type == NewCell::Type::Sst
                                                          : stored && stored->kind == CellKind::LabelSst;
    std::optional<double> number;
    // The order of the tests decides the type. Text format is tested ahead of numbers, so "12" in
    // a text cell stays a string, and a date cell tries the text as a date before trying it as a
    // number.
    if (text.isEmpty()) {
        cell.type = NewCell::Type::Blank; // keeps its format, loses its value
    } else if (m_globals.isText(cell.xf)) {
        cell.type = NewCell::Type::Sst;
    } else if (wasBoolean && (text == QLatin1String("true") || text == QLatin1String("false"))) {
        cell.type = NewCell::Type::Bool;
        cell.boolean = text == QLatin1String("true");
    } else if (m_globals.isDate(cell.xf) && (number = text::serialFromText(text, m_globals.date1904))) {
        cell.type = NewCell::Type::Number;
        cell.number = *number;
    } else if ((number = text::numberFromOwnText(text))
               && !(m_globals.isDate(cell.xf) && text::serialToText(*number, m_globals.date1904))) {
        // (In a date cell a plain number would read back as a date: it stays text.)
        cell.type = NewCell::Type::Number;
        cell.number = *number;
    } else {
        cell.type = NewCell::Type::Sst;
    }
    if (cell.type == NewCell::Type::Sst && m_globals.biff5) {
        // Excel 95 keeps a cell's text in its own record, in the workbook's code page.
        std::optional<std::string> bytes = m_globals.codePage.encode(text);
        if (!bytes)
            throwRefusal(path(), Message::tr("%1 refuses the write to %2: the workbook's code page (%3) cannot hold its text."),
                         refText(sheet, row, column), m_globals.codePage.id());
        // The limit counts encoded bytes, not characters: in a double-byte code page 128 two-byte
        // characters make 256 bytes and are refused.
        if (bytes->size() > kMaxLabelBiff5)
            throwRefusal(path(), Message::tr("%1 refuses the write to %2: an Excel 95 cell holds at most 255 bytes of text."),
                         refText(sheet, row, column));
        cell.type = NewCell::Type::Label;
        cell.label = std::move(*bytes);
    }
    if (formula)
        leaveSharedGroup(sheet, *stored);
    SharedStrings &sst = *m_strings; // loaded by context()
    // Together with the release below this keeps the table's reference count right: a string over
    // a number adds one, a string over a string nets zero, and a number over a string takes one
    // away.
    if (cell.type == NewCell::Type::Sst) {
        cell.sst = rich ? sst.indexFor(text, fromRichText(*rich, m_globals.fontOf(cell.xf))) : sst.indexFor(text);
        sst.addReferences(1);
    }
    if (wasString)
        sst.addReferences(-1);
    s.edits.cells[key] = cell;
    // Only a new cell can widen the used range, and blanking one does not shrink it. With B2:C3
    // held as {1, 1, 2, 2}, a write to E1 (row 0, column 4) gives {0, 1, 2, 4}, which is B1:E3.
    if (!exists) {
        CellRange &u = s.used;
        u = u.isEmpty() ? CellRange{r0, c0, r0, c0}
                        : CellRange{std::min(u.top, r0), std::min(u.left, c0), std::max(u.bottom, r0), std::max(u.right, c0)};
    }
}

} // namespace wb::biff
