#include "undobackups.h"

#include "backupmanifest.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QVector>


UndoBackups::Result UndoBackups::run(const QString &backupDirectory)
{
    Result result;
    const QDir dir(backupDirectory);
    QVector<BackupEntry> entries;
    QString reason;
    if (!backupmanifest::read(dir.filePath(backupmanifest::fileName()), &entries, &reason)) {
        result.error = tr("%1: no backup list can be read (%2)")
                           .arg(QDir::toNativeSeparators(dir.filePath(backupmanifest::fileName())), reason);
        return result;
    }

    // A workbook saved twice into the same folder (listed twice, or two runs) has a chain of
    // entries: the newest is undone first, each step checked against the file as it is then.
    QHash<QString, QVector<int>> chains; // path -> entry indexes, oldest first
    QStringList order;
    for (int i = 0; i < entries.size(); ++i) {
        if (!chains.contains(entries.at(i).originalPath))
            order << entries.at(i).originalPath;
        chains[entries.at(i).originalPath] << i;
    }
    for (const QString &path : qAsConst(order)) {
        const QVector<int> &chain = chains[path];
        const QString shown = QDir::toNativeSeparators(path);
        const QString oldest = dir.filePath(entries.at(chain.first()).backupName);
        // The version judged below is the one replaced: not if another program saves it
        // meanwhile, nor while one has it open.
        wb::platform::ReplaceChecks checks;
        checks.notOpenElsewhere = true;
        checks.readIdentity = wb::platform::fileIdentity(path);
        backupmanifest::Digest now = backupmanifest::digest(path);
        if (!QFile::exists(path)) {
            result.leftAlone << tr("%1: left alone, the workbook no longer exists").arg(shown);
            continue;
        }
        if (now.sha256.isEmpty()) {
            result.leftAlone << tr("%1: left alone, the workbook cannot be read").arg(shown);
            continue;
        }
        if (now.sha256 == backupmanifest::digest(oldest).sha256) {
            result.leftAlone << tr("%1: left alone, it is already back as it was before the run").arg(shown);
            continue;
        }
        QString problem;
        bool any = false;
        for (int k = chain.size() - 1; k >= 0 && problem.isEmpty(); --k) {
            const BackupEntry &entry = entries.at(chain.at(k));
            const QString backup = dir.filePath(entry.backupName);
            const backupmanifest::Digest original = backupmanifest::digest(backup);
            if (now.size != entry.savedSize || now.sha256 != entry.savedSha256) {
                // Listed right before the save, which then did not happen (the run was stopped,
                // or the save failed): the workbook is still its backup.
                if (!original.sha256.isEmpty() && now.sha256 == original.sha256)
                    continue;
                problem = tr("%1: left alone, it has been changed since the run").arg(shown);
                break;
            }
            if (original.sha256.isEmpty()) {
                problem = tr("%1: left alone, its backup %2 cannot be read").arg(shown, QDir::toNativeSeparators(backup));
                break;
            }
            const QString failure = backupmanifest::copyAtomically(backup, path, checks);
            if (!failure.isEmpty()) {
                problem = tr("%1: left alone, it cannot be written (%2)").arg(shown, failure);
                break;
            }
            any = true;
            now = original;
            checks.readIdentity = wb::platform::fileIdentity(path); // our own version now
        }
        if (!problem.isEmpty())
            result.leftAlone << problem;
        else if (any)
            result.restored << path;
    }
    return result;
}
