#pragma once

#include "workbook.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Workbook, sheet and cell operations by A1 reference, the way a spreadsheet application
// offers them: open workbooks, the active workbook is the one opened last, cell operations
// without a sheet number act on its active sheet. Values cross as text, counts as int.
// One driver belongs to one thread. Nothing throws: a failed operation returns null, 0,
// empty text or false and leaves its reason in lastError().
class ExcelDriver
{
public:
    ExcelDriver();
    // Saves the active workbook, quits, releases everything.
    ~ExcelDriver();
    ExcelDriver(const ExcelDriver &) = delete;
    ExcelDriver &operator=(const ExcelDriver &) = delete;

    void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }

    // Opens a workbook and makes it the active one; null when it cannot be opened.
    // Password-protected workbooks cannot be opened (the password is not used).
    wb::Workbook *open(const QString &path, const QString &password = QString());
    // Opens an XML Spreadsheet 2003 workbook as the active one; any other file gives null.
    wb::Workbook *openXml(const QString &path);
    // Takes an already opened workbook (one built in memory, say) as the active one.
    wb::Workbook *open(std::unique_ptr<wb::Workbook> workbook);
    QVector<wb::Workbook *> workbooks() const;
    // Closes every workbook without saving.
    void closeWorkbooks();

    int sheetCount();
    QStringList sheetNames();
    int activeSheetIndex(); // counted from 1
    // The active sheet's name (it is already active).
    QString activateSheet();
    // Makes sheet (from 1) the active tab and the only selected one, saved with the workbook;
    // returns its name, or empty text when refused (no such sheet, a hidden one).
    QString activateSheet(int sheet);
    // Deletes sheet (from 1) with everything that belongs only to it; formulas and names that
    // read it become #REF!. False, with the reason in lastError(), when refused (the last
    // visible sheet, a format or a reference that cannot be carried through): nothing changed.
    bool deleteSheet(int sheet);
    wb::SheetKind activeSheetKind();

    // Merges the range of the active sheet into one: the top-left value stays, the other cells
    // are cleared. False, with the reason in lastError(), when refused (a merged range, table
    // or array formula it only partly covers, a protected sheet): nothing changed.
    bool mergeCells(const QString &ref);
    // Unmerges every merged range of the active sheet that meets the range; values stay.
    bool unmergeCells(const QString &ref);
    // The merged ranges of the active sheet.
    QVector<wb::CellRange> mergedRanges();

    // Inserting entire rows above ref's first row (as many as ref has rows), entire columns
    // left of its first column, or blank cells the size of ref: shift -4121 moves the cells
    // below down, -4161 the cells to the right right; any other value decides by ref's shape
    // (wider than tall: down, else right). shift does not matter for rows and columns. False,
    // with the reason in lastError(), when refused: nothing changed.
    bool insertRows(const QString &ref, int shift = 0);
    bool insertColumns(const QString &ref, int shift = 0);
    bool insertCells(const QString &ref, int shift = 0);
    static constexpr int kShiftDown = -4121, kShiftToRight = -4161;

    int usedRowCount();
    int usedColumnCount();

    QString cellValue(const QString &ref);
    bool setCellValue(const QString &ref, const QString &text);
    QString sheetCellValue(int sheet, const QString &ref); // sheet counted from 1
    bool setSheetCellValue(int sheet, const QString &ref, const QString &text);
    QString cellFormula(const QString &ref);
    bool setCellFormula(const QString &ref, const QString &formula);

    // The used range of the active sheet (empty for a sheet without cells).
    wb::CellRange usedRange();
    // Visits the cells of the active sheet inside area whose value is not empty, row by row:
    // the same texts as cellValue, without one call per cell. The visitor must not write.
    // False when the sheet could not be read to the end.
    bool forEachCellValue(const wb::CellRange &area,
                          const std::function<void(int row, int column, const QString &text)> &visit);
    // cellValue and setCellValue on the cell at row, column (from 1); no value when the
    // cell could not be read.
    std::optional<QString> cellValue(int row, int column);
    bool setCellValue(int row, int column, const QString &text);

    // The same cell operations on any sheet: sheet counted from 1, 0 for the active sheet.
    wb::SheetKind sheetKind(int sheet);
    // The sheet of that name (from 1; an exact match first, else one that differs in case
    // only, as sheet names are unique regardless of case), 0 when there is none.
    int findSheet(const QString &name);
    wb::CellRange sheetUsedRange(int sheet);
    bool forEachSheetCellValue(int sheet, const wb::CellRange &area,
                               const std::function<void(int row, int column, const QString &text)> &visit);
    std::optional<QString> sheetCellValue(int sheet, int row, int column);
    bool setSheetCellValue(int sheet, int row, int column, const QString &text);
    // The cell's text with its formatting runs; no value when it could not be read.
    std::optional<wb::RichText> sheetCellRichText(int sheet, int row, int column);
    bool setSheetCellRichText(int sheet, int row, int column, const wb::RichText &text);
    // Whether the cell's value comes from a formula; no value when it could not be read.
    std::optional<bool> sheetCellHasFormula(int sheet, int row, int column);

    // Selects a range of the active sheet and returns it; an empty range when refused.
    wb::CellRange selectRange(const QString &ref);
    wb::CellRange selection() const { return m_selection; }

    bool save();
    bool saveAs(const QString &path);
    // Closes every workbook without saving; the driver stays usable.
    void quit();

    void setCaption(const QString &text) { m_caption = text; }
    QString caption() const { return m_caption; }
    QString applicationPath() const;
    QString userName() const;
    QString operatingSystem() const;

    static QString columnName(int column);

    // Why the last failed operation failed: a sentence naming the file and the reason.
    QString lastError() const { return m_lastError; }
    // Whether that failure concerned one reference or cell only (a bad reference, a locked
    // cell, part of an array) rather than the workbook itself (damaged, unreadable).
    bool lastFailureWasRefusal() const { return m_lastFailureWasRefusal; }

private:
    struct CellTarget;
    wb::Workbook *activeWorkbook();
    bool locate(int sheet, const QString &ref, CellTarget &target);
    // The workbook sheet (from 0) for a sheet counted from 1 or 0 (active); -1 when refused.
    int sheetAt(wb::Workbook &workbook, int sheet);
    bool changeMerges(const QString &ref, bool merge);
    wb::Workbook *openWith(const QString &path, std::unique_ptr<wb::Workbook> (*opener)(const QString &));
    bool writeRange(int sheet, const QString &ref, const QString &text, bool formula);
    bool write(int sheet, int row, int column, const QString &text, bool formula);
    bool fail(const QString &message, bool refusal = false);
    bool refuse(const QString &message) { return fail(message, true); }
    // Runs work; an engine error becomes lastError() and the fallback result.
    template<typename T, typename Work>
    T guarded(T fallback, Work &&work)
    {
        try {
            return work();
        } catch (const wb::WriteRefused &e) {
            refuse(e.message());
            return fallback;
        } catch (const wb::Error &e) {
            fail(e.message());
            return fallback;
        }
    }

    std::vector<std::unique_ptr<wb::Workbook>> m_workbooks;
    bool m_visible = false; // an automation instance starts hidden
    QString m_caption;
    wb::CellRange m_selection{1, 1, 0, 0};
    QString m_lastError;
    bool m_lastFailureWasRefusal = false;
};
