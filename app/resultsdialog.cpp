/*
 * Shows the outcome of a run as a read-only table of path and status, with totals beneath it. The
 * constructor builds everything in one pass over the list it is given: rows are filled while the
 * totals are added up, then the footer is laid out. Status wording and CSV export come from
 * RunResults with dryRun false, so the texts speak of changes made, not planned.
 */
#include "resultsdialog.h"

#include "runresults.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

ResultsDialog::ResultsDialog(const QVector<changereport::Workbook> &workbooks, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ResultsDialog"));
    setWindowTitle(tr("运行结果"));
    resize(900, 420);

    int changed = 0, cells = 0, failed = 0;
    m_table = new QTableWidget(workbooks.size(), 2, this);
    m_table->setObjectName(QStringLiteral("tableWidget_results"));
    m_table->setHorizontalHeaderLabels({tr("工作簿"), tr("状态")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < workbooks.size(); ++i) {
        const RepOutcome &outcome = workbooks.at(i).outcome;
        // The comparisons count as 0 or 1. A Partial workbook still counts as changed, while a
        // Failed one adds to neither changed nor cells: Done with 3, Partial with 2 and Failed
        // give changed 2, cells 5, failed 1.
        changed += outcome.status != RepOutcome::Status::Failed && outcome.cellsChanged > 0;
        cells += outcome.status != RepOutcome::Status::Failed ? outcome.cellsChanged : 0;
        failed += outcome.status == RepOutcome::Status::Failed;
        m_table->setItem(i, 0, new QTableWidgetItem(QDir::toNativeSeparators(workbooks.at(i).path)));
        auto *status = new QTableWidgetItem(RunResults::statusText(outcome, false));
        // Long texts are elided in the cell and do not wrap, so the tooltip carries the full
        // status.
        status->setToolTip(status->text());
        if (outcome.status == RepOutcome::Status::Failed || outcome.status == RepOutcome::Status::Partial)
            status->setForeground(QColor(0xb0, 0x20, 0x20));
        m_table->setItem(i, 1, status);
    }
    m_table->setTextElideMode(Qt::ElideMiddle);
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->resizeSection(0, 360);

    auto *summary = new QLabel(tr("%1个Excel文件: %2个有改动, 共替换%3处; %4个失败").arg(workbooks.size()).arg(changed).arg(cells).arg(failed), this);
    auto *exportButton = new QPushButton(tr("导出"), this);
    exportButton->setObjectName(QStringLiteral("pushButton_export"));
    auto *close = new QPushButton(tr("关闭"), this);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(summary, 1);
    bottom->addWidget(exportButton);
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addLayout(bottom);

    // The list is captured by value because the click comes after the constructor, and possibly
    // its argument, is gone.
    connect(exportButton, &QPushButton::clicked, this, [this, workbooks] { RunResults::exportCsv(this, workbooks, false); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}
