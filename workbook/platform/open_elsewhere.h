#pragma once

#include <QString>
#include <optional>

// Workbooks another program has open. Excel and WPS keep an owner file "~$name.xlsx" beside
// the workbook while it is open, LibreOffice a lock file ".~lock.name.xlsx#"; each names the
// user. Saving over such a workbook would lose either our changes or theirs when they save.
namespace wb::platform {

// Whether a file name (without folder) is such an owner or lock file, not a workbook.
bool isOwnerOrLockFile(const QString &fileName);

struct OpenElsewhere
{
    QString lockFile; // the owner or lock file found
    QString user;     // the user it names; empty when it names none that can be read
};

// The owner or lock file beside the workbook at path, if there is one.
std::optional<OpenElsewhere> findOpenElsewhere(const QString &path);

// The user recorded in an owner or lock file's bytes; empty when none can be read.
QString lockFileUser(const QString &fileName, const QByteArray &bytes);

// The one sentence for a workbook left unsaved because another program has it open: found by
// its lock file (user may be empty), or by the system refusing to share it (lockFile empty).
QString openElsewhereMessage(const QString &path, const QString &user, const QString &lockFile);

} // namespace wb::platform
