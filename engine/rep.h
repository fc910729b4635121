#pragma once

#include "replaceoptions.h"
#include "replacepair.h"
#include "repoutcome.h"
#include "workgate.h"

#include <QMetaType>
#include <QThread>
#include <QVector>
#include <atomic>
#include <memory>

class BackupFolder;
class ExcelDriver;

// One replace job on one workbook, on a thread of its own: open the workbook, apply the pairs
// to its active sheet, save it. done() is the thread's last act, emitted exactly once.
class Rep : public QThread
{
    Q_OBJECT

public:
    Rep(QString workbookPath, QVector<ReplacePair> pairs, bool matchByContent, QObject *parent);
    explicit Rep(QObject *parent = nullptr);
    ~Rep() override;

    // Replaces the job; meaningful only before the thread starts.
    void setJob(const QString &workbookPath, const QVector<ReplacePair> &pairs, bool matchByContent);
    // How content mode matches and which sheets the job covers; meaningful only before the
    // thread starts. The defaults: whole cell text, exact, the active sheet.
    void setOptions(const ReplaceOptions &options) { m_options = options; }
    const ReplaceOptions &options() const { return m_options; }
    // Counts what would change and leaves the file as it is.
    void setDryRun(bool dryRun) { m_dryRun = dryRun; }
    // Keeps the workbook's original in this folder before it is saved; a workbook whose
    // original cannot be kept is not saved.
    void setBackupFolder(std::shared_ptr<BackupFolder> folder) { m_backup = std::move(folder); }
    // Records every change, refusal and skip in outcome().changes; off by default, and then
    // free.
    void setCollectChanges(bool collect) { m_collectChanges = collect; }
    // Asks a job that has not started its work yet to give up (a cancelled preview); a job
    // already working finishes its workbook. Any thread.
    void cancel() { m_cancelled = true; }

    const QString &workbookPath() const { return m_workbookPath; }
    // Valid once done() has been emitted.
    const RepOutcome &outcome() const { return m_outcome; }

signals:
    void done(Rep *rep);

protected:
    void run() override;

private:
    RepOutcome work();
    // False, with outcome set to the failure, when the workbook was not saved as it should be.
    bool saveWithBackup(ExcelDriver &driver, RepOutcome &outcome);

    QString m_workbookPath;
    QVector<ReplacePair> m_pairs;
    bool m_matchByContent = true;
    ReplaceOptions m_options;
    bool m_dryRun = false;
    std::shared_ptr<BackupFolder> m_backup;
    bool m_collectChanges = false;
    std::atomic<bool> m_cancelled{false};
    FileTurn m_turn;
    RepOutcome m_outcome;
};

Q_DECLARE_METATYPE(Rep *)
