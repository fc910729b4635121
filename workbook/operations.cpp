// The sheet and range operations a format lacks: a clear refusal, nothing changed.
#include "workbook.h"

#include "file_error.h"

namespace wb {

namespace {

[[noreturn]] void unsupported(const QString &path, const QString &operation)
{
    throw WriteRefused(fileMessage(path, QStringLiteral("cannot %1: not supported for this format").arg(operation)));
}

} // namespace

void Workbook::setActiveSheet(int)
{
    unsupported(path(), QStringLiteral("make another sheet active"));
}

void Workbook::deleteSheet(int)
{
    unsupported(path(), QStringLiteral("delete a sheet"));
}

} // namespace wb
