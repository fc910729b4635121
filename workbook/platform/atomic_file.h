#pragma once

#include <QSaveFile>
#include <QString>
#include <functional>

namespace wb::platform {

// Writes a file atomically: a temporary file beside the target receives the bytes, is flushed
// and synced, then renamed over the target, which keeps its permissions. On any failure the
// target is untouched and the temporary file is gone. Throws wb::Error naming displayPath.
// The OS-specific calls it needs are in os.h.
void writeAtomically(const QString &target, const QString &displayPath,
                     const std::function<void(QIODevice &)> &produce);

} // namespace wb::platform
