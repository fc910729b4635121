/*
 * Writes and reads the lines of a backup folder's manifest, and supplies the two file operations
 * that go with them: the size and hash of a file, and an atomic copy. Writing and reading share
 * one format, four TAB-separated fields with the texts escaped, so line and read must be changed
 * together. Failures come back as values, a reason or an empty hash, and not as exceptions.
 */
#include "backupmanifest.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>

#include "error.h"
#include "file_error.h"
#include "platform/atomic_file.h"
#include "tabfields.h"

namespace backupmanifest {

namespace {

// SHA-256 is 32 bytes, hence 64 digits. Capitals are refused because digest writes lower case and
// hashes are kept in that one form.
bool isSha256Hex(const QByteArray &text)
{
    if (text.size() != 64)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace

// Escaping keeps a TAB or newline inside a file name from splitting the entry; size and hash
// cannot contain either.
QByteArray line(const BackupEntry &entry)
{
    return tabfields::escaped(entry.originalPath).toUtf8() + '\t' + tabfields::escaped(entry.backupName).toUtf8() + '\t'
        + QByteArray::number(entry.savedSize) + '\t' + entry.savedSha256 + '\n';
}

// Entries are added to what the caller's list already holds.
bool read(const QString &path, QVector<BackupEntry> *entries, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = wb::fileReason(file);
        return false;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (i == lines.size() - 1) // no newline: cut short, or the empty tail of the last line
            break;
        const QList<QByteArray> fields = lines.at(i).split('\t');
        if (fields.size() != 4)
            continue;
        BackupEntry entry;
        entry.originalPath = tabfields::unescaped(QString::fromUtf8(fields.at(0)));
        entry.backupName = tabfields::unescaped(QString::fromUtf8(fields.at(1)));
        bool ok = false;
        entry.savedSize = fields.at(2).toLongLong(&ok);
        // Trimming drops the carriage return left when the manifest was saved with CRLF line ends.
        entry.savedSha256 = fields.at(3).trimmed();
        // A backup name has to be a plain file name: a slash or backslash would point to somewhere
        // other than the backup folder itself.
        if (!ok || entry.savedSize < 0 || !isSha256Hex(entry.savedSha256) || entry.originalPath.isEmpty()
            || entry.backupName.isEmpty() || entry.backupName.contains(u'/') || entry.backupName.contains(u'\\'))
            continue;
        entries->append(entry);
    }
    return true;
}

// On failure both fields keep their defaults, size -1 and an empty hash, so callers test sha256.
Digest digest(const QString &path)
{
    Digest d;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return d;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return d;
    d.size = file.size();
    d.sha256 = hash.result().toHex();
    return d;
}

QString copyAtomically(const QString &source, const QString &target, const wb::platform::ReplaceChecks &checks)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return wb::fileReason(in);
    try {
        wb::platform::writeAtomically(target, target, [&](QIODevice &out) {
            char buffer[1 << 16]; // a workbook of hundreds of megabytes is never held whole
            // Zero is the end of the file and a negative count an error. A file of 150,000 bytes
            // passes in pieces of at most 65,536.
            for (qint64 n; (n = in.read(buffer, sizeof buffer)) != 0;) {
                if (n < 0)
                    throw wb::Error(wb::fileReason(in));
                if (out.write(buffer, n) != n)
                    throw wb::Error(wb::fileReason(out));
            }
        }, checks);
    } catch (const wb::Error &e) {
        // The exceptions thrown in the loop leave writeAtomically first, so target is not replaced
        // by half a copy.
        return e.message();
    }
    return QString();
}

} // namespace backupmanifest
