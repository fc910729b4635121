#pragma once

#include <QString>
#include <stdexcept>

namespace wb {

// An engine failure with a sentence for the user that names the file and the reason.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// A write the workbook itself forbids (locked cell of a protected sheet, part of an array
// formula); the workbook stays usable.
class WriteRefused : public Error
{
public:
    using Error::Error;
};

} // namespace wb
