/*
 * Keeps a copy of each workbook before it is saved and lists it in a manifest that undo can read.
 * For one workbook the order is keep, then record once the new version is finished, then the
 * replacement itself; discard takes the copy back when the save fails before it was recorded. One
 * mutex guards the open manifest and both name sets, while the slow copying and hashing run
 * outside it so that workers do not wait for each other.
 */
#include "backupfolder.h"
#include "file_error.h"
#include "platform/os.h"

#include <QDir>
#include <QFileInfo>

// Touches no disk: the folder and its manifest are made by the first keep, so a run that never
// gets there leaves no folder behind.
BackupFolder::BackupFolder(QString directory) : m_directory(std::move(directory)) {}

// Call with m_mutex held. Once the manifest is open this returns at once; after a failure it stays
// closed, so the next keep tries again.
bool BackupFolder::openManifest(QString *error)
{
    if (m_manifest.isOpen())
        return true;
    // The folders made here must survive a power cut along with the backups in them: each new
    // one's entry is synced in the folder holding it.
    QStringList made;
    // Must run before mkpath, after which nothing would be missing. With only /data present,
    // /data/b/x gives /data/b and /data/b/x, outermost first, and the loop below then syncs /data
    // and /data/b.
    for (QDir up(QDir::cleanPath(QDir(m_directory).absolutePath())); !up.exists(); up.setPath(QFileInfo(up.path()).path()))
        made.prepend(up.path());
    if (!QDir().mkpath(m_directory)) {
        *error = tr("the backup folder %1 cannot be created").arg(QDir::toNativeSeparators(m_directory));
        return false;
    }
    for (const QString &folder : qAsConst(made))
        wb::platform::syncFolder(QFileInfo(folder).path());
    m_manifest.setFileName(QDir(m_directory).filePath(backupmanifest::fileName()));
    if (!m_manifest.open(QIODevice::WriteOnly | QIODevice::Append)) {
        *error = tr("%1 cannot be written: %2").arg(QDir::toNativeSeparators(m_manifest.fileName()), wb::fileReason(m_manifest));
        return false;
    }
    // A line cut short by an earlier crash must not swallow the first line of this run.
    if (m_manifest.size() > 0) {
        // m_manifest is open for writing only, so the last byte is read through a second handle.
        // The added newline leaves the cut line as a line of its own.
        QFile last(m_manifest.fileName());
        if (last.open(QIODevice::ReadOnly) && last.seek(last.size() - 1) && last.read(1) != "\n")
            m_manifest.write("\n");
    }
    return true;
}

// Call with m_mutex held, and reserve the result before letting go. When sales.xlsx is taken it
// tries sales-2.xlsx, then sales-3.xlsx. Files of earlier runs count as taken, and so does the
// manifest's own name, which a backup would otherwise overwrite.
QString BackupFolder::freeName(const QString &fileName) const
{
    const QDir dir(m_directory);
    const QFileInfo info(fileName);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString name = fileName;
    for (int n = 2; m_reserved.contains(name) || dir.exists(name) || name == backupmanifest::fileName(); ++n)
        name = QStringLiteral("%1-%2%3").arg(base, QString::number(n), suffix);
    return name;
}

bool BackupFolder::keep(const QString &workbookPath, QString *backupName, QString *error)
{
    const QString shown = QDir::toNativeSeparators(workbookPath);
    QString name;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QString reason;
        if (!openManifest(&reason)) {
            *error = tr("%1: no backup could be kept, so it was not saved (%2)").arg(shown, reason);
            return false;
        }
        name = freeName(QFileInfo(workbookPath).fileName());
        // Reserved under the same lock that chose it: the file does not exist yet, so a second
        // worker with a workbook of the same name would get the same answer from the disk.
        m_reserved.insert(name);
    }
    const QString target = QDir(m_directory).filePath(name);
    const QString reason = backupmanifest::copyAtomically(workbookPath, target);
    if (!reason.isEmpty()) {
        // discard locks m_mutex itself and std::mutex is not recursive, so the lock above has to
        // be released by now.
        discard(name);
        *error = tr("%1: no backup could be kept, so it was not saved (%2)").arg(shown, reason);
        return false;
    }
    *backupName = name;
    return true;
}

bool BackupFolder::record(const QString &workbookPath, const QString &backupName, const QString &savedFile, QString *error)
{
    // Hashed before the lock is taken, as reading a large workbook would hold up the other
    // workers.
    const backupmanifest::Digest saved = backupmanifest::digest(savedFile);
    const QString shown = QDir::toNativeSeparators(workbookPath);
    if (saved.sha256.isEmpty()) {
        *error = tr("%1: no backup could be kept, so it was not saved (%2)").arg(shown, tr("the new version cannot be read back"));
        return false;
    }
    // The path is stored absolute, so the entry does not depend on the folder the program was
    // started in.
    const BackupEntry entry{QFileInfo(workbookPath).absoluteFilePath(), backupName, saved.size, saved.sha256};
    const QByteArray line = backupmanifest::line(entry);
    std::lock_guard<std::mutex> lock(m_mutex);
    // One write per line, on the disk before the workbook is replaced: a crash leaves whole
    // lines and at most one cut short, which the reader skips.
    if (m_manifest.write(line) != line.size() || !m_manifest.flush()) {
        *error = tr("%1: no backup could be kept, so it was not saved (%2)")
                     .arg(shown, tr("%1 cannot be written: %2").arg(QDir::toNativeSeparators(m_manifest.fileName()),
                                                                     wb::fileReason(m_manifest)));
        return false;
    }
    // flush only hands the line to the system; this waits until it is on the disk.
    if (const wb::platform::SystemError code = wb::platform::syncFile(m_manifest)) {
        *error = tr("%1: no backup could be kept, so it was not saved (%2)")
                     .arg(shown, tr("%1 cannot be written: %2").arg(QDir::toNativeSeparators(m_manifest.fileName()),
                                                                     wb::platform::systemErrorText(code)));
        return false;
    }
    // From here on discard leaves the copy alone, because a manifest line now points to it.
    m_recorded.insert(backupName);
    return true;
}

void BackupFolder::discard(const QString &backupName)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_recorded.contains(backupName))
        return;
    QFile::remove(QDir(m_directory).filePath(backupName));
    // Frees the name, so a later workbook may use it again.
    m_reserved.remove(backupName);
}
