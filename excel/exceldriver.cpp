/*
 * Runs workbook operations for callers that expect return values instead of exceptions. An
 * operation by reference first goes through locate(), which picks the workbook opened last, turns
 * the sheet number into an index from 0 and checks the reference; the engine call then runs inside
 * guarded(), which turns an engine error into lastError() and a fallback result. The driver owns
 * the workbooks, and the last element of m_workbooks is the active one. The selection is kept in
 * the driver alone and is not passed to the engine.
 */
#include "exceldriver.h"
#include "cellreference.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

// What locate() finds for a reference. The fields count only after locate() has returned true:
// range is filled in last, so after a refusal it still holds zeros.
struct ExcelDriver::CellTarget
{
    wb::Workbook *workbook = nullptr;
    int sheet = 0; // from 0
    RangeReference range;
};

namespace {

// Equal to the rows of one full column: A1:A1048576 still passes, while A1:B1048576 with 2097152
// cells is refused.
constexpr qint64 kMaxRangeCells = 1048576;
constexpr wb::CellRange kNoRange{1, 1, 0, 0};

QString displayName(const wb::Workbook &workbook)
{
    return QDir::toNativeSeparators(workbook.path());
}

} // namespace

ExcelDriver::ExcelDriver() = default;

// save() has to come first, because quit() empties the list and nothing would be left to write.
// Only the workbook opened last is saved; changes in the others are lost unless they were saved
// earlier.
ExcelDriver::~ExcelDriver()
{
    save();
    quit();
}

wb::Workbook *ExcelDriver::open(const QString &path, const QString &password)
{
    Q_UNUSED(password);
    return openWith(path, &wb::Workbook::open);
}

wb::Workbook *ExcelDriver::openXml(const QString &path)
{
    return openWith(path, &wb::Workbook::openXmlSpreadsheet);
}

// The shared path of both file openers, which differ only in the engine function passed in. fail()
// returns bool, so the comma expressions discard that and return a null pointer.
wb::Workbook *ExcelDriver::openWith(const QString &path, std::unique_ptr<wb::Workbook> (*opener)(const QString &))
{
    const QFileInfo info(path);
    if (!info.exists())
        return fail(QCoreApplication::translate("ExcelDriver", "%1: no such file.").arg(QDir::toNativeSeparators(path))), nullptr;
    if (info.isDir())
        return fail(QCoreApplication::translate("ExcelDriver", "%1: is a folder, not a workbook.").arg(QDir::toNativeSeparators(path))), nullptr;
    return guarded<wb::Workbook *>(nullptr, [&] {
        // The opener runs before the list grows, so if it throws, the earlier workbook stays
        // active. The error text is cleared only here: other operations that succeed leave an
        // older message standing, so lastError() alone does not tell whether the latest call
        // worked.
        m_workbooks.push_back(opener(path));
        m_lastError.clear();
        return m_workbooks.back().get();
    });
}

// The driver becomes the owner. The list holds pointers, so its growth does not move the
// workbooks, and the returned pointer stays good until closeWorkbooks(), quit() or the destructor.
wb::Workbook *ExcelDriver::open(std::unique_ptr<wb::Workbook> workbook)
{
    m_workbooks.push_back(std::move(workbook));
    return m_workbooks.back().get();
}

QVector<wb::Workbook *> ExcelDriver::workbooks() const
{
    QVector<wb::Workbook *> out;
    for (const auto &w : m_workbooks)
        out << w.get();
    return out;
}

// Every pointer handed out by open(), openXml() or workbooks() dangles after this.
void ExcelDriver::closeWorkbooks()
{
    m_workbooks.clear();
    m_selection = kNoRange;
}

void ExcelDriver::quit()
{
    closeWorkbooks();
}

// Besides returning null it records the failure, so callers can simply return their fallback. The
// failure does not count as a refusal, since it concerns no single cell.
wb::Workbook *ExcelDriver::activeWorkbook()
{
    if (m_workbooks.empty()) {
        fail(QCoreApplication::translate("ExcelDriver", "No workbook is open."));
        return nullptr;
    }
    return m_workbooks.back().get();
}

bool ExcelDriver::fail(const QString &message, bool refusal)
{
    m_lastError = message;
    m_lastFailureWasRefusal = refusal;
    return false;
}

int ExcelDriver::sheetCount()
{
    wb::Workbook *workbook = activeWorkbook();
    return workbook ? workbook->sheetCount() : 0;
}

QStringList ExcelDriver::sheetNames()
{
    QStringList names;
    wb::Workbook *workbook = activeWorkbook();
    for (int i = 0, n = workbook ? workbook->sheetCount() : 0; i < n; ++i)
        names << workbook->sheetName(i);
    return names;
}

int ExcelDriver::activeSheetIndex()
{
    wb::Workbook *workbook = activeWorkbook();
    return workbook ? workbook->activeSheet() + 1 : 0;
}

QString ExcelDriver::activateSheet()
{
    wb::Workbook *workbook = activeWorkbook();
    return workbook ? workbook->sheetName(workbook->activeSheet()) : QString();
}

QString ExcelDriver::activateSheet(int sheet)
{
    wb::Workbook *workbook = activeWorkbook();
    if (!workbook)
        return QString();
    if (sheet < 1 || sheet > workbook->sheetCount()) {
        refuse(QCoreApplication::translate("ExcelDriver", "%1: there is no sheet %2.").arg(displayName(*workbook)).arg(sheet));
        return QString();
    }
    return guarded(QString(), [&] {
        workbook->setActiveSheet(sheet - 1);
        m_selection = kNoRange; // a selection belongs to the sheet that was active
        return workbook->sheetName(sheet - 1);
    });
}

bool ExcelDriver::deleteSheet(int sheet)
{
    wb::Workbook *workbook = activeWorkbook();
    if (!workbook)
        return false;
    if (sheet < 1 || sheet > workbook->sheetCount())
        return refuse(QCoreApplication::translate("ExcelDriver", "%1: there is no sheet %2.").arg(displayName(*workbook)).arg(sheet));
    return guarded(false, [&] {
        // Read before the deletion, which can shift the indexes or make another sheet active.
        // Deleting a sheet other than the active one keeps the selection.
        const bool wasActive = workbook->activeSheet() == sheet - 1;
        workbook->deleteSheet(sheet - 1);
        if (wasActive)
            m_selection = kNoRange;
        return true;
    });
}

bool ExcelDriver::mergeCells(const QString &ref)
{
    return changeMerges(ref, true);
}

bool ExcelDriver::unmergeCells(const QString &ref)
{
    return changeMerges(ref, false);
}

bool ExcelDriver::changeMerges(const QString &ref, bool merge)
{
    CellTarget target;
    if (!locate(0, ref, target))
        return false;
    const wb::CellRange range{target.range.first.row, target.range.first.column, target.range.last.row, target.range.last.column};
    return guarded(false, [&] {
        if (merge)
            target.workbook->mergeCells(target.sheet, range);
        else
            target.workbook->unmergeCells(target.sheet, range);
        return true;
    });
}

bool ExcelDriver::insertRows(const QString &ref, int shift)
{
    Q_UNUSED(shift);
    CellTarget target;
    if (!locate(0, ref, target))
        return false;
    return guarded(false, [&] {
        // Only the rows of the reference count: B3:C5 inserts 5 - 3 + 1 = 3 rows at row 3.
        target.workbook->insertRows(target.sheet, target.range.first.row, target.range.last.row - target.range.first.row + 1);
        return true;
    });
}

bool ExcelDriver::insertColumns(const QString &ref, int shift)
{
    Q_UNUSED(shift);
    CellTarget target;
    if (!locate(0, ref, target))
        return false;
    return guarded(false, [&] {
        target.workbook->insertColumns(target.sheet, target.range.first.column,
                                       target.range.last.column - target.range.first.column + 1);
        return true;
    });
}

bool ExcelDriver::insertCells(const QString &ref, int shift)
{
    CellTarget target;
    if (!locate(0, ref, target))
        return false;
    const int rows = target.range.last.row - target.range.first.row + 1;
    const int columns = target.range.last.column - target.range.first.column + 1;
    // Without a known shift the shape decides: A1:C1 is wider than tall and shifts down, while a
    // single cell or a square such as B2:C3 is not and shifts right.
    const wb::InsertShift direction = shift == kShiftDown      ? wb::InsertShift::Down
                                    : shift == kShiftToRight   ? wb::InsertShift::Right
                                    : columns > rows           ? wb::InsertShift::Down
                                                               : wb::InsertShift::Right;
    return guarded(false, [&] {
        target.workbook->insertCells(target.sheet, wb::CellRange{target.range.first.row, target.range.first.column,
                                                                 target.range.last.row, target.range.last.column},
                                     direction);
        return true;
    });
}

QVector<wb::CellRange> ExcelDriver::mergedRanges()
{
    wb::Workbook *workbook = activeWorkbook();
    if (!workbook)
        return {};
    return guarded(QVector<wb::CellRange>(), [&] {
        const std::vector<wb::CellRange> ranges = workbook->mergedRanges(workbook->activeSheet());
        return QVector<wb::CellRange>(ranges.begin(), ranges.end());
    });
}

wb::SheetKind ExcelDriver::activeSheetKind()
{
    wb::Workbook *workbook = activeWorkbook();
    return workbook ? workbook->sheetKind(workbook->activeSheet()) : wb::SheetKind::Other;
}

// sheet: from 1, or 0 for the active sheet.
bool ExcelDriver::locate(int sheet, const QString &ref, CellTarget &target)
{
    // The checks run from the workbook to the sheet, the reference, the sheet's kind and the size,
    // and the first that fails gives the reason. All but a missing workbook are recorded as
    // refusals.
    target.workbook = activeWorkbook();
    if (!target.workbook)
        return false;
    const QString file = displayName(*target.workbook);
    if (sheet == 0) {
        target.sheet = target.workbook->activeSheet();
    } else if (sheet < 1 || sheet > target.workbook->sheetCount()) {
        return refuse(QCoreApplication::translate("ExcelDriver", "%1: there is no sheet %2.").arg(file, QString::number(sheet)));
    } else {
        target.sheet = sheet - 1;
    }
    const auto range = RangeReference::parse(ref);
    if (!range)
        return refuse(QCoreApplication::translate("ExcelDriver", "%1: \"%2\" is not a cell reference.").arg(file, ref));
    if (target.workbook->sheetKind(target.sheet) != wb::SheetKind::Worksheet)
        return refuse(QCoreApplication::translate("ExcelDriver", "%1: sheet \"%2\" has no cells.")
                        .arg(file, target.workbook->sheetName(target.sheet)));
    // A guard against a typo such as A1:XFD1048576 filling a sheet with seventeen billion cells.
    const qint64 cells = qint64(range->last.row - range->first.row + 1) * (range->last.column - range->first.column + 1);
    // The product is formed in 64 bits because the whole grid, 1048576 * 16384 = 17179869184
    // cells, does not fit an int.
    if (cells > kMaxRangeCells)
        return refuse(QCoreApplication::translate("ExcelDriver", "%1: range \"%2\" has more than %3 cells.")
                        .arg(file, ref, QString::number(kMaxRangeCells)));
    target.range = *range;
    return true;
}

QString ExcelDriver::cellValue(const QString &ref)
{
    return sheetCellValue(0, ref);
}

QString ExcelDriver::sheetCellValue(int sheet, const QString &ref)
{
    CellTarget target;
    // A multi-cell range has no single value: empty text, as a list converts to.
    if (!locate(sheet, ref, target) || !target.range.isSingleCell())
        return QString();
    return guarded(QString(), [&] {
        return target.workbook->cellText(target.sheet, target.range.first.row, target.range.first.column);
    });
}

bool ExcelDriver::setCellValue(const QString &ref, const QString &text)
{
    return setSheetCellValue(0, ref, text);
}

bool ExcelDriver::setSheetCellValue(int sheet, const QString &ref, const QString &text)
{
    return writeRange(sheet, ref, text, false);
}

// Cells are written one at a time, row by row, and nothing is rolled back: if A1:B2 fails at A2,
// then A1 and B1 keep the new text and B2 is not tried.
bool ExcelDriver::writeRange(int sheet, const QString &ref, const QString &text, bool formula)
{
    CellTarget target;
    if (!locate(sheet, ref, target))
        return false;
    // A range takes the text in every cell, as assigning one value to a range does.
    for (int r = target.range.first.row; r <= target.range.last.row; ++r)
        for (int c = target.range.first.column; c <= target.range.last.column; ++c)
            if (!write(target.sheet, r, c, text, formula))
                return false;
    return true;
}

// Row and column go to the engine without passing locate(), so neither the sheet's kind nor the
// bounds are checked here.
bool ExcelDriver::setCellValue(int row, int column, const QString &text)
{
    wb::Workbook *workbook = activeWorkbook();
    return workbook && write(workbook->activeSheet(), row, column, text, false);
}

// Takes the sheet as an index from 0. A workbook must be open, because back() on an empty list is
// undefined; the callers make sure of it through locate() or activeWorkbook().
bool ExcelDriver::write(int sheet, int row, int column, const QString &text, bool formula)
{
    wb::Workbook *workbook = m_workbooks.back().get();
    return guarded(false, [&] {
        if (formula)
            workbook->setCellFormula(sheet, row, column, text);
        else
            workbook->setCellText(sheet, row, column, text);
        return true;
    });
}

QString ExcelDriver::cellFormula(const QString &ref)
{
    CellTarget target;
    if (!locate(0, ref, target) || !target.range.isSingleCell())
        return QString();
    return guarded(QString(), [&] {
        return target.workbook->cellFormula(target.sheet, target.range.first.row, target.range.first.column);
    });
}

bool ExcelDriver::setCellFormula(const QString &ref, const QString &formula)
{
    return writeRange(0, ref, formula, true);
}

wb::CellRange ExcelDriver::usedRange()
{
    wb::Workbook *workbook = activeWorkbook();
    if (!workbook)
        return kNoRange;
    return guarded(kNoRange, [&] { return workbook->usedRange(workbook->activeSheet()); });
}

int ExcelDriver::usedRowCount()
{
    return usedRange().rowCount();
}

int ExcelDriver::usedColumnCount()
{
    return usedRange().columnCount();
}

bool ExcelDriver::forEachCellValue(const wb::CellRange &area,
                                   const std::function<void(int, int, const QString &)> &visit)
{
    wb::Workbook *workbook = activeWorkbook();
    if (!workbook)
        return false;
    // An empty area succeeds without a visit, though a workbook must still be open. When the
    // engine throws midway, the visitor may already have received some cells.
    return area.isEmpty() || guarded(false, [&] {
        workbook->forEachCell(workbook->activeSheet(), area, visit);
        return true;
    });
}

std::optional<QString> ExcelDriver::cellValue(int row, int column)
{
    wb::Workbook *workbook = activeWorkbook();
    if (!workbook)
        return std::nullopt;
    // The optional keeps a failed read apart from a cell whose text is empty. The type is spelled
    // out because T would otherwise be deduced as std::nullopt_t.
    return guarded<std::optional<QString>>(std::nullopt, [&] {
        return std::optional<QString>(workbook->cellText(workbook->activeSheet(), row, column));
    });
}

// A refused reference returns the empty range but leaves the earlier selection in place.
wb::CellRange ExcelDriver::selectRange(const QString &ref)
{
    CellTarget target;
    if (!locate(0, ref, target))
        return kNoRange;
    m_selection = wb::CellRange{target.range.first.row, target.range.first.column,
                                target.range.last.row, target.range.last.column};
    return m_selection;
}

bool ExcelDriver::save()
{
    // Tested here and not through activeWorkbook(), which would record an error; the destructor
    // also calls this on drivers that never opened anything.
    if (m_workbooks.empty())
        return true; // nothing open, nothing to save
    return guarded(false, [&] {
        m_workbooks.back()->save();
        return true;
    });
}

bool ExcelDriver::saveAs(const QString &path)
{
    wb::Workbook *workbook = activeWorkbook();
    if (!workbook)
        return false;
    return guarded(false, [&] {
        workbook->saveAs(path);
        return true;
    });
}

QString ExcelDriver::applicationPath() const
{
    // applicationDirPath() needs an application object, so without one the result is empty text.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

QString ExcelDriver::userName() const
{
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? qEnvironmentVariable("USERNAME") : user;
}

QString ExcelDriver::operatingSystem() const
{
    return QSysInfo::prettyProductName();
}

QString ExcelDriver::columnName(int column)
{
    return CellReference::columnName(column);
}
