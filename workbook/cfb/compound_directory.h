#pragma once

#include <QString>
#include <QStringList>
#include <string_view>

namespace wb::cfb {

// The names of the streams and storages at the root of a compound file (the container of .xls
// workbooks and of encrypted .xlsx ones), in directory order. Returns false when the container
// is damaged (see CompoundFile, which reads the streams too).
bool listDirectory(std::string_view file, QStringList &names);

inline constexpr char kSignature[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};

} // namespace wb::cfb
