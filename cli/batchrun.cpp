/*
 * Runs one worker per workbook and turns the workers' outcomes into printed lines, an optional
 * report and an exit status. exec() drops duplicate paths, creates and starts the workers, then
 * sits in the event loop; onRepDone() handles a finished worker and quits the loop after the last.
 * Both use the job count, the report rows and the worker-to-row map, so a worker's entries are
 * filled in before it starts. While the progress bar exists, output goes through the two print
 * helpers, which clear the bar first.
 */
#include "batchrun.h"

#include "backupfolder.h"
#include "platform/os.h"
#include "rep.h"
#include "workgate.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <cstdio>

BatchRun::BatchRun(const CommandLine &commandLine, QVector<ReplacePair> pairs, QObject *parent)
    : QObject(parent), m_commandLine(commandLine), m_pairs(std::move(pairs)) {}

void BatchRun::printError(const QString &line)
{
    m_progress->clear();
    wb::platform::writeText(stderr, line + u'\n');
    std::fflush(stderr);
}

void BatchRun::printResult(const QString &line)
{
    m_progress->clear();
    wb::platform::writeText(stdout, line + u'\n');
    std::fflush(stdout);
}

int BatchRun::exec()
{
    WorkGate::instance().setCapacity(m_commandLine.jobs);

    // The same file twice would only repeat the work: process it once.
    QStringList workbooks;
    QSet<QString> seen;
    for (const QString &path : qAsConst(m_commandLine.workbooks)) {
        const QString key = wb::platform::fileKey(path);
        if (seen.contains(key)) {
            // Written straight to stderr, since printError uses the progress bar and that is not
            // created yet.
            wb::platform::writeText(stderr, tr("%1: listed more than once; processed once")
                                                .arg(QDir::toNativeSeparators(path)) + u'\n');
            continue;
        }
        seen.insert(key);
        workbooks << path;
    }

    m_jobCount = workbooks.size();
    m_progress = std::make_unique<ProgressBar>(stderr, m_jobCount);
    m_progress->update(0);
    std::shared_ptr<BackupFolder> backup;
    if (!m_commandLine.backupDir.isEmpty() && !m_commandLine.dryRun)
        backup = std::make_shared<BackupFolder>(m_commandLine.backupDir);
    const bool report = !m_commandLine.reportFile.isEmpty();
    // Sized only when a report is wanted: onRepDone takes an empty m_report as the sign that there
    // is none.
    if (report)
        m_report.resize(workbooks.size());
    for (int i = 0; i < workbooks.size(); ++i) {
        const QString &path = workbooks.at(i);
        auto *rep = new Rep(path, m_pairs, !m_commandLine.byPosition, nullptr);
        rep->setCollectChanges(report);
        m_jobOf.insert(rep, i);
        if (report)
            m_report[i].path = path;
        rep->setDryRun(m_commandLine.dryRun);
        rep->setOptions(m_commandLine.options);
        rep->setBackupFolder(backup);
        connect(rep, &Rep::done, this, &BatchRun::onRepDone);
        rep->start();
    }
    // Without a job no worker would bring about the call of quit(), and the event loop would not
    // end.
    if (m_jobCount > 0)
        QCoreApplication::exec();
    m_progress.reset();
    if (report) {
        const QString error = changereport::write(m_commandLine.reportFile, m_report, m_commandLine.dryRun);
        if (!error.isEmpty()) {
            wb::platform::writeText(stderr, error + u'\n');
            // A report that cannot be written fails the run even when all workbooks succeeded.
            return 1;
        }
    }
    return m_failed ? 1 : 0;
}

void BatchRun::onRepDone(Rep *rep)
{
    // The worker has to be finished before its outcome is read and the object deleted.
    rep->wait();
    const RepOutcome outcome = rep->outcome();
    const QString path = QDir::toNativeSeparators(rep->workbookPath());
    if (!m_report.isEmpty())
        m_report[m_jobOf.value(rep)].outcome = outcome;
    m_jobOf.remove(rep);
    delete rep;

    if (outcome.status == RepOutcome::Status::Failed) {
        m_failed = true;
        printError(outcome.error.contains(path) ? outcome.error : tr("%1: %2").arg(path, outcome.error));
    } else {
        const int n = outcome.cellsChanged;
        const QString line = m_commandLine.dryRun ? (n == 1 ? tr("%1: 1 cell would change") : tr("%1: %2 cells would change"))
                                                  : (n == 1 ? tr("%1: 1 cell changed") : tr("%1: %2 cells changed"));
        // The arg overload with several strings fills its places in one pass, so a path that
        // itself holds %2 is left intact. The singular texts have no %2 and take the path alone.
        printResult(n == 1 ? line.arg(path) : line.arg(path, QString::number(n)));
        if (n == 0 && outcome.skippedFormulas > 0)
            printError(outcome.skippedFormulas == 1
                           ? tr("%1: 1 formula cell matched and was left as it was (part of a cell never changes a formula)").arg(path)
                           : tr("%1: %2 formula cells matched and were left as they were (part of a cell never changes a formula)")
                                 .arg(path, QString::number(outcome.skippedFormulas)));
        if (outcome.status == RepOutcome::Status::Partial) {
            m_failed = true;
            for (const QString &reason : outcome.refusals)
                printError(reason.contains(path) ? reason : tr("%1: %2").arg(path, reason));
            // refusals may list fewer reasons than there were refused writes: with 12 refused and
            // 5 listed, the line says 7 more.
            if (outcome.refusedWrites > outcome.refusals.size())
                printError(tr("%1: %2 more writes refused").arg(path, QString::number(outcome.refusedWrites - outcome.refusals.size())));
        }
    }
    m_progress->update(++m_doneCount);
    if (m_doneCount >= m_jobCount)
        QCoreApplication::quit();
}
