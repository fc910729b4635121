#pragma once

#include <QString>

// Fields of tab-separated text files (pairs files, backup lists): a backslash, TAB, LF or CR
// inside a field is written \\ \t \n \r, so that one line stays one record.
namespace tabfields {

QString escaped(const QString &field);
// The reverse of escaped(); a backslash before any other character stays as written, so a
// hand-written C:\new\table keeps its backslashes where they do not spell an escape.
QString unescaped(const QString &field);

} // namespace tabfields
