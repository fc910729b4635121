// Until each kind of part is carried along, a sheet that has one refuses inserted cells.
#include "part_moves.h"

#include "../file_error.h"

namespace wb::ooxml {

namespace {

// Shared by the functions below. Being [[noreturn]], it lets them end without returning the
// optional they promise. The part's name fills %2 of the message.
[[noreturn]] void notYet(const QString &path, const std::string &part)
{
    throwRefusal(path, Message::tr("%1 cannot insert cells: moving what %2 places on the sheet is not supported yet."),
                 QString::fromStdString(part));
}

} // namespace

std::optional<std::string> movedDrawing(std::string_view, const CellMove &, const QString &path, const std::string &part)
{
    // Refuses before the bytes or the move are looked at, so a part in which nothing would have
    // shifted is refused too.
    notYet(path, part);
}

std::optional<std::string> movedVmlDrawing(std::string_view, const CellMove &, const QString &path, const std::string &part)
{
    notYet(path, part);
}

std::optional<std::string> movedComments(std::string_view, const CellMove &, const QString &path, const std::string &part)
{
    notYet(path, part);
}

std::optional<std::string> movedPivotTable(std::string_view, const CellMove &, const QString &path, const std::string &part)
{
    // The part name passed on is what tells the user which of the sheet's parts stands in the way.
    notYet(path, part);
}

std::optional<std::string> movedPivotCacheSource(std::string_view, const std::string &, const CellMove &, const QString &path,
                                                 const std::string &part)
{
    notYet(path, part);
}

} // namespace wb::ooxml
