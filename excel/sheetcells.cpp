// Cell operations of ExcelDriver on any sheet of the active workbook, not only the active one.
#include "exceldriver.h"

#include <QCoreApplication>
#include <QDir>

namespace {
// Last lies before first, so the range is empty.
constexpr wb::CellRange kNoRange{1, 1, 0, 0};
}

// The result is an index from 0, so 0 is a valid sheet and callers have to test for a negative
// value. A refusal has already set lastError(), so they need only return their fallback.
int ExcelDriver::sheetAt(wb::Workbook &workbook, int sheet)
{
    if (sheet == 0)
        return workbook.activeSheet();
    if (sheet < 1 || sheet > workbook.sheetCount()) {
        refuse(QCoreApplication::translate("ExcelDriver", "%1: there is no sheet %2.")
                   .arg(QDir::toNativeSeparators(workbook.path()))
                   .arg(sheet));
        return -1;
    }
    return sheet - 1;
}

wb::SheetKind ExcelDriver::sheetKind(int sheet)
{
    wb::Workbook *workbook = activeWorkbook();
    const int s = workbook ? sheetAt(*workbook, sheet) : -1;
    // A negative s also covers the missing workbook, so the pointer is used only when it is not
    // null. The functions below rely on the same step.
    return s < 0 ? wb::SheetKind::Other : workbook->sheetKind(s);
}

// Both a missing workbook and an unknown name give 0, but only the first writes lastError(). The
// exact pass runs over all sheets before the second one begins, so an earlier sheet that differs
// in case cannot win.
int ExcelDriver::findSheet(const QString &name)
{
    wb::Workbook *workbook = activeWorkbook();
    if (!workbook)
        return 0;
    const int n = workbook->sheetCount();
    for (int i = 0; i < n; ++i)
        if (workbook->sheetName(i) == name)
            return i + 1;
    for (int i = 0; i < n; ++i)
        if (workbook->sheetName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

wb::CellRange ExcelDriver::sheetUsedRange(int sheet)
{
    wb::Workbook *workbook = activeWorkbook();
    const int s = workbook ? sheetAt(*workbook, sheet) : -1;
    if (s < 0)
        return kNoRange;
    return guarded(kNoRange, [&] { return workbook->usedRange(s); });
}

bool ExcelDriver::forEachSheetCellValue(int sheet, const wb::CellRange &area,
                                        const std::function<void(int, int, const QString &)> &visit)
{
    wb::Workbook *workbook = activeWorkbook();
    const int s = workbook ? sheetAt(*workbook, sheet) : -1;
    if (s < 0)
        return false;
    // The sheet is checked before the area, so a bad sheet number fails even when there is nothing
    // to visit.
    return area.isEmpty() || guarded(false, [&] {
        workbook->forEachCell(s, area, visit);
        return true;
    });
}

std::optional<QString> ExcelDriver::sheetCellValue(int sheet, int row, int column)
{
    wb::Workbook *workbook = activeWorkbook();
    const int s = workbook ? sheetAt(*workbook, sheet) : -1;
    if (s < 0)
        return std::nullopt;
    return guarded<std::optional<QString>>(std::nullopt, [&] {
        return std::optional<QString>(workbook->cellText(s, row, column));
    });
}

bool ExcelDriver::setSheetCellValue(int sheet, int row, int column, const QString &text)
{
    wb::Workbook *workbook = activeWorkbook();
    const int s = workbook ? sheetAt(*workbook, sheet) : -1;
    // write() picks the last workbook in the list itself, which is the one s was computed for.
    return s >= 0 && write(s, row, column, text, false);
}

std::optional<bool> ExcelDriver::sheetCellHasFormula(int sheet, int row, int column)
{
    wb::Workbook *workbook = activeWorkbook();
    const int s = workbook ? sheetAt(*workbook, sheet) : -1;
    if (s < 0)
        return std::nullopt;
    // An optional holding false still converts to true, so callers have to look at the value and
    // not only at whether there is one.
    return guarded<std::optional<bool>>(std::nullopt, [&] {
        return std::optional<bool>(workbook->hasFormula(s, row, column));
    });
}

std::optional<wb::RichText> ExcelDriver::sheetCellRichText(int sheet, int row, int column)
{
    wb::Workbook *workbook = activeWorkbook();
    const int s = workbook ? sheetAt(*workbook, sheet) : -1;
    if (s < 0)
        return std::nullopt;
    return guarded<std::optional<wb::RichText>>(std::nullopt, [&] {
        return std::optional<wb::RichText>(workbook->cellRichText(s, row, column));
    });
}

bool ExcelDriver::setSheetCellRichText(int sheet, int row, int column, const wb::RichText &text)
{
    wb::Workbook *workbook = activeWorkbook();
    const int s = workbook ? sheetAt(*workbook, sheet) : -1;
    // Calls the engine directly, because write() handles plain text and formulas only.
    return s >= 0 && guarded(false, [&] {
        workbook->setCellRichText(s, row, column, text);
        return true;
    });
}
