// The start of a run, the workers' reports, the match-mode pair and clear-all.
#include "backupfolder.h"
#include "rep.h"
#include "runbackups.h"
#include "tablecells.h"
#include "widget.h"
#include "ui_widgetform.h"

#include <QMessageBox>

namespace {

// One pair per row above the entry row: the find text in column 0, the replacement in
// `column`; a cell never typed into reads as empty, and empty rows are pairs too.
QVector<ReplacePair> tablePairs(const QTableWidget *table, int column)
{
    QVector<ReplacePair> pairs;
    for (int r = 0; r < table->rowCount() - 1; ++r)
        pairs << ReplacePair(cellText(table, r, 0), cellText(table, r, column));
    return pairs;
}

} // namespace

// Locks the controls before the checks. From here either refuseStart unlocks them at once, or
// startRun leaves that to the last worker's report in onRepDone.
void Widget::on_pushButton_replace_clicked()
{
    doneCount = 0;
    setWidgetEnabled(false);
    ui->pushButton_replace->setText(tr("替换中..."));

    QStringList paths;
    QVector<QVector<ReplacePair>> pairs;
    QVector<ReplacePair> finds;
    if (!takeJobs(&paths, &pairs, &finds)) {
        refuseStart();
        return;
    }
    startRun(paths, pairs, finds);
}

// paths and pairs run in parallel by index. The list must not be empty: the controls are unlocked
// by a worker's report, so a run without workers would leave them locked. takeJobs refuses empty
// lists. beginRun has to come first, since it clears runNotes and sets the options and backup
// folder that startWorker hands on.
void Widget::startRun(const QStringList &paths, const QVector<QVector<ReplacePair>> &pairs,
                      const QVector<ReplacePair> &finds)
{
    beginRun(paths.size());
    noteIgnoredPairs(finds);
    for (int i = 0; i < paths.size(); ++i)
        startWorker(paths.at(i), pairs.at(i));
}

// The outputs are complete only when this returns true; a refusal by checkFindTexts leaves finds
// already filled. On the first tab all workbooks share one list of pairs, on the other tab each
// workbook has its own.
bool Widget::takeJobs(QStringList *paths, QVector<QVector<ReplacePair>> *pairs, QVector<ReplacePair> *finds)
{
    if (ui->tabWidget_1->currentIndex() == 0) {
        if (pathList1.isEmpty()) {
            warn(tr("警告"), tr("Excel文件列表为空,请添加Excel文件到列表!"));
            return false;
        }
        if (!switchToTableView()) {
            warn(tr("警告!"), tr("关键字与预替换内容数量不相同,请检查!"));
            return false;
        }
        // The last row is the entry row, so a single row means that there are no pairs.
        if (ui->tableWidget_key->rowCount() <= 1) {
            warn(tr("警告!"), tr("无替换内容，请填写!"));
            return false;
        }
        *finds = tablePairs(ui->tableWidget_key, 1);
        if (!checkFindTexts(*finds))
            return false;
        *paths = pathList1;
        *pairs = QVector<QVector<ReplacePair>>(pathList1.size(), *finds);
        return true;
    }
    if (pathList2.isEmpty()) {
        warn(tr("警告"), tr("excel文件列表为空,请添加excel文件到列表!"));
        return false;
    }
    *finds = tablePairs(ui->tableWidget_list2, 0); // the find texts alone
    if (!checkFindTexts(*finds))
        return false;
    *paths = pathList2;
    pairs->clear();
    // Column 0 holds the find texts and workbook j has its replacements in column j + 1, so the
    // third workbook (j = 2) reads column 3.
    for (int j = 0; j < pathList2.size(); ++j)
        *pairs << tablePairs(ui->tableWidget_list2, j + 1);
    return true;
}

void Widget::refuseStart()
{
    ui->pushButton_replace->setText(tr("开始替换(CTRL+SHIFT+H)"));
    setWidgetEnabled(true);
}

void Widget::beginRun(int workers)
{
    jobCount = workers;
    runFailures.clear();
    // Taken once, so that all workers of the run get the same options.
    runOptions = replaceOptions();
    runNotes.clear();
    skippedFormulas = 0;
    runResults.clear();
    runJobOf.clear();
    // Every run keeps the originals of the workbooks it saves, so that it can be undone.
    runBackup = std::make_shared<BackupFolder>(runbackups::newRunFolder());
    // Kept apart from runBackup, which is released when the run ends, because undo still needs the
    // path afterwards.
    lastRunBackups = runBackup->directory();
    setRunControlsEnabled(false);
}

void Widget::startWorker(const QString &path, const QVector<ReplacePair> &pairs)
{
    Rep *rep = new Rep(path, pairs, ui->radioButton_key->isChecked(), nullptr);
    rep->setOptions(runOptions);
    rep->setBackupFolder(runBackup);
    rep->setCollectChanges(true); // for 运行结果 and its export
    // The size before the append is the index the new entry gets. This and the connection come
    // before start(), so that a report finds its entry in place.
    runJobOf.insert(rep, runResults.size());
    runResults.append({path, RepOutcome{}});
    connect(rep, &Rep::done, this, &Widget::onRepDone);
    runningWorkers.insert(rep);
    rep->start();
}

void Widget::onRepDone(Rep *rep)
{
    // The worker must have finished before its outcome is read and it is deleted below.
    rep->wait();
    runFailures.add(rep->workbookPath(), rep->outcome());
    skippedFormulas += rep->outcome().skippedFormulas;
    // Workers may finish in any order; the stored index puts the outcome in its list position.
    // take() also drops the pointer from the hash before the worker is deleted.
    runResults[runJobOf.take(rep)].outcome = rep->outcome();
    runningWorkers.remove(rep);
    delete rep;
    ++doneCount;
    if (doneCount >= jobCount) {
        ui->pushButton_replace->setText(tr("开始替换(CTRL+SHIFT+H)【替换完成!】"));
        // Must follow setText, which clears the button's shortcut; enabling sets it again.
        setWidgetEnabled(true);
        runBackup.reset();
        // Pruning after the run lets its own folder, if one was created, count among those kept.
        runbackups::prune();
        setRunControlsEnabled(true);
        showRunFailures();
        showRunNotes();
    } else {
        ui->pushButton_replace->setText(tr("替换中...【%1/%2】").arg(doneCount).arg(jobCount));
    }
}

void Widget::showRunFailures()
{
    if (runFailures.isEmpty())
        return;
    QMessageBox box(QMessageBox::Warning, tr("警告"), runFailures.summary(), QMessageBox::Ok, this);
    // A single entry is already in the summary in full, so details would only repeat it.
    if (runFailures.count() > 1)
        box.setDetailedText(runFailures.details());
    box.exec();
    runFailures.clear();
}

// Closing the window in the middle of a run must not cut a save short: the workers finish
// their workbooks before the window (and with it the process) goes.
void Widget::waitForWorkers()
{
    for (Rep *rep : qAsConst(runningWorkers)) {
        rep->wait();
        delete rep;
    }
    runningWorkers.clear();
    if (undoThread)
        undoThread->wait();
}

void Widget::setWidgetEnabled(bool enabled)
{
    // Changing a button's text drops its shortcut, so it is restored here. Callers set the final
    // text first and enable afterwards.
    if (enabled)
        ui->pushButton_replace->setShortcut(QKeySequence(QStringLiteral("CTRL+SHIFT+H")));
    ui->radioButton_position->setEnabled(enabled);
    ui->radioButton_key->setEnabled(enabled);
    ui->pushButton_replace->setEnabled(enabled);
    ui->pushButton_ClearAll->setEnabled(enabled);
    updateOptionControls(enabled);
}

void Widget::on_radioButton_key_toggled(bool checked)
{
    ui->radioButton_position->setChecked(!checked);
    // Passes on the present enabled state, so that a toggle does not unlock the options while the
    // controls are locked.
    updateOptionControls(ui->radioButton_key->isEnabled());
}

void Widget::on_pushButton_ClearAll_clicked()
{
    on_pushButton_list1_Clear_clicked();
    on_pushButton_key_Clear_clicked();
    on_pushButton_list2_Clear_clicked();
}
