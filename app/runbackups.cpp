/*
 * Names, finds and prunes the backup folders of runs. No state is kept: the disk is listed afresh
 * at each call, and age is read from the sorted timestamp names.
 */
#include "runbackups.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

namespace runbackups {

namespace {

// Only folders named like ours are ever listed or removed.
QStringList runFolders()
{
    static const QRegularExpression name(QStringLiteral("^\\d{8}-\\d{6}-\\d{3}(-\\d+)?$"));
    QStringList folders = QDir(root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Backwards, so that removeAt does not shift entries still to be checked.
    for (int i = folders.size() - 1; i >= 0; --i)
        if (!name.match(folders.at(i)).hasMatch())
            folders.removeAt(i);
    return folders; // oldest first
}

} // namespace

QString root()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).filePath(QStringLiteral("backups"));
}

QString newRunFolder()
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    const QDir dir(root());
    QString name = stamp;
    // A taken stamp is followed by stamp-2, then stamp-3.
    for (int n = 2; dir.exists(name); ++n)
        name = QStringLiteral("%1-%2").arg(stamp).arg(n);
    return dir.filePath(name);
}

QString latest()
{
    const QStringList folders = runFolders();
    return folders.isEmpty() ? QString() : QDir(root()).filePath(folders.last());
}

void prune()
{
    const QStringList folders = runFolders();
    // With 23 folders the indexes 0 to 2 go; with 20 or fewer nothing does.
    for (int i = 0; i + kRunsKept < folders.size(); ++i)
        QDir(QDir(root()).filePath(folders.at(i))).removeRecursively();
}

} // namespace runbackups
