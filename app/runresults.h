#pragma once

#include "changereport.h"

#include <QCoreApplication>
#include <QVector>

class QWidget;

// Texts and the CSV export shared by the preview and the results of a run.
class RunResults
{
    Q_DECLARE_TR_FUNCTIONS(RunResults)

public:
    // One workbook's status in a word or two and its figures: "替换了12处", "无匹配", "失败: ...".
    static QString statusText(const RepOutcome &outcome, bool dryRun);
    // Asks where to save, then writes the report as the command line's --report does; a
    // warning box says why when it cannot be written. False when nothing was written.
    static bool exportCsv(QWidget *parent, const QVector<changereport::Workbook> &workbooks, bool dryRun);
};
