#include "replacealgorithm.h"

#include "cellreference.h"
#include "changelog.h"
#include "exceldriver.h"
#include "pairmatcher.h"
#include "richtextedit.h"
#include "sheetreference.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>
#include <vector>

namespace {

constexpr int kRefusalsKept = 20;

qint64 cellKey(int row, int column)
{
    return (qint64(row) << 16) | column;
}

bool recordRefusal(ReplaceResult &result, const QString &reason)
{
    ++result.refusedWrites;
    if (result.refusals.size() < kRefusalsKept)
        result.refusals << reason;
    return true;
}

// A failed write either concerns its cell only (recorded, the run goes on) or the workbook
// (the run stops). False in the second case.
bool recordFailedWrite(ReplaceResult &result, const ExcelDriver &driver)
{
    if (!driver.lastFailureWasRefusal()) {
        result.error = driver.lastError();
        return false;
    }
    return recordRefusal(result, driver.lastError());
}


// The sheets a content run covers, counted from 1: the active one, or every worksheet.
QVector<int> sheetsInScope(ExcelDriver &driver, const ReplaceOptions &options)
{
    if (!options.allSheets())
        return {driver.activeSheetIndex()};
    QVector<int> sheets;
    for (int s = 1, n = driver.sheetCount(); s <= n; ++s)
        if (driver.sheetKind(s) == wb::SheetKind::Worksheet)
            sheets << s;
    return sheets;
}

// Every write of a run goes through here: the one place that learns which cells changed, and
// that records them in the change log when one is kept.
class CellWriter
{
public:
    CellWriter(ExcelDriver &driver, ReplaceResult &result, ChangeLog *changes)
        : m_driver(driver), m_result(result), m_changes(changes)
    {
        if (m_changes)
            m_sheetNames = driver.sheetNames();
    }

    bool collecting() const { return m_changes != nullptr; }
    // sheet counted from 1; row 0 for an entry named by `reference` rather than a cell.
    void log(ChangeLog::Kind kind, int sheet, int row, int column, const QString &before, const QString &after,
             const QString &reference = QString())
    {
        if (!m_changes)
            return;
        if (sheet != m_loggedSheet) {
            m_changes->setSheet(m_sheetNames.value(sheet - 1));
            m_loggedSheet = sheet;
        }
        if (row == 0)
            m_changes->addReference(kind, reference, before, after);
        else
            m_changes->add(kind, row, column, before, after);
    }
    // A refused write of the cell is logged with its reason; a failed workbook is not.
    void logRefusal(int sheet, int row, int column, const QString &before, const QString &reference = QString())
    {
        if (m_result.error.isEmpty())
            log(ChangeLog::Kind::Refused, sheet, row, column, before, m_driver.lastError(), reference);
    }

    // False when the cell refused the write (recorded) or the workbook failed (result.error).
    bool write(int sheet, int row, int column, const QString &text)
    {
        if (!m_driver.setSheetCellValue(sheet, row, column, text)) {
            recordFailedWrite(m_result, m_driver);
            return false;
        }
        m_changed.push_back((qint64(sheet) << 40) | cellKey(row, column));
        return true;
    }
    bool writeRich(int sheet, int row, int column, const wb::RichText &text)
    {
        if (!m_driver.setSheetCellRichText(sheet, row, column, text)) {
            recordFailedWrite(m_result, m_driver);
            return false;
        }
        m_changed.push_back((qint64(sheet) << 40) | cellKey(row, column));
        return true;
    }
    // Distinct cells: a cell written twice (a chain of pairs) counts once.
    int changedCount()
    {
        std::sort(m_changed.begin(), m_changed.end());
        m_changed.erase(std::unique(m_changed.begin(), m_changed.end()), m_changed.end());
        return int(m_changed.size());
    }

private:
    ExcelDriver &m_driver;
    ReplaceResult &m_result;
    std::vector<qint64> m_changed; // a set's node per written cell cost more than the write
    ChangeLog *m_changes;
    QStringList m_sheetNames;
    int m_loggedSheet = -1;
};

// Whole-cell matching on one sheet, over its used range itself (from its first used row and
// column to its last, wherever it starts). The per-pair scan of the range is done cell by
// cell: a cell's value is pushed through the pairs that match it in order, found through an
// index of the find texts, so the cost grows with cells plus matches rather than cells times
// pairs. The result is the same because a write touches only its own cell, and every write
// lands inside the range, which never shrinks while the workbook is open: each pair would see
// the same range.
class ContentReplacer
{
public:
    ContentReplacer(ExcelDriver &driver, int sheet, int pairCount, const PairMatcher &matcher, CellWriter &writer,
                    ReplaceResult &result)
        : m_driver(driver), m_sheet(sheet), m_pairCount(pairCount), m_matcher(matcher), m_writer(writer),
          m_result(result), m_hasEmptyFind(matcher.matchesEmpty())
    {
    }

    void run()
    {
        const wb::CellRange used = m_driver.sheetUsedRange(m_sheet);
        if (m_pairCount == 0 || used.isEmpty())
            return;
        scan(used, 0);
    }

private:
    void scan(const wb::CellRange &area, int fromPair)
    {
        if (area.isEmpty() || fromPair >= m_pairCount || !m_result.error.isEmpty())
            return;
        // Gather first: the driver must not be written while it is being read.
        struct Hit { int row; int column; QString text; };
        std::vector<Hit> hits;
        QHash<qint64, QString> filled;
        const bool read = m_driver.forEachSheetCellValue(m_sheet, area, [&](int row, int column, const QString &text) {
            if (m_hasEmptyFind)
                filled.insert(cellKey(row, column), text);
            else if (const int p = m_matcher.firstWhole(text, fromPair); p >= 0)
                // A text equal to the find text is kept as the pair's (shared) copy: a hundred
                // thousand hits then hold no texts of their own.
                hits.push_back({row, column, text == m_matcher.find(p) ? m_matcher.find(p) : text});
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

    // False when the workbook failed and the run must stop.
    bool pushThroughPairs(int row, int column, QString value, int fromPair)
    {
        bool written = false;
        const QString before = value;
        for (int p = m_matcher.firstWhole(value, fromPair); p >= 0; p = m_matcher.firstWhole(value, p + 1)) {
            const QString replacement = m_matcher.wholeReplacement(p, value);
            if (!m_writer.write(m_sheet, row, column, replacement)) {
                // A refused cell (locked, part of an array) refuses every write and keeps
                // its value.
                m_writer.logRefusal(m_sheet, row, column, value);
                break;
            }
            written = true;
            // Read back: the cell's format decides how the text reads (a date, say).
            const std::optional<QString> now = m_driver.sheetCellValue(m_sheet, row, column);
            if (!now) {
                m_result.error = m_driver.lastError();
                return false;
            }
            value = *now;
        }
        if (written)
            m_writer.log(ChangeLog::Kind::Changed, m_sheet, row, column, before, value);
        return m_result.error.isEmpty();
    }

    ExcelDriver &m_driver;
    const int m_sheet;
    const int m_pairCount;
    const PairMatcher &m_matcher;
    CellWriter &m_writer;
    ReplaceResult &m_result;
    const bool m_hasEmptyFind;
};

struct PartHit { int row; int column; int pair; QString text; };

void writeLogged(CellWriter &writer, int sheet, const PartHit &h, const QString &after, bool written)
{
    if (written)
        writer.log(ChangeLog::Kind::Changed, sheet, h.row, h.column, h.text, after);
    else
        writer.logRefusal(sheet, h.row, h.column, h.text);
}

// Part matching on one sheet's used range: every cell with text is pushed once through the
// pairs that occur in it, in order, and written once with its final text.
void replacePartsOnSheet(ExcelDriver &driver, int sheet, const PairMatcher &matcher, CellWriter &writer,
                         ReplaceResult &result)
{
    const wb::CellRange used = driver.sheetUsedRange(sheet);
    if (used.isEmpty())
        return;
    std::vector<PartHit> hits;
    const bool read = driver.forEachSheetCellValue(sheet, used,
                                                   [&](int row, int column, const QString &text) {
        const int p = matcher.firstPart(text, 0);
        if (p >= 0)
            hits.push_back({row, column, p, text});
    });
    if (!read) {
        result.error = driver.lastError();
        return;
    }
    for (const PartHit &h : hits) {
        const std::optional<bool> formula = driver.sheetCellHasFormula(sheet, h.row, h.column);
        if (!formula) {
            result.error = driver.lastError();
            return;
        }
        if (*formula) { // its value comes from the formula: changing part of it means nothing
            ++result.skippedFormulas;
            writer.log(ChangeLog::Kind::Skipped, sheet, h.row, h.column, h.text,
                       QCoreApplication::translate("Rep", "formula cell: left alone"));
            continue;
        }
        // A string with runs keeps them: read them only for the cells that change.
        const std::optional<wb::RichText> rich = driver.sheetCellRichText(sheet, h.row, h.column);
        if (!rich) {
            result.error = driver.lastError();
            return;
        }
        if (rich->isPlain() && rich->phoneticProperties.empty()) {
            QString text = h.text;
            for (int p = h.pair; p >= 0; p = matcher.firstPart(text, p + 1))
                text = applyEdits(text, matcher.partEdits(p, text));
            if (text != h.text)
                writeLogged(writer, sheet, h, text, writer.write(sheet, h.row, h.column, text));
            if (!result.error.isEmpty())
                return;
            continue;
        }
        wb::RichText text = *rich;
        for (int p = h.pair; p >= 0; p = matcher.firstPart(text.text, p + 1))
            text = applyEdits(text, matcher.partEdits(p, text.text));
        if (text.text != h.text)
            writeLogged(writer, sheet, h, text.text, writer.writeRich(sheet, h.row, h.column, text));
        if (!result.error.isEmpty())
            return;
    }
}

} // namespace

ReplaceResult replaceByContent(ExcelDriver &driver, const QVector<ReplacePair> &pairs, const ReplaceOptions &options,
                               ChangeLog *changes, const PairMatcher *prebuilt)
{
    ReplaceResult result;
    CellWriter writer(driver, result, changes);
    std::optional<PairMatcher> own;
    const PairMatcher &matcher = prebuilt ? *prebuilt : own.emplace(pairs, options);
    for (const int sheet : sheetsInScope(driver, options)) {
        if (options.partOfCell)
            replacePartsOnSheet(driver, sheet, matcher, writer, result);
        else
            ContentReplacer(driver, sheet, pairs.size(), matcher, writer, result).run();
        if (!result.error.isEmpty())
            break;
    }
    result.cellsChanged = writer.changedCount();
    return result;
}

ReplaceResult replaceByPosition(ExcelDriver &driver, const QVector<ReplacePair> &pairs, const ReplaceOptions &options,
                                ChangeLog *changes)
{
    ReplaceResult result;
    QSet<qint64> changed;
    CellWriter log(driver, result, changes);
    const auto write = [&](int sheet, const QString &ref, const QString &text) {
        const int s = sheet == 0 ? driver.activeSheetIndex() : sheet;
        const auto range = RangeReference::parse(ref);
        QStringList before; // read only for the log, and only for a reference that parses
        if (log.collecting() && range)
            for (int r = range->first.row; r <= range->last.row; ++r)
                for (int c = range->first.column; c <= range->last.column; ++c)
                    before << driver.sheetCellValue(s, r, c).value_or(QString());
        if (!driver.setSheetCellValue(sheet, ref, text)) {
            const bool refused = recordFailedWrite(result, driver);
            log.logRefusal(s, 0, 0, QString(), ref);
            return refused;
        }
        int i = 0;
        for (int r = range->first.row; r <= range->last.row; ++r)
            for (int c = range->first.column; c <= range->last.column; ++c) {
                changed.insert((qint64(s) << 40) | cellKey(r, c));
                if (log.collecting())
                    log.log(ChangeLog::Kind::Changed, s, r, c, before.value(i++),
                            driver.sheetCellValue(s, r, c).value_or(QString()));
            }
        return true;
    };
    const QVector<int> allSheets = options.allSheets() ? sheetsInScope(driver, options) : QVector<int>();
    for (const ReplacePair &pair : pairs) {
        const SheetQualifiedReference ref = SheetQualifiedReference::parse(pair.first);
        if (ref.sheet && RangeReference::parse(ref.reference)) {
            const int sheet = driver.findSheet(*ref.sheet);
            if (sheet == 0) {
                const QVector<wb::Workbook *> open = driver.workbooks();
                const QString reason = QCoreApplication::translate("Rep", "%1: there is no sheet \"%2\" (position %3).")
                                           .arg(open.isEmpty() ? QString() : QDir::toNativeSeparators(open.last()->path()),
                                                *ref.sheet, pair.first);
                recordRefusal(result, reason);
                log.log(ChangeLog::Kind::Refused, 0, 0, 0, QString(), reason, pair.first); // no such sheet to name
            } else {
                write(sheet, ref.reference, pair.second);
            }
        } else if (options.allSheets() && RangeReference::parse(pair.first)) {
            for (const int sheet : allSheets)
                if (!write(sheet, pair.first, pair.second))
                    break;
        } else if (options.allSheets()) {
            write(allSheets.value(0), pair.first, pair.second); // refused once, not once a sheet
        } else if (!driver.usedRange().isEmpty()) { // the used counts, read afresh for each pair
            write(0, pair.first, pair.second);
        }
        if (!result.error.isEmpty())
            return result;
    }
    result.cellsChanged = changed.size();
    return result;
}
