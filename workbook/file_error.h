#pragma once

#include "error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <string>
#include <type_traits>

namespace wb {

// The engine's messages, translated where they are built: Message::tr("%1 is password-protected.")
// (context "wb"; see "Adding a message" in README.md).
class Message
{
    Q_DECLARE_TR_FUNCTIONS(wb)
};

// The further arguments of a message: texts as they are, numbers in decimal.
inline QString messageArgument(const QString &text) { return text; }
inline QString messageArgument(const std::string &text) { return QString::fromStdString(text); }
template <typename Number, std::enable_if_t<std::is_arithmetic_v<Number>, int> = 0>
QString messageArgument(Number n) { return QString::number(n); }

// A translated message whose %1 is the file, in the platform's spelling, and whose %2, %3, …
// are the further arguments. Every engine message names the file:
// fileSentence(path, Message::tr("%1 is damaged: sheet \"%2\" has no part."), name).
template <typename... Args>
QString fileSentence(const QString &path, const QString &message, const Args &...args)
{
    // One pass, so that a "%2" inside a file name stays as it is.
    return message.arg(QDir::toNativeSeparators(path), messageArgument(args)...);
}

template <typename... Args>
[[noreturn]] void throwFileFailure(const QString &path, const QString &message, const Args &...args)
{
    throw Error(fileSentence(path, message, args...));
}

template <typename... Args>
[[noreturn]] void throwRefusal(const QString &path, const QString &message, const Args &...args)
{
    throw WriteRefused(fileSentence(path, message, args...));
}

// A reason the system gave, by its error code (errno), in our own words: "Permission denied",
// "No space left on device", … and their translations. Never the system's own sentence, which
// would stay English whatever the user reads.
QString systemReason(int code);
// The reason an operation on a QFile or QSaveFile failed, from its error.
QString fileReason(const QIODevice &file);

// A whole open file read straight into a string (no intermediate copy of a big workbook).
inline std::string readWholeFile(QFile &file, const QString &path)
{
    std::string bytes(std::size_t(file.size()), '\0');
    if (file.read(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        throwFileFailure(path, Message::tr("%1 cannot be read: %2."), fileReason(file));
    return bytes;
}

// The file once more, for a workbook that reloads itself after its save replaced the file.
inline std::string rereadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throwFileFailure(path, Message::tr("%1 cannot be read again after saving: %2."), fileReason(file));
    return readWholeFile(file, path);
}

} // namespace wb
