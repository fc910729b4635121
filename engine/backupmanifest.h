#pragma once

#include "platform/atomic_file.h"

#include <QString>
#include <QVector>

// manifest.tsv of a backup folder: one line per saved workbook, TAB-separated: the original
// path, the backup file's name inside the folder, and the size and SHA-256 (hex) of the
// workbook as the run saved it. \\ \t \n \r stand for backslash, tab, newline and carriage
// return inside a field. Lines in the order the workbooks were saved.
struct BackupEntry
{
    QString originalPath;
    QString backupName;
    qint64 savedSize = -1;
    QByteArray savedSha256; // lower-case hex
};

namespace backupmanifest {

inline QString fileName() { return QStringLiteral("manifest.tsv"); }

QByteArray line(const BackupEntry &entry);
// Reads a manifest; a line that is not a whole entry (cut short by a crash) is left out.
// False with error set when the file cannot be read.
bool read(const QString &path, QVector<BackupEntry> *entries, QString *error);

struct Digest
{
    qint64 size = -1;
    QByteArray sha256; // lower-case hex; empty when the file could not be read
};
// Size and SHA-256 of a file as it is on disk now.
Digest digest(const QString &path);

// Copies source over target atomically and durably (target is either the whole copy or as it
// was), in chunks, with the checks a workbook's save passes when target is one. Empty on
// success, else the reason.
QString copyAtomically(const QString &source, const QString &target, const wb::platform::ReplaceChecks &checks = {});

} // namespace backupmanifest
