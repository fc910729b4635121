#include "replacealgorithm.h"

#include "cellreference.h"
#include "exceldriver.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <queue>
#include <vector>

namespace {

constexpr int kRefusalsKept = 20;

qint64 cellKey(int row, int column)
{
    return (qint64(row) << 16) | column;
}

// A failed write either concerns its cell only (recorded, the run goes on) or the workbook
// (the run stops). False in the second case.
bool recordFailedWrite(ReplaceResult &result, const ExcelDriver &driver)
{
    if (!driver.lastFailureWasRefusal()) {
        result.error = driver.lastError();
        return false;
    }
    ++result.refusedWrites;
    if (result.refusals.size() < kRefusalsKept)
        result.refusals << driver.lastError();
    return true;
}

// The per-pair scan of the whole area, done cell by cell: a cell's value is pushed through the
// pairs that match it in order, found through an index of the find texts, so the cost grows
// with cells plus matches rather than cells times pairs. The result is the same because a
// write touches only its own cell; the one thing that links cells is the area, which grows
// when a write lands outside the used range, and that is replayed in pair order through
// growth events.
class ContentReplacer
{
public:
    ContentReplacer(ExcelDriver &driver, const QVector<ReplacePair> &pairs)
        : m_driver(driver), m_pairs(pairs)
    {
        for (int i = 0; i < pairs.size(); ++i)
            m_positions[pairs.at(i).first].push_back(i); // ascending
        m_hasEmptyFind = m_positions.contains(QString());
    }

    ReplaceResult run()
    {
        m_used = m_driver.usedRange();
        if (m_pairs.isEmpty() || m_used.isEmpty())
            return m_result;
        m_initialUsed = m_used;
        growArea(m_used.rowCount(), m_used.columnCount(), 0);
        while (!m_growth.empty() && m_result.error.isEmpty()) {
            const Growth g = m_growth.top();
            m_growth.pop();
            if (m_used.contains(g.row, g.column))
                continue;
            m_used.top = std::min(m_used.top, g.row);
            m_used.left = std::min(m_used.left, g.column);
            m_used.bottom = std::max(m_used.bottom, g.row);
            m_used.right = std::max(m_used.right, g.column);
            // The pairs after this one see the larger area.
            growArea(m_used.rowCount(), m_used.columnCount(), g.pair + 1);
        }
        m_result.cellsChanged = m_changed.size();
        return m_result;
    }

private:
    struct Growth
    {
        int pair;
        int row;
        int column;
        bool operator>(const Growth &o) const { return pair > o.pair; }
    };

    // Extends the scanned area to rows x columns; its new cells get the pairs from fromPair.
    void growArea(int rows, int columns, int fromPair)
    {
        if (rows > m_rows)
            scan(wb::CellRange{m_rows + 1, 1, rows, std::max(columns, m_columns)}, fromPair);
        if (columns > m_columns)
            scan(wb::CellRange{1, m_columns + 1, m_rows, columns}, fromPair);
        m_rows = std::max(rows, m_rows);
        m_columns = std::max(columns, m_columns);
    }

    void scan(const wb::CellRange &area, int fromPair)
    {
        if (area.isEmpty() || fromPair >= m_pairs.size() || !m_result.error.isEmpty())
            return;
        // Gather first: the driver must not be written while it is being read.
        struct Hit { int row; int column; QString text; };
        std::vector<Hit> hits;
        QHash<qint64, QString> filled;
        const bool read = m_driver.forEachCellValue(area, [&](int row, int column, const QString &text) {
            if (m_hasEmptyFind)
                filled.insert(cellKey(row, column), text);
            else if (nextMatch(text, fromPair) >= 0)
                hits.push_back({row, column, text});
        });
        if (!read) {
            // Cells not read would pass for empty ones and be written over.
            m_result.error = m_driver.lastError();
            return;
        }
        if (!m_hasEmptyFind) {
            for (const Hit &h : hits)
                if (!pushThroughPairs(h.row, h.column, h.text, fromPair))
                    return;
            return;
        }
        // Empty cells match the empty find text, so every cell of the area is visited.
        for (int r = area.top; r <= area.bottom; ++r)
            for (int c = area.left; c <= area.right; ++c)
                if (!pushThroughPairs(r, c, filled.value(cellKey(r, c)), fromPair))
                    return;
    }

    int nextMatch(const QString &value, int fromPair) const
    {
        const auto it = m_positions.constFind(value);
        if (it == m_positions.constEnd())
            return -1;
        const auto pos = std::lower_bound(it->begin(), it->end(), fromPair);
        return pos == it->end() ? -1 : *pos;
    }

    // False when the workbook failed and the run must stop.
    bool pushThroughPairs(int row, int column, QString value, int fromPair)
    {
        bool written = false;
        bool grew = false;
        for (int p = nextMatch(value, fromPair); p >= 0; p = nextMatch(value, p + 1)) {
            const QString &replacement = m_pairs.at(p).second;
            if (!m_driver.setCellValue(row, column, replacement)) {
                // A refused cell (locked, part of an array) refuses every write and keeps
                // its value.
                if (!recordFailedWrite(m_result, m_driver))
                    return false;
                break;
            }
            written = true;
            if (!grew && !replacement.isEmpty() && !m_initialUsed.contains(row, column)) {
                m_growth.push({p, row, column});
                grew = true;
            }
            // Read back: the cell's format decides how the text reads (a date, say).
            const std::optional<QString> now = m_driver.cellValue(row, column);
            if (!now) {
                m_result.error = m_driver.lastError();
                return false;
            }
            value = *now;
        }
        if (written)
            m_changed.insert(cellKey(row, column));
        return true;
    }

    ExcelDriver &m_driver;
    const QVector<ReplacePair> &m_pairs;
    QHash<QString, std::vector<int>> m_positions;
    bool m_hasEmptyFind = false;
    wb::CellRange m_used;
    wb::CellRange m_initialUsed;
    int m_rows = 0;
    int m_columns = 0;
    std::priority_queue<Growth, std::vector<Growth>, std::greater<Growth>> m_growth;
    QSet<qint64> m_changed;
    ReplaceResult m_result;
};

} // namespace

ReplaceResult replaceByContent(ExcelDriver &driver, const QVector<ReplacePair> &pairs)
{
    return ContentReplacer(driver, pairs).run();
}

ReplaceResult replaceByPosition(ExcelDriver &driver, const QVector<ReplacePair> &pairs)
{
    ReplaceResult result;
    QSet<qint64> changed;
    for (const ReplacePair &pair : pairs) {
        if (driver.usedRange().isEmpty()) // the used counts, read afresh for each pair
            continue;
        if (!driver.setCellValue(pair.first, pair.second)) {
            if (!recordFailedWrite(result, driver))
                return result;
            continue;
        }
        const auto range = RangeReference::parse(pair.first);
        for (int r = range->first.row; r <= range->last.row; ++r)
            for (int c = range->first.column; c <= range->last.column; ++c)
                changed.insert(cellKey(r, c));
    }
    result.cellsChanged = changed.size();
    return result;
}
