#pragma once

#include "error.h"
#include "platform/atomic_file.h"
#include "richtext.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace wb {

// Rows and columns count from 1, as in A1 references. An empty range (a chart sheet) has
// bottom < top.
struct CellRange
{
    int top = 1;
    int left = 1;
    int bottom = 1;
    int right = 1;

    bool isEmpty() const { return bottom < top || right < left; }
    int rowCount() const { return isEmpty() ? 0 : bottom - top + 1; }
    int columnCount() const { return isEmpty() ? 0 : right - left + 1; }
    bool contains(int row, int column) const
    {
        return row >= top && row <= bottom && column >= left && column <= right;
    }
};

// "A1" or "A1:C3".
QString rangeText(const CellRange &range);

// Where insertCells moves the cells in the way: down within the range's columns, or right
// within its rows.
enum class InsertShift { Down, Right };

enum class SheetKind { Worksheet, Chartsheet, Other };
enum class SheetState { Visible, Hidden, VeryHidden };

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;

// One workbook file, whatever its format. Sheets count from 0 in workbook order.
// Every operation may throw wb::Error; setCellText/setCellFormula throw wb::WriteRefused for a
// write the workbook forbids.
class Workbook
{
public:
    // Chooses the format by the file's first bytes, never by its extension.
    static std::unique_ptr<Workbook> open(const QString &path);
    // Opens an XML Spreadsheet 2003 workbook; any other file is refused (wb::Error).
    static std::unique_ptr<Workbook> openXmlSpreadsheet(const QString &path);
    // Whether the file at path starts as an XML Spreadsheet 2003 workbook (its root element).
    static bool isXmlSpreadsheetFile(const QString &path);

    virtual ~Workbook() = default;
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    const QString &path() const { return m_path; }

    virtual int sheetCount() const = 0;
    virtual QString sheetName(int sheet) const = 0;
    virtual SheetKind sheetKind(int sheet) const = 0;
    // Whether the sheet tab is shown; hidden sheets still count and can be active.
    virtual SheetState sheetState(int sheet) const { Q_UNUSED(sheet); return SheetState::Visible; }
    // The sheet that is active on opening (the active tab of the first workbook view).
    virtual int activeSheet() const = 0;

    // Bounding box of the stored cells (with a value or a style); an empty worksheet gives
    // A1 alone, a chart sheet an empty range.
    virtual CellRange usedRange(int sheet) = 0;

    // The text form of a cell's value ("" for an empty or absent cell).
    virtual QString cellText(int sheet, int row, int column) = 0;
    // Calls visit for every stored cell inside range whose text form is not empty, row by
    // row, left to right: the cheap way to scan a large sheet.
    virtual void forEachCell(int sheet, const CellRange &range,
                             const std::function<void(int row, int column, const QString &text)> &visit) = 0;
    // Writes a text as the cell's value: a number when the text is that number's own text
    // form (and the cell is not formatted as Text), otherwise a string; "" empties the cell.
    virtual void setCellText(int sheet, int row, int column, const QString &text) = 0;

    // "=..." for a formula cell, else the text form of the value.
    virtual QString cellFormula(int sheet, int row, int column) = 0;
    // A text starting with "=" becomes the cell's formula; any other text is written as by
    // setCellText.
    virtual void setCellFormula(int sheet, int row, int column, const QString &formula) = 0;

    // The cell's text with its formatting runs; plain (no runs) for anything but a string
    // stored with runs or phonetic text.
    virtual RichText cellRichText(int sheet, int row, int column)
    {
        return RichText{cellText(sheet, row, column), {}, {}};
    }
    // Writes a string with runs; a plain text is written as by setCellText. Formats that keep
    // no runs write the text alone.
    virtual void setCellRichText(int sheet, int row, int column, const RichText &text)
    {
        setCellText(sheet, row, column, text.text);
    }

    // Whether the cell's value comes from a formula.
    virtual bool hasFormula(int sheet, int row, int column)
    {
        return cellFormula(sheet, row, column).startsWith(QLatin1Char('='));
    }

    // Sheet and range operations a format may lack: each throws wb::Error ("not supported
    // for this format") unless the format has it, and either completes or changes nothing.

    // Makes a visible sheet the active tab and the only selected one, saved with the workbook;
    // a hidden sheet refuses (wb::WriteRefused).
    virtual void setActiveSheet(int sheet);
    // Deletes a sheet with everything that belongs only to it; formulas and names elsewhere
    // that read it become #REF!, and a neighbour becomes active when it was. The last visible
    // sheet refuses (wb::WriteRefused), and so does anything the format cannot carry through.
    virtual void deleteSheet(int sheet);

    // Merged ranges of a sheet, in the file's order (none for a chart sheet).
    virtual std::vector<CellRange> mergedRanges(int sheet) { Q_UNUSED(sheet); return {}; }
    // range becomes one merged range: the top-left cell keeps its value, the others lose
    // their values and formulas (formats stay). Merged ranges inside range are absorbed; a
    // merged range, table or multi-cell array formula that range only partly covers refuses
    // (wb::WriteRefused), as does a protected sheet. A single cell changes nothing.
    void mergeCells(int sheet, const CellRange &range);
    // Every merged range that meets range is unmerged; values stay where they are.
    void unmergeCells(int sheet, const CellRange &range);
    // Inserting rows (count above row), columns (count left of column) or blank cells the size
    // of range, moving everything that points at moved cells with them (cell_move.h has the
    // rules). What a format cannot carry through completely, or what would push a value off
    // the sheet or split a merged range, table or array formula, refuses (wb::WriteRefused)
    // and changes nothing.
    virtual void insertRows(int sheet, int row, int count);
    virtual void insertColumns(int sheet, int column, int count);
    virtual void insertCells(int sheet, const CellRange &range, InsertShift shift);

    virtual bool isModified() const = 0;
    // Saves in place, atomically; does nothing when nothing changed.
    virtual void save() = 0;
    // Writes the workbook, in its own format, to another path, which it belongs to from then
    // on: later saves go there, and the file it came from stays as it was.
    virtual void saveAs(const QString &path) = 0;

    // Called with the finished temporary file right before a save replaces this workbook's
    // file (e.g. to record a backup first); throwing wb::Error cancels the save.
    void setBeforeReplace(std::function<void(const QString &temporary)> hook) { m_beforeReplace = std::move(hook); }

protected:
    explicit Workbook(QString path) : m_path(std::move(path)) {}
    // What a merge needs of a format: whether the sheet can take one over range (throws
    // wb::WriteRefused naming what blocks it), and the sheet's new list of merged ranges.
    // The defaults refuse: the format keeps no merged ranges.
    virtual void checkMergeable(int sheet, const CellRange &range);
    virtual void setMergedRanges(int sheet, const std::vector<CellRange> &ranges);
    // After a saveAs: the workbook now lives in path.
    void rebind(const QString &path)
    {
        m_path = path;
        m_readIdentity = m_lastWritten; // the file saveAs just wrote
        m_readSha256.clear();
    }
    // Whether target names the workbook's own file (saveAs onto itself is a save).
    bool isOwnFile(const QString &target) const;
    // Writes target atomically with the checks a workbook's save must pass: not while another
    // program has target open, and over its own file only while that is still the version that
    // was read. The workbook then knows its file's new version.
    void writeFile(const QString &target, const std::function<void(QIODevice &)> &produce);

private:
    QString m_path;
    platform::FileIdentity m_readIdentity; // of the file as read (unknown for a new workbook)
    QByteArray m_readSha256;               // when the identity alone cannot tell versions apart
    platform::FileIdentity m_lastWritten;
    std::function<void(const QString &)> m_beforeReplace;
};

} // namespace wb
