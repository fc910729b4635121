/*
 * Stands in for a workbook file with a map from row and column to text, so code written against
 * wb::Workbook can run without a disk. Tests fill it with put() and block cells with refuse();
 * writes through the interface end in setCellText(), which checks the blocked cells and counts,
 * while put() does neither. Formula calls are passed on to the text ones, sheet numbers are
 * ignored and saving does nothing.
 */
#pragma once

#include "workbook.h"

#include <QSet>
#include <map>

// A one-sheet workbook held in memory, with the used-range rules of a real one: the range is
// the bounding box of the stored cells and does not shrink while the workbook is open.
class MemoryWorkbook : public wb::Workbook
{
public:
    MemoryWorkbook() : wb::Workbook(QStringLiteral("memory.xlsx")) {}

    void put(int row, int column, const QString &text) { m_cells[{row, column}] = text; }
    // Packs both numbers into one key, which setCellText() must build the same way: row 2, column
    // 3 gives 2 * 65536 + 3 = 131075. The column has to fit into 16 bits.
    void refuse(int row, int column) { m_refused.insert(qint64(row) << 16 | column); }
    QString text(int row, int column) const
    {
        const auto it = m_cells.find({row, column});
        return it == m_cells.end() ? QString() : it->second;
    }
    const std::map<std::pair<int, int>, QString> &cells() const { return m_cells; }
    int writes = 0;

    int sheetCount() const override { return 1; }
    QString sheetName(int) const override { return QStringLiteral("Sheet1"); }
    wb::SheetKind sheetKind(int) const override { return wb::SheetKind::Worksheet; }
    int activeSheet() const override { return 0; }
    wb::CellRange usedRange(int) override
    {
        if (m_cells.empty())
            return {1, 1, 1, 1};
        // Starts inside out, so the first cell sets all four sides. Cells at (2, 3) and (5, 1)
        // give rows 2 to 5 and columns 1 to 3. Cleared cells stay in the map with an empty text
        // and still count.
        wb::CellRange r{INT_MAX, INT_MAX, 0, 0};
        for (const auto &c : m_cells) {
            r.top = std::min(r.top, c.first.first);
            r.bottom = std::max(r.bottom, c.first.first);
            r.left = std::min(r.left, c.first.second);
            r.right = std::max(r.right, c.first.second);
        }
        return r;
    }
    QString cellText(int, int row, int column) override { return text(row, column); }
    void forEachCell(int, const wb::CellRange &range,
                     const std::function<void(int, int, const QString &)> &visit) override
    {
        // The map is sorted by row and then by column, so cells are visited row by row.
        for (const auto &c : m_cells)
            if (range.contains(c.first.first, c.first.second) && !c.second.isEmpty())
                visit(c.first.first, c.first.second, c.second);
    }
    void setCellText(int, int row, int column, const QString &text) override
    {
        // Thrown before the count goes up, so a refused write leaves both the cell and
        // isModified() as they were.
        if (m_refused.contains(qint64(row) << 16 | column))
            throw wb::WriteRefused(QStringLiteral("memory.xlsx: cell is locked"));
        ++writes;
        if (text.isEmpty() && !m_cells.count({row, column}))
            return; // writing nothing into nothing stores no cell
        m_cells[{row, column}] = text;
    }
    QString cellFormula(int s, int row, int column) override { return cellText(s, row, column); }
    void setCellFormula(int s, int row, int column, const QString &f) override { setCellText(s, row, column, f); }
    bool isModified() const override { return writes > 0; }
    void save() override {}
    void saveAs(const QString &) override {}

private:
    std::map<std::pair<int, int>, QString> m_cells;
    QSet<qint64> m_refused;
};
