// Merging and unmerging cells, the same for every format: the checks and the cleared cells
// here, the format's own list of merged ranges behind checkMergeable and setMergedRanges.
#include "workbook.h"

#include "file_error.h"

namespace wb {

namespace {

// Bounds are inclusive, so ranges sharing a single cell meet while neighbours do not: A1:B2 and
// C1:D2 fail because column 3 is past column 2.
bool meets(const CellRange &a, const CellRange &b)
{
    return a.top <= b.bottom && b.top <= a.bottom && a.left <= b.right && b.left <= a.right;
}

// Two opposite corners are enough for rectangles. A range covers itself, so merging an already
// merged range again is no conflict.
bool covers(const CellRange &outer, const CellRange &inner)
{
    return outer.contains(inner.top, inner.left) && outer.contains(inner.bottom, inner.right);
}

bool sameRange(const CellRange &a, const CellRange &b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

} // namespace

// Letters come out last first, and n - 1 is used because this numbering has no zero digit: column
// 28 gives 27 % 26 = 1, "B", then n = 1 gives "A", so "AB".
QString rangeText(const CellRange &range)
{
    const auto cell = [](int row, int column) {
        QString letters;
        for (int n = column; n > 0; n = (n - 1) / 26)
            letters.prepend(QChar(u'A' + (n - 1) % 26));
        return letters + QString::number(row);
    };
    const QString first = cell(range.top, range.left);
    return range.rowCount() == 1 && range.columnCount() == 1 ? first : first + QLatin1Char(':') + cell(range.bottom, range.right);
}

void Workbook::mergeCells(int sheet, const CellRange &range)
{
    if (range.isEmpty() || range.top < 1 || range.left < 1 || range.bottom > kMaxRows || range.right > kMaxColumns)
        throwFileFailure(path(), Message::tr("%1 has no cell at row %2, column %3."), range.bottom, range.right);
    if (sheetKind(sheet) != SheetKind::Worksheet)
        throwRefusal(path(), Message::tr("%1 cannot merge cells on sheet \"%2\": it has no cells."), sheetName(sheet));
    if (range.rowCount() == 1 && range.columnCount() == 1)
        return; // one cell is merged with nothing
    const std::vector<CellRange> current = mergedRanges(sheet);
    // A merged range wholly inside the new one is absorbed; one that overlaps it in part, or
    // reaches beyond it, refuses the merge.
    for (const CellRange &m : current)
        if (meets(m, range) && !covers(range, m))
            throwRefusal(path(), Message::tr("%1 cannot merge %2!%3: it would split the merged range %4."), sheetName(sheet),
                         rangeText(range), rangeText(m));
    // This has to come before the clearing below, so that a format's refusal leaves the cell
    // values as they were.
    checkMergeable(sheet, range);

    // Every check is done: the other cells lose their values, then the range is recorded.
    const CellRange used = usedRange(sheet);
    // Clipping to the used range keeps a merge of whole columns from visiting every row of the
    // sheet. Without an overlap, top exceeds bottom or left exceeds right, and the loops do
    // nothing.
    const CellRange area{std::max(range.top, used.top), std::max(range.left, used.left),
                         std::min(range.bottom, used.bottom), std::min(range.right, used.right)};
    for (int row = area.top; row <= area.bottom; ++row)
        for (int column = area.left; column <= area.right; ++column)
            if ((row != range.top || column != range.left)
                && (!cellText(sheet, row, column).isEmpty() || hasFormula(sheet, row, column)))
                setCellText(sheet, row, column, QString());

    std::vector<CellRange> merged;
    for (const CellRange &m : current)
        if (!covers(range, m))
            merged.push_back(m);
    merged.push_back(range);
    // Equal size and an equal last range mean that the range was already last in the list, so
    // nothing is written. With no current ranges the sizes differ (1 against 0), and back() is not
    // called on the empty list.
    if (merged.size() != current.size() || !sameRange(merged.back(), current.back()))
        setMergedRanges(sheet, merged);
}

void Workbook::unmergeCells(int sheet, const CellRange &range)
{
    // One shared cell is enough to dissolve a merged range entirely; the range given need not
    // match it.
    const std::vector<CellRange> current = mergedRanges(sheet);
    std::vector<CellRange> kept;
    for (const CellRange &m : current)
        if (!meets(m, range))
            kept.push_back(m);
    if (kept.size() != current.size())
        setMergedRanges(sheet, kept);
}

// The default for a format without merging: it refuses before mergeCells has cleared anything.
void Workbook::checkMergeable(int, const CellRange &)
{
    throwRefusal(path(), Message::tr("%1 cannot merge cells: not supported for this format."));
}

void Workbook::setMergedRanges(int, const std::vector<CellRange> &)
{
    throwRefusal(path(), Message::tr("%1 cannot merge cells: not supported for this format."));
}

} // namespace wb
