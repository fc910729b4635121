#include "atomic_file.h"

#include "../file_error.h"
#include "os.h"

#include <QFileInfo>

namespace wb::platform {

void writeAtomically(const QString &target, const QString &displayPath,
                     const std::function<void(QIODevice &)> &produce)
{
    QSaveFile file(target);
    // Without this, QSaveFile falls back to writing the target in place when the folder is
    // not writable, which is exactly what an atomic save must never do.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throwFileFailure(displayPath, Message::tr("%1 cannot be saved: %2."), fileReason(file));
    try {
        produce(file);
    } catch (...) {
        file.cancelWriting();
        throw; // QSaveFile's destructor removes the temporary file
    }
    const QFileDevice::Permissions before = QFileInfo::exists(target) ? QFile::permissions(target)
                                                                      : QFileDevice::Permissions();
    if (!file.commit())
        throwFileFailure(displayPath, Message::tr("%1 cannot be saved: %2."), fileReason(file));
    if (before && QFile::permissions(target) != before)
        QFile::setPermissions(target, before);
    // QSaveFile synced the file before renaming it; this makes the rename itself durable.
    syncFolder(QFileInfo(target).absolutePath());
}

} // namespace wb::platform
