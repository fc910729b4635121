#pragma once

#include <QString>
#include <cstdio>

// Every call that differs between operating systems, behind one interface: os_posix.cpp on
// Linux and other Unix systems, os_windows.cpp on Windows (the build picks one). Everything
// else in the project is portable Qt and standard C++.
namespace wb::platform {

// Makes a rename inside `folder` survive a power cut. POSIX: fsync of the folder; Windows:
// nothing to do (NTFS journals the rename itself).
void syncFolder(const QString &folder);

// One key for every path naming the same file (links resolved; on Windows, where names
// ignore case, folded to lower case), so two jobs on one file can be told apart from two files.
QString fileKey(const QString &path);

// Whether `stream` is an interactive terminal that understands the cursor escapes of a
// progress bar (on Windows this also switches the console to understand them).
bool isTerminal(std::FILE *stream);

// Whether a window can be shown at all. Unix desktops need a display named in the
// environment (or a Qt platform chosen); Windows always has one.
bool displayAvailable();

// A program built for the window (no console of its own on Windows) writes --version and
// --help to the console it was started from. Does nothing where stdout is always there.
void useParentConsole();

} // namespace wb::platform
