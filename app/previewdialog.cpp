/*
 * Runs one dry-run worker per workbook and shows what they would change once the last of them has
 * ended. The constructor builds the widgets, registers the workers and starts them; a worker's
 * done signal leads to onRepDone, which stores its outcome, and the last one leads to finish,
 * which fills both tables and unlocks the controls. m_running holds the workers not yet collected:
 * the dialog owns them, and an empty set means the results are complete. Closing early leaves the
 * rest to the destructor.
 */
#include "previewdialog.h"

#include "changelog.h"
#include "changesmodel.h"
#include "rep.h"
#include "runresults.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

PreviewDialog::PreviewDialog(const QStringList &workbooks, const std::function<Rep *(int job)> &makeRep, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PreviewDialog"));
    setWindowTitle(tr("预览"));
    resize(1200, 640);

    m_status = new QLabel(this);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, workbooks.size());
    m_cancel = new QPushButton(tr("取消"), this);
    m_cancel->setObjectName(QStringLiteral("pushButton_cancel"));
    auto *top = new QHBoxLayout;
    top->addWidget(m_status, 1);
    top->addWidget(m_progress, 1);
    top->addWidget(m_cancel);

    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("lineEdit_filter"));
    m_filter->setPlaceholderText(tr("筛选: 输入工作簿、工作表、单元格或内容中的文字"));
    m_filter->setClearButtonEnabled(true);

    m_counts = new QTableWidget(0, 2, this);
    m_counts->setObjectName(QStringLiteral("tableWidget_counts"));
    m_counts->setHorizontalHeaderLabels({tr("工作簿"), tr("改动")});
    m_counts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_counts->setTextElideMode(Qt::ElideMiddle); // a long path still shows its file name
    m_counts->setWordWrap(false);
    m_counts->horizontalHeader()->resizeSection(0, 200);
    m_counts->horizontalHeader()->setStretchLastSection(true);
    m_counts->verticalHeader()->hide();

    m_model = new ChangesModel(this);
    m_filtered = new QSortFilterProxyModel(this);
    m_filtered->setSourceModel(m_model);
    // -1 matches the filter text against every column, so a row stays when any of its cells
    // contains it.
    m_filtered->setFilterKeyColumn(-1);
    m_filtered->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableView_changes"));
    m_table->setModel(m_filtered);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideMiddle);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed); // no measuring of 100,000 rows
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Status is not listed: as the last column it takes the width that is left.
    for (const auto &width : {std::pair<int, int>{ChangesModel::Workbook, 200}, {ChangesModel::Sheet, 90},
                              {ChangesModel::Cell, 70}, {ChangesModel::Before, 170}, {ChangesModel::After, 170}})
        m_table->horizontalHeader()->resizeSection(width.first, width.second);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_counts);
    splitter->addWidget(m_table);
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({300, 900});

    m_export = new QPushButton(tr("导出"), this);
    m_export->setObjectName(QStringLiteral("pushButton_export"));
    m_run = new QPushButton(tr("执行替换"), this);
    m_run->setObjectName(QStringLiteral("pushButton_run"));
    auto *close = new QPushButton(tr("关闭"), this);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_export);
    bottom->addWidget(m_run);
    bottom->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_filter);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);

    // Filtering a large table on every key press would make typing stutter.
    m_filterDelay = new QTimer(this);
    m_filterDelay->setSingleShot(true);
    m_filterDelay->setInterval(250);
    // Each change of the text restarts the 250 ms, so the filter runs once typing pauses.
    connect(m_filter, &QLineEdit::textChanged, m_filterDelay, qOverload<>(&QTimer::start));
    connect(m_filterDelay, &QTimer::timeout, this, [this] {
        m_filtered->setFilterFixedString(m_filter->text());
        m_status->setText(tr("共%1处改动, 显示%2处").arg(m_model->rowCount()).arg(m_filtered->rowCount()));
    });
    connect(m_cancel, &QPushButton::clicked, this, &PreviewDialog::cancel);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The model's workbooks are passed, not the filtered rows, so an active filter does not narrow
    // the export.
    connect(m_export, &QPushButton::clicked, this, [this] { RunResults::exportCsv(this, m_model->workbooks(), true); });
    connect(m_run, &QPushButton::clicked, this, &QDialog::accept);

    // These three work on the complete results and stay locked until finish.
    m_export->setEnabled(false);
    m_run->setEnabled(false);
    m_filter->setEnabled(false);
    m_status->setText(tr("预览中..."));

    // One slot per job, so the results keep the order of the workbooks however the workers finish.
    m_results.resize(workbooks.size());
    for (int i = 0; i < workbooks.size(); ++i) {
        m_results[i].path = workbooks.at(i);
        // Every worker is registered and connected before the first one starts, so m_running
        // cannot run empty while some are still to be added, and no done signal is missed.
        Rep *rep = makeRep(i);
        rep->setDryRun(true);
        rep->setCollectChanges(true);
        m_jobOf.insert(rep, i);
        m_running.insert(rep);
        connect(rep, &Rep::done, this, &PreviewDialog::onRepDone);
    }
    for (Rep *rep : qAsConst(m_running))
        rep->start();
    // Without workers no done signal would ever call finish.
    if (workbooks.isEmpty())
        finish();
}

PreviewDialog::~PreviewDialog()
{
    // A dry run writes nothing; the workers still must end before their objects go.
    for (Rep *rep : qAsConst(m_running))
        rep->cancel();
    // A second loop, so that all workers have been told to stop before the first wait; they wind
    // down side by side instead of one after another.
    for (Rep *rep : qAsConst(m_running)) {
        rep->wait();
        delete rep;
    }
}

// Collects a finished worker: waiting first lets it end before its outcome is read and the object
// deleted. Removing it from m_running keeps the destructor from touching it again.
void PreviewDialog::onRepDone(Rep *rep)
{
    rep->wait();
    m_results[m_jobOf.value(rep)].outcome = rep->outcome();
    m_running.remove(rep);
    delete rep;
    m_progress->setValue(++m_done);
    if (m_running.isEmpty())
        finish();
}

// Only asks the workers to stop and closes the dialog; the destructor waits for those still
// running.
void PreviewDialog::cancel()
{
    for (Rep *rep : qAsConst(m_running))
        rep->cancel();
    reject();
}

void PreviewDialog::finish()
{
    // Filled first, since the totals below come from the model's row count.
    m_model->setWorkbooks(m_results, true);
    m_counts->setRowCount(m_results.size());
    int failed = 0;
    for (int i = 0; i < m_results.size(); ++i) {
        const changereport::Workbook &w = m_results.at(i);
        // The comparison adds 1 for a failed workbook and 0 otherwise; a failed one still gets its
        // row in the counts table.
        failed += w.outcome.status == RepOutcome::Status::Failed;
        m_counts->setItem(i, 0, new QTableWidgetItem(QDir::toNativeSeparators(w.path)));
        m_counts->setItem(i, 1, new QTableWidgetItem(RunResults::statusText(w.outcome, true)));
        m_counts->item(i, 1)->setToolTip(m_counts->item(i, 1)->text());
    }
    m_progress->hide();
    m_cancel->hide();
    m_status->setText(failed == 0 ? tr("共%1处改动").arg(m_model->rowCount())
                                  : tr("共%1处改动, %2个Excel文件无法打开或读取").arg(m_model->rowCount()).arg(failed));
    m_filter->setEnabled(true);
    m_export->setEnabled(true);
    m_run->setEnabled(true);
}
