#pragma once

#include "error.h"

#include <QDir>
#include <QFile>
#include <string>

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

// A whole open file read straight into a string (no intermediate copy of a big workbook).
inline std::string readWholeFile(QFile &file, const QString &path)
{
    std::string bytes(std::size_t(file.size()), '\0');
    if (file.read(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        throwFileError(path, QStringLiteral("cannot be read: %1").arg(file.errorString()));
    return bytes;
}

// The file once more, for a workbook that reloads itself after its save replaced the file.
inline std::string rereadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throwFileError(path, QStringLiteral("cannot be read again after saving: %1").arg(file.errorString()));
    return readWholeFile(file, path);
}

} // namespace wb
