#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>

class QFile;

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

// The files a command-line argument names. Windows shells leave `reports\*.xlsx` to the program,
// so there a name with * or ? is expanded (in name order; a pattern matching nothing stays as
// given, to be reported missing); Unix shells have expanded it already.
QStringList expandWildcards(const QString &argument);

// Writes `text` to `stream` (stdout or stderr) so that it reads right where it goes: a
// Windows console gets it through the console's Unicode interface (no code page can hold
// every name), a file or pipe on Windows gets UTF-8; elsewhere it is written in the locale's
// encoding, as every other program there does.
void writeText(std::FILE *stream, const QString &text);

// A program built for the window (no console of its own on Windows) writes --version and
// --help to the console it was started from. Does nothing where stdout is always there.
void useParentConsole();

// What tells one version of a file from another without reading it: which file the name leads
// to (device and file number, so a rename over it shows), its size and its modification time.
struct FileIdentity
{
    bool known = false; // false: the file is missing or cannot be looked at
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::int64_t size = -1;
    std::int64_t modifiedNs = 0; // nanoseconds since 1970 (Windows: in 100 ns steps)

    bool operator==(const FileIdentity &o) const
    {
        return known == o.known && device == o.device && file == o.file && size == o.size && modifiedNs == o.modifiedNs;
    }
    bool operator!=(const FileIdentity &o) const { return !(*this == o); }
};

// The identity of the file a name leads to now (links followed).
FileIdentity fileIdentity(const QString &path);
// The identity of a file open for reading.
FileIdentity fileIdentity(QFile &open);
// Nanoseconds since 1970 now, on the clock that stamps modification times.
std::int64_t nowNs();

// How many cores this process may run on (its affinity, which taskset or a job object may
// narrow), at least 1: threads beyond that only take turns and hold memory.
unsigned usableCores();

// An error code of the system (errno; Windows: GetLastError), 0 for none.
using SystemError = int;
// A system error code in the user's words.
QString systemErrorText(SystemError code);
// Whether the error means that another program has the file open and does not share it
// (Windows' sharing and lock violations); never on POSIX systems.
bool isSharingViolation(SystemError code);

// Puts what was written to an open file on the disk (fsync; Windows: FlushFileBuffers).
SystemError syncFile(QFile &open);

// A new file written from start to end, then put in the place of another. While it is open it
// is marked as in use, so that removeAbandonedTemporary leaves it alone.
class NewFile
{
public:
    NewFile() = default;
    ~NewFile(); // closes, and removes the file unless it replaced its target
    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;

    // Creates path, which must not exist. The file takes the permissions (and, where the
    // system allows, the owner) of likeFile when that exists.
    SystemError create(const QString &path, const QString &likeFile);
    SystemError write(const char *data, std::int64_t size); // all of it, or an error
    SystemError sync();                                    // data and size on the disk
    FileIdentity identity();
    // Puts this file in the place of target (replacing it in one step; the old file's
    // attributes stay where the system keeps them with the name) and closes it. Windows retries
    // for about a second while another program holds target without sharing it.
    SystemError replace(const QString &target);
    const QString &path() const { return m_path; }

private:
    QString m_path;
    std::intptr_t m_handle = -1;
    std::intptr_t m_writerMark = 0; // Windows: marks the writer alive while the file is closed
    bool m_replaced = false;
};

// Removes a temporary file whose writer is gone (killed, or the machine stopped): one no
// running process holds open. False when it is in use or cannot be removed.
bool removeAbandonedTemporary(const QString &path);

// This process's id, for names of temporary files.
std::int64_t processId();

} // namespace wb::platform
