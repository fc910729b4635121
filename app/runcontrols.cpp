// The controls a run has beyond the form's bottom row: 预览 (a dry run listing every change),
// 运行结果 (each workbook's outcome of the last run) and undo of the last run. They sit in a row
// of their own under the bottom row, so that no widget of the form changes its place in the grid.
#include "previewdialog.h"
#include "rep.h"
#include "resultsdialog.h"
#include "widget.h"
#include "ui_widgetform.h"

#include <QHBoxLayout>
#include <QPushButton>

void Widget::addRunControls()
{
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout_run"));
    row->setSpacing(3);
    row->addStretch(1);

    pushButton_preview = new QPushButton(tr("预览"), this);
    pushButton_preview->setObjectName(QStringLiteral("pushButton_preview"));
    pushButton_preview->setToolTip(tr("列出替换将改动的每个单元格, 不写入任何文件"));
    connect(pushButton_preview, &QPushButton::clicked, this, &Widget::previewRun);
    row->addWidget(pushButton_preview);

    pushButton_results = new QPushButton(tr("运行结果"), this);
    pushButton_results->setObjectName(QStringLiteral("pushButton_results"));
    pushButton_results->setToolTip(tr("上次替换中每个Excel文件的结果, 可导出全部改动"));
    pushButton_results->setEnabled(false); // until a run has finished
    connect(pushButton_results, &QPushButton::clicked, this, &Widget::showRunResults);
    row->addWidget(pushButton_results);

    pushButton_undo = new QPushButton(tr("撤销上次替换"), this);
    pushButton_undo->setObjectName(QStringLiteral("pushButton_undo"));
    pushButton_undo->setToolTip(tr("把上次替换保存过的Excel文件还原成替换前的样子(替换后又被改动过的文件不动)"));
    connect(pushButton_undo, &QPushButton::clicked, this, &Widget::undoLastRun);
    row->addWidget(pushButton_undo);

    // Below whatever the form's grid holds, across its whole width.
    ui->gridLayout->addLayout(row, ui->gridLayout->rowCount(), 0, 1, ui->gridLayout->columnCount());
}

void Widget::setRunControlsEnabled(bool enabled)
{
    pushButton_undo->setEnabled(enabled && !undoThread);
    pushButton_preview->setEnabled(enabled && !undoThread);
    pushButton_results->setEnabled(enabled && !undoThread && !runResults.isEmpty());
}

void Widget::previewRun()
{
    QStringList paths;
    QVector<QVector<ReplacePair>> pairs;
    QVector<ReplacePair> finds;
    if (!takeJobs(&paths, &pairs, &finds))
        return;
    const bool byContent = ui->radioButton_key->isChecked();
    const ReplaceOptions options = replaceOptions();
    PreviewDialog dialog(paths, [&](int job) {
        auto *rep = new Rep(paths.at(job), pairs.at(job), byContent, nullptr);
        rep->setOptions(options);
        return rep;
    }, this);
    // Modal: the lists and pairs stay as previewed until 执行替换 starts the run with them.
    if (dialog.exec() != QDialog::Accepted)
        return;
    doneCount = 0;
    setWidgetEnabled(false);
    ui->pushButton_replace->setText(tr("替换中..."));
    startRun(paths, pairs, finds);
}

void Widget::showRunResults()
{
    ResultsDialog dialog(runResults, this);
    dialog.exec();
}
