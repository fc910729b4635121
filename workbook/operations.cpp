// The sheet and range operations a format lacks: a clear refusal, nothing changed.
#include "workbook.h"

#include "file_error.h"

namespace wb {

namespace {

// For messages that need nothing but the path. The insert operations name a sheet too, so they
// call throwRefusal() directly.
[[noreturn]] void unsupported(const QString &path, const QString &message)
{
    throwRefusal(path, message);
}

} // namespace

void Workbook::setActiveSheet(int)
{
    unsupported(path(), Message::tr("%1 cannot make another sheet active: not supported for this format."));
}

// The sheet index serves only the message. The other two arguments stay unnamed because the
// refusal does not depend on them, so even an insertion of zero rows is refused.
void Workbook::insertRows(int sheet, int, int)
{
    throwRefusal(path(), Message::tr("%1 cannot insert rows on sheet \"%2\": moving cells with every reference to them is not supported yet."),
                 sheetName(sheet));
}

void Workbook::insertColumns(int sheet, int, int)
{
    throwRefusal(path(), Message::tr("%1 cannot insert columns on sheet \"%2\": moving cells with every reference to them is not supported yet."),
                 sheetName(sheet));
}

// Refused whichever way the cells would shift; neither the range nor the direction is looked at.
void Workbook::insertCells(int sheet, const CellRange &, InsertShift)
{
    throwRefusal(path(), Message::tr("%1 cannot insert cells on sheet \"%2\": moving cells with every reference to them is not supported yet."),
                 sheetName(sheet));
}

void Workbook::deleteSheet(int)
{
    unsupported(path(), Message::tr("%1 cannot delete a sheet: not supported for this format."));
}

} // namespace wb
