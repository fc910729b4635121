#pragma once

#include "os.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>

namespace wb::platform {

// What must still hold right before a save replaces its target.
struct ReplaceChecks
{
    // The target is a workbook: not while another program has it open (its owner or lock file
    // beside it, or, on Windows, the system refusing to share it).
    bool notOpenElsewhere = false;
    // The target is still the file that was read: same identity (when known), and when that
    // cannot tell (a modification time within the file system's resolution of the read) the
    // same SHA-256 (raw bytes, when not empty).
    FileIdentity readIdentity;
    QByteArray readSha256;
    // Called with the finished, synced temporary file right before it replaces the target
    // (e.g. to record it in a backup list first); throws wb::Error to cancel the save.
    std::function<void(const QString &temporary)> beforeReplace;
};

// Writes a file atomically: a temporary file beside the target (".~velmoexcel-PID-N.tmp")
// receives the bytes, is synced, then renamed over the target, which keeps its permissions.
// On any failure the target is untouched and the temporary file is gone; a temporary file left
// by a killed run in the same folder is removed by the next save there. Throws wb::Error naming
// displayPath. Returns the identity of the new file.
FileIdentity writeAtomically(const QString &target, const QString &displayPath,
                             const std::function<void(QIODevice &)> &produce, const ReplaceChecks &checks = {});

// Whether a file name is one of the temporary files writeAtomically makes.
bool isSaveTemporary(const QString &fileName);

// Whether a file read at readNs with this identity could be changed again without its identity
// showing it (same size, within the modification time's resolution): then its bytes must be
// compared too.
bool identityNeedsHash(const FileIdentity &identity, std::int64_t readNs);

} // namespace wb::platform
