#pragma once

#include "error.h"

#include <QDir>

namespace wb {

// "<file> <reason>." — every engine message names the file first, in the platform's spelling.
inline QString fileMessage(const QString &path, const QString &reason)
{
    return QStringLiteral("%1 %2.").arg(QDir::toNativeSeparators(path), reason);
}

[[noreturn]] inline void throwFileError(const QString &path, const QString &reason)
{
    throw Error(fileMessage(path, reason));
}

[[noreturn]] inline void throwWriteRefused(const QString &path, const QString &reason)
{
    throw WriteRefused(fileMessage(path, reason));
}

} // namespace wb
