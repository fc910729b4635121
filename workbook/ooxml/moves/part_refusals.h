#pragma once

#include "../../file_error.h"

#include <string>
#include <string_view>

namespace wb::ooxml {

// The refusals the parts beside a sheet share when cells are inserted on it.

[[noreturn]] inline void refuseUnreadablePositions(const QString &path, const std::string &part)
{
    throwRefusal(path, Message::tr("%1 cannot insert cells: the cell positions in its part %2 cannot be read."), part);
}

// As Excel refuses to shift objects off the sheet: nothing would be left to show them.
[[noreturn]] inline void refuseObjectOffSheet(const QString &path, const std::string &part)
{
    throwRefusal(path, Message::tr("%1 cannot insert cells: they would push an object of %2 off the sheet."), part);
}

// A form control linked through something other than a plain reference to cells of its sheet.
[[noreturn]] inline void refuseUnmovableLink(const QString &path, const std::string &part, std::string_view link)
{
    throwRefusal(path, Message::tr("%1 cannot insert cells: a form control in %2 is linked to \"%3\", which cannot be moved yet."), part,
                 std::string(link));
}

} // namespace wb::ooxml
