// The sheet and range operations a format lacks: a clear refusal, nothing changed.
#include "workbook.h"

#include "file_error.h"

namespace wb {

namespace {

[[noreturn]] void unsupported(const QString &path, const QString &message)
{
    throwRefusal(path, message);
}

} // namespace

void Workbook::setActiveSheet(int)
{
    unsupported(path(), Message::tr("%1 cannot make another sheet active: not supported for this format."));
}

void Workbook::deleteSheet(int)
{
    unsupported(path(), Message::tr("%1 cannot delete a sheet: not supported for this format."));
}

} // namespace wb
