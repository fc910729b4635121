/*
 * Turns one workbook's outcome into a status line and saves a whole list of outcomes to a CSV file
 * the user picks. Neither function keeps state, so dryRun must match the run that produced the
 * outcomes: it selects the status wording and is handed on to the report writer.
 */
#include "runresults.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

QString RunResults::statusText(const RepOutcome &outcome, bool dryRun)
{
    // A preview of a workbook that another program has open: what it found cannot be written.
    if (dryRun && !outcome.notWritable.isEmpty() && outcome.status != RepOutcome::Status::Failed)
        return tr("未能写入: %1").arg(outcome.notWritable);
    switch (outcome.status) {
    case RepOutcome::Status::Failed:
        return tr("失败: %1").arg(outcome.error);
    case RepOutcome::Status::Partial:
        // The first arg fills %1 and the second %2, so 12 changed and 3 refused cells read
        // "替换了12处, 2处" with 3 in place of that 2; translations must keep both markers.
        return (dryRun ? tr("部分未能写入: 将替换%1处, %2处不能写入") : tr("部分未能写入: 替换了%1处, %2处未能写入"))
            .arg(outcome.cellsChanged).arg(outcome.refusedWrites);
    case RepOutcome::Status::Done:
        if (outcome.cellsChanged == 0)
            return tr("无匹配");
        return (dryRun ? tr("将替换%1处") : tr("替换了%1处")).arg(outcome.cellsChanged);
    // Leaves the switch for the shared fallback text below.
    case RepOutcome::Status::Pending:
        break;
    }
    return tr("未完成");
}

bool RunResults::exportCsv(QWidget *parent, const QVector<changereport::Workbook> &workbooks, bool dryRun)
{
    const QString suggested = QDir::home().filePath(
        QStringLiteral("velmoexcel-%1.csv").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    QFileDialog dialog(parent, tr("导出"), suggested, tr("CSV文件 (*.csv)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    // Cancelling returns false without a message, so a caller cannot tell it from a failed write.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    // An empty string means the report was written.
    const QString error = changereport::write(dialog.selectedFiles().constFirst(), workbooks, dryRun);
    if (!error.isEmpty()) {
        QMessageBox::warning(parent, tr("警告"), tr("无法导出: %1").arg(error), QMessageBox::Ok);
        return false;
    }
    return true;
}
