#include "rep.h"

#include "exceldriver.h"
#include "pairmatcher.h"
#include "backupfolder.h"
#include "changelog.h"
#include "platform/open_elsewhere.h"
#include "replacealgorithm.h"
#include "platform/os.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLoggingCategory>
#include <QDir>
#include <future>
#include <memory>
#include <new>
#include <system_error>

namespace {
// done() is emitted on the worker thread with a Rep * argument; queued delivery to a receiver in
// another thread needs that type registered.
const int repPointerTypeId = qRegisterMetaType<Rep *>("Rep*");
} // namespace

// m_turn is built from the member, since the parameter has been moved from by then. This relies on
// m_workbookPath being declared before m_turn.
Rep::Rep(QString workbookPath, QVector<ReplacePair> pairs, bool matchByContent, QObject *parent)
    : QThread(parent),
      m_workbookPath(std::move(workbookPath)),
      m_pairs(std::move(pairs)),
      m_matchByContent(matchByContent),
      m_turn(m_workbookPath)
{
    Q_UNUSED(repPointerTypeId);
}

Rep::Rep(QObject *parent) : QThread(parent) {}

// Members are destroyed only after this body, so work() can still use them while the deleting
// thread blocks here.
Rep::~Rep()
{
    // Never leave a running thread behind a deleted object.
    wait();
}

// Options, dry run, backup folder and the cancel flag keep their values.
void Rep::setJob(const QString &workbookPath, const QVector<ReplacePair> &pairs, bool matchByContent)
{
    m_workbookPath = workbookPath;
    m_pairs = pairs;
    m_matchByContent = matchByContent;
    m_turn = FileTurn(workbookPath);
}

void Rep::run()
{
    // An exception leaving run() would end the program. bad_alloc is caught first because it is
    // itself a std::exception.
    try {
        m_outcome = work();
    } catch (const std::bad_alloc &) {
        m_outcome = RepOutcome{};
        m_outcome.status = RepOutcome::Status::Failed;
        m_outcome.error = tr("%1: not enough memory").arg(QDir::toNativeSeparators(m_workbookPath));
    } catch (const std::exception &e) {
        qWarning() << m_workbookPath << e.what(); // the library's own words, for a bug report
        m_outcome = RepOutcome{};
        m_outcome.status = RepOutcome::Status::Failed;
        m_outcome.error = tr("%1: unexpected failure").arg(QDir::toNativeSeparators(m_workbookPath));
    } catch (...) {
        m_outcome = RepOutcome{};
        m_outcome.status = RepOutcome::Status::Failed;
        m_outcome.error = tr("%1: unexpected failure").arg(QDir::toNativeSeparators(m_workbookPath));
    }
    // Placed behind the handlers, so the turn is given up after a failure too, and before done()
    // tells anyone that the job is over.
    m_turn.leave();
    emit done(this);
}

RepOutcome Rep::work()
{
    RepOutcome outcome;
    if (!m_turn.isQueued())
        m_turn = FileTurn(m_workbookPath); // a job set through neither constructor nor setJob
    m_turn.wait();
    WorkGate::Permit permit(WorkGate::instance());
    if (m_cancelled) {
        outcome.status = RepOutcome::Status::Failed;
        outcome.error = QCoreApplication::translate("Rep", "%1: cancelled").arg(QDir::toNativeSeparators(m_workbookPath));
        return outcome;
    }

    // Thousands of pairs make a matcher worth building on a second core while the workbook
    // opens (regular expressions are checked on the open workbook first).
    std::future<std::unique_ptr<PairMatcher>> early;
    if (m_matchByContent && !m_options.regex && m_pairs.size() >= 1000 && wb::platform::usableCores() > 1) {
        try {
            early = std::async(std::launch::async, [this] { return std::make_unique<PairMatcher>(m_pairs, m_options); });
        } catch (const std::system_error &) {
            // no thread to be had: the matcher is built in turn
        }
    }
    ExcelDriver driver;
    driver.setVisible(false);
    if (!driver.open(m_workbookPath, QString())) {
        outcome.status = RepOutcome::Status::Failed;
        outcome.error = driver.lastError();
        return outcome;
    }
    // qDebug formats its line before the output filter drops it: with thousands of pairs the
    // formatting alone would cost more than the workbook.
    if (QLoggingCategory::defaultCategory()->isDebugEnabled())
        for (const ReplacePair &pair : qAsConst(m_pairs))
            qDebug() << pair.first << pair.second;

    if (m_matchByContent) {
        if (const auto problem = PairMatcher::check(m_pairs, m_options)) {
            outcome.status = RepOutcome::Status::Failed;
            outcome.error = QCoreApplication::translate("Rep", "%1: pair %2: %3")
                                .arg(QDir::toNativeSeparators(m_workbookPath), QString::number(problem->pair + 1), problem->message);
            driver.closeWorkbooks();
            return outcome;
        }
    }
    // With the workbook scope the active sheet is just one of the sheets.
    if (!m_options.allSheets() && driver.activeSheetKind() != wb::SheetKind::Worksheet) {
        const QStringList names = driver.sheetNames();
        const int active = driver.activeSheetIndex() - 1;
        outcome.status = RepOutcome::Status::Failed;
        outcome.error = QCoreApplication::translate("Rep", "%1: the active sheet \"%2\" is a chart sheet; nothing was replaced.")
                            .arg(QDir::toNativeSeparators(m_workbookPath), names.value(active));
        driver.closeWorkbooks();
        return outcome;
    }
    if (!m_options.allSheets() && driver.usedRange().isEmpty()) { // the sheet itself could not be read
        outcome.status = RepOutcome::Status::Failed;
        outcome.error = driver.lastError();
        driver.closeWorkbooks();
        return outcome;
    }

    std::shared_ptr<ChangeLog> changes;
    if (m_collectChanges) {
        changes = std::make_shared<ChangeLog>();
        if (m_matchByContent)
            for (const int pair : PairMatcher::ignoredPairs(m_pairs, m_options))
                changes->addReference(ChangeLog::Kind::Skipped, QString(), m_pairs.at(pair).first,
                                      QCoreApplication::translate("Rep", "pair %1: an empty find text never matches part of a cell; ignored")
                                          .arg(pair + 1));
    }
    const std::unique_ptr<PairMatcher> matcher = early.valid() ? early.get() : nullptr;
    const ReplaceResult result = m_matchByContent ? replaceByContent(driver, m_pairs, m_options, changes.get(), matcher.get())
                                                  : replaceByPosition(driver, m_pairs, m_options, changes.get());
    if (!result.error.isEmpty()) {
        outcome.status = RepOutcome::Status::Failed;
        outcome.error = result.error;
        driver.closeWorkbooks(); // a half-done run on a damaged workbook is not saved
        return outcome;
    }
    outcome.cellsChanged = result.cellsChanged;
    outcome.refusedWrites = result.refusedWrites;
    outcome.refusals = result.refusals;
    outcome.skippedFormulas = result.skippedFormulas;
    outcome.changes = std::move(changes);
    if (m_dryRun) {
        driver.closeWorkbooks(); // discard the edits
        if (result.cellsChanged > 0)
            if (const auto other = wb::platform::findOpenElsewhere(m_workbookPath))
                outcome.notWritable = wb::platform::openElsewhereMessage(m_workbookPath, other->user, other->lockFile);
    } else if (!saveWithBackup(driver, outcome)) {
        driver.closeWorkbooks(); // the file stays as it was; do not try again on the way out
        return outcome;
    }
    outcome.status = result.refusedWrites > 0 ? RepOutcome::Status::Partial : RepOutcome::Status::Done;
    return outcome;
}

bool Rep::saveWithBackup(ExcelDriver &driver, RepOutcome &outcome)
{
    const auto fail = [&](const QString &error) {
        outcome.status = RepOutcome::Status::Failed;
        outcome.error = error;
        outcome.cellsChanged = 0;
        outcome.changes.reset(); // nothing of it was written
        return false;
    };
    const QVector<wb::Workbook *> open = driver.workbooks();
    // An unchanged workbook is not rewritten, so it needs no backup either.
    const bool changes = !open.isEmpty() && open.last()->isModified();
    QString backupName;
    QString error;
    if (m_backup && changes && !m_backup->keep(m_workbookPath, &backupName, &error))
        return fail(error); // no change without a way back
    if (!backupName.isEmpty()) {
        // The manifest names the backup before the workbook is replaced: a run killed at any
        // moment leaves a workbook that undo can put back.
        open.last()->setBeforeReplace([&](const QString &temporary) {
            QString reason;
            if (!m_backup->record(m_workbookPath, backupName, temporary, &reason))
                throw wb::Error(reason);
        });
    }
    const bool saved = driver.save();
    if (!open.isEmpty())
        open.last()->setBeforeReplace(nullptr);
    if (!saved) {
        if (!backupName.isEmpty())
            m_backup->discard(backupName);
        return fail(driver.lastError());
    }
    return true;
}
