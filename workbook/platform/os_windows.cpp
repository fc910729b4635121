// Windows side of os.h. Not built or run on the project's Linux machines: see docs/windows.md.
#include "os.h"

#include <QFileInfo>

#include <cstdio>
#include <io.h>

#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace wb::platform {

void syncFolder(const QString &)
{
    // QSaveFile has flushed the file (FlushFileBuffers) before MoveFileEx; NTFS journals the
    // rename. There is no handle to a folder to flush.
}

QString fileKey(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return (canonical.isEmpty() ? info.absoluteFilePath() : canonical).toLower();
}

bool isTerminal(std::FILE *stream)
{
    if (!_isatty(_fileno(stream)))
        return false;
    HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (!GetConsoleMode(console, &mode))
        return false;
    // Windows 10 and later understand "\r\033[K" once asked to; older consoles would print
    // the escape as text, so they get no bar.
    return SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

bool displayAvailable()
{
    return true;
}

void useParentConsole()
{
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
}

} // namespace wb::platform
