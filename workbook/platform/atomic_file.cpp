#include "atomic_file.h"

#include "../file_error.h"

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace wb::platform {

namespace {

// QSaveFile syncs the file before renaming it; syncing the folder as well makes the rename
// itself survive a power cut on POSIX file systems. Windows has no equivalent and needs none.
void syncFolderOf(const QString &target)
{
#ifdef Q_OS_UNIX
    const QByteArray dir = QFile::encodeName(QFileInfo(target).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(target);
#endif
}

} // namespace

void writeAtomically(const QString &target, const QString &displayPath,
                     const std::function<void(QIODevice &)> &produce)
{
    QSaveFile file(target);
    // Without this, QSaveFile falls back to writing the target in place when the folder is
    // not writable, which is exactly what an atomic save must never do.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throwFileError(displayPath, QStringLiteral("cannot be saved: %1").arg(file.errorString()));
    try {
        produce(file);
    } catch (...) {
        file.cancelWriting();
        throw; // QSaveFile's destructor removes the temporary file
    }
    const QFileDevice::Permissions before = QFileInfo::exists(target) ? QFile::permissions(target)
                                                                      : QFileDevice::Permissions();
    if (!file.commit())
        throwFileError(displayPath, QStringLiteral("cannot be saved: %1").arg(file.errorString()));
    if (before && QFile::permissions(target) != before)
        QFile::setPermissions(target, before);
    syncFolderOf(target);
}

} // namespace wb::platform
