#pragma once

#include "../file_error.h"

#include <string>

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

} // namespace wb::ooxml
