#include "atomic_file.h"

#include "../file_error.h"
#include "open_elsewhere.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <atomic>
#include <mutex>

namespace wb::platform {

namespace {

const QLatin1String kTemporaryPrefix(".~velmoexcel-");
const QLatin1String kTemporarySuffix(".tmp");

// The temporary file as the device the formats write into.
class TemporaryDevice : public QIODevice
{
public:
    explicit TemporaryDevice(NewFile &file) : m_file(file) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (const SystemError code = m_file.write(data, size)) {
            // fileReason() turns the system's sentence back into our words.
            setErrorString(qt_error_string(code));
            return -1;
        }
        return size;
    }

private:
    NewFile &m_file;
};

// Temporary files left by a killed run, once per folder and process: the first save there
// removes those whose writer is gone.
void removeLeftovers(const QString &folder)
{
    static std::mutex mutex;
    static QSet<QString> done;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (done.contains(folder))
            return;
        done.insert(folder);
    }
    const QStringList names = QDir(folder).entryList({kTemporaryPrefix + QLatin1String("*") + kTemporarySuffix},
                                                     QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        if (isSaveTemporary(name))
            removeAbandonedTemporary(QDir(folder).filePath(name));
}

QByteArray sha256Of(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QByteArray();
    return hash.result();
}

[[noreturn]] void throwOpenElsewhere(const QString &displayPath, const OpenElsewhere &other)
{
    throw Error(openElsewhereMessage(displayPath, other.user, other.lockFile));
}

[[noreturn]] void throwChanged(const QString &displayPath)
{
    throwFileFailure(displayPath, Message::tr("%1 was changed by another program after it was read, so it was not "
                                              "saved; the other program's version is kept."));
}

} // namespace

bool isSaveTemporary(const QString &fileName)
{
    if (!fileName.startsWith(kTemporaryPrefix) || !fileName.endsWith(kTemporarySuffix))
        return false;
    // PID-N: two numbers, so a user's own file that merely starts alike is never taken.
    const QStringRef middle = fileName.midRef(kTemporaryPrefix.size(),
                                              fileName.size() - kTemporaryPrefix.size() - kTemporarySuffix.size());
    const QVector<QStringRef> parts = middle.split(u'-');
    if (parts.size() != 2)
        return false;
    for (const QStringRef &part : parts) {
        if (part.isEmpty())
            return false;
        for (const QChar c : part)
            if (c < u'0' || c > u'9')
                return false;
    }
    return true;
}

bool identityNeedsHash(const FileIdentity &identity, std::int64_t readNs)
{
    // FAT keeps times in 2 s steps, others in 1 s or finer: a version written within 3 s of the
    // read may carry the same time, and the same size.
    return identity.known && readNs - identity.modifiedNs < std::int64_t(3) * 1000000000;
}

FileIdentity writeAtomically(const QString &target, const QString &displayPath,
                             const std::function<void(QIODevice &)> &produce, const ReplaceChecks &checks)
{
    if (checks.notOpenElsewhere)
        if (const auto other = findOpenElsewhere(target))
            throwOpenElsewhere(displayPath, *other);
    // A link keeps being a link: the file it leads to is replaced.
    const QFileInfo info(target);
    const QString real = info.isSymLink() && info.exists() ? info.canonicalFilePath() : target;
    const QString folder = QFileInfo(real).absolutePath();
    removeLeftovers(folder);

    static std::atomic<unsigned> counter{0};
    NewFile file;
    SystemError code = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QStringLiteral("%1%2-%3%4").arg(kTemporaryPrefix).arg(processId()).arg(++counter).arg(kTemporarySuffix);
        code = file.create(QDir(folder).filePath(name), real);
        if (code == 0 || !QFileInfo::exists(QDir(folder).filePath(name)))
            break;
    }
    if (code != 0)
        throwFileFailure(displayPath, Message::tr("%1 cannot be saved: %2."), systemErrorText(code));

    // From here on, any failure leaves through NewFile's destructor, which removes the file.
    {
        TemporaryDevice device(file);
        produce(device);
    }
    if (const SystemError failed = file.sync())
        throwFileFailure(displayPath, Message::tr("%1 cannot be saved: %2."), systemErrorText(failed));
    const FileIdentity written = file.identity();
    if (checks.beforeReplace)
        checks.beforeReplace(file.path());

    // As late as possible, slowest first: the bytes (reading the whole file), then the owner
    // and lock files, then the identity, one stat right before the rename.
    if (checks.readIdentity.known && !checks.readSha256.isEmpty() && sha256Of(real) != checks.readSha256)
        throwChanged(displayPath);
    if (checks.notOpenElsewhere)
        if (const auto other = findOpenElsewhere(target))
            throwOpenElsewhere(displayPath, *other);
    if (checks.readIdentity.known && fileIdentity(real) != checks.readIdentity)
        throwChanged(displayPath);
    if (const SystemError failed = file.replace(real)) {
        if (checks.notOpenElsewhere && isSharingViolation(failed))
            throw Error(openElsewhereMessage(displayPath, QString(), QString()));
        throwFileFailure(displayPath, Message::tr("%1 cannot be saved: %2."), systemErrorText(failed));
    }
    // The rename itself survives a power cut only once the folder is synced.
    syncFolder(folder);
    return written;
}

} // namespace wb::platform
