// Windows side of os.h: cross-built with mingw-w64 and tested under Wine (see docs/windows.md).
#include "os.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <io.h>
#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace wb::platform {

void syncFolder(const QString &)
{
    // The new file was flushed (FlushFileBuffers) before ReplaceFileW or MoveFileEx with
    // MOVEFILE_WRITE_THROUGH; NTFS journals the rename. There is no handle to a folder to flush.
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

QStringList expandWildcards(const QString &argument)
{
    const QFileInfo info(argument);
    const QString pattern = info.fileName();
    if (!pattern.contains(u'*') && !pattern.contains(u'?'))
        return {argument};
    const QDir folder = info.dir();
    const QStringList names = folder.entryList({pattern}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    if (names.isEmpty())
        return {argument};
    QStringList paths;
    const QString prefix = argument.left(argument.size() - pattern.size());
    for (const QString &name : names)
        paths << prefix + name;
    return paths;
}

void writeText(std::FILE *stream, const QString &text)
{
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        std::fflush(stream); // what went through stdio first comes out first
        const auto *chars = reinterpret_cast<const wchar_t *>(text.utf16());
        DWORD left = DWORD(text.size());
        while (left > 0) {
            DWORD written = 0;
            if (!WriteConsoleW(handle, chars, left, &written, nullptr) || written == 0)
                break;
            chars += written;
            left -= written;
        }
        return;
    }
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

void useParentConsole()
{
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
}

namespace {

std::wstring nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

FileIdentity identityOfHandle(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info))
        return {};
    FileIdentity id;
    id.known = true;
    id.device = info.dwVolumeSerialNumber;
    id.file = std::uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    id.size = std::int64_t(std::uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow);
    const std::uint64_t ticks = std::uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32 | info.ftLastWriteTime.dwLowDateTime;
    id.modifiedNs = (std::int64_t(ticks) - 116444736000000000LL) * 100; // 100 ns steps since 1601
    return id;
}

HANDLE handleOf(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

// The name of the object that says a temporary's writer still lives. It is named by the file's
// volume and number, so every spelling of the path (drive, UNC, short names) finds it, and kept
// in the global namespace, so that runs in other sessions find it too.
std::wstring writerMarkName(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info))
        return {};
    const std::uint64_t number = std::uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    return QStringLiteral("Global\\velmoexcel-save-%1-%2")
        .arg(info.dwVolumeSerialNumber, 8, 16, QLatin1Char('0'))
        .arg(number, 16, 16, QLatin1Char('0'))
        .toStdWString();
}

bool writerLives(const std::wstring &mark)
{
    const HANDLE object = OpenEventW(SYNCHRONIZE, FALSE, mark.c_str());
    if (object) {
        CloseHandle(object);
        return true;
    }
    // Denied: another user's writer holds it. Only a missing object means the writer is gone.
    return GetLastError() != ERROR_FILE_NOT_FOUND;
}

} // namespace

FileIdentity fileIdentity(const QString &path)
{
    // Attributes only, sharing everything: looking must not get in another program's way.
    const HANDLE handle = CreateFileW(nativePath(path).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    const FileIdentity id = identityOfHandle(handle);
    CloseHandle(handle);
    return id;
}

FileIdentity fileIdentity(QFile &open)
{
    if (open.handle() < 0)
        return {};
    return identityOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(open.handle())));
}

std::int64_t nowNs()
{
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    const std::uint64_t ticks = std::uint64_t(now.dwHighDateTime) << 32 | now.dwLowDateTime;
    return (std::int64_t(ticks) - 116444736000000000LL) * 100;
}

QString systemErrorText(SystemError code)
{
    return qt_error_string(code); // Windows words it in the user's language
}

bool isSharingViolation(SystemError code)
{
    return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
}

SystemError syncFile(QFile &open)
{
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(open.handle()));
    if (handle == INVALID_HANDLE_VALUE || !FlushFileBuffers(handle))
        return SystemError(GetLastError());
    return 0;
}

NewFile::~NewFile()
{
    if (m_handle != -1)
        CloseHandle(handleOf(m_handle));
    if (!m_replaced && !m_path.isEmpty())
        DeleteFileW(nativePath(m_path).c_str());
    if (m_writerMark)
        CloseHandle(handleOf(m_writerMark));
}

SystemError NewFile::create(const QString &path, const QString &)
{
    // Shared for reading only (the backup's manifest takes the new version's digest from it before
    // the rename), never for deleting: that is the mark of a temporary in use (DeleteFileW of
    // another run fails on it). Permissions and owner: ReplaceFileW keeps the replaced file's.
    const HANDLE handle = CreateFileW(nativePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return SystemError(GetLastError());
    m_path = path;
    m_handle = reinterpret_cast<std::intptr_t>(handle);
    // ReplaceFileW opens the new file without sharing, so replace() must close it first: from
    // then until the rename a named object marks the writer alive instead. The system drops it
    // with the process, however that ends. Without it (no such object allowed here) the file
    // is unmarked for that moment.
    const std::wstring mark = writerMarkName(handle);
    if (!mark.empty())
        m_writerMark = reinterpret_cast<std::intptr_t>(CreateEventW(nullptr, TRUE, FALSE, mark.c_str()));
    return 0;
}

SystemError NewFile::write(const char *data, std::int64_t size)
{
    while (size > 0) {
        DWORD written = 0;
        const DWORD chunk = DWORD(std::min<std::int64_t>(size, 1 << 30));
        if (!WriteFile(handleOf(m_handle), data, chunk, &written, nullptr))
            return SystemError(GetLastError());
        if (written == 0)
            return ERROR_DISK_FULL;
        data += written;
        size -= written;
    }
    return 0;
}

SystemError NewFile::sync()
{
    return FlushFileBuffers(handleOf(m_handle)) ? 0 : SystemError(GetLastError());
}

FileIdentity NewFile::identity()
{
    return identityOfHandle(handleOf(m_handle));
}

SystemError NewFile::replace(const QString &target)
{
    // ReplaceFileW takes only a closed file: from here until the rename the writer's mark
    // (create()) keeps sweeps for leftovers away from it.
    CloseHandle(handleOf(m_handle));
    m_handle = -1;
    const std::wstring from = nativePath(m_path), to = nativePath(target);
    // A read-only workbook is one its owner means to keep as it is; ReplaceFileW would replace it
    // all the same on some file systems.
    const DWORD attributes = GetFileAttributesW(to.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return SystemError(ERROR_ACCESS_DENIED);
    SystemError code = 0;
    // Another program (an indexer, a virus scanner, a sync client) may hold the target for a
    // moment, or a sweep for leftovers the new file for less; one that keeps it open is
    // reported as having the workbook open. Short waits first, about a second in all.
    for (int attempt = 0; attempt < 25; ++attempt) {
        if (attempt > 0)
            QThread::msleep(std::min(50UL, 1UL << (attempt - 1)));
        const bool exists = GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES;
        // ReplaceFileW keeps the replaced file's attributes, permissions and creation time.
        if (exists && ReplaceFileW(to.c_str(), from.c_str(), nullptr,
                                   REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr)) {
            m_replaced = true;
            return 0;
        }
        code = exists ? SystemError(GetLastError()) : 0;
        if (isSharingViolation(code))
            continue;
        // Not every file system offers ReplaceFileW (some network shares, FAT): a plain rename.
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            m_replaced = true;
            return 0;
        }
        code = SystemError(GetLastError());
        if (!isSharingViolation(code))
            return code;
    }
    return code;
}

bool removeAbandonedTemporary(const QString &path)
{
    // A writer holds its file open without sharing, so this fails while it writes; once it
    // has closed the file for the rename, its mark says it lives. The file is removed through
    // this handle, so what goes is the file whose mark was looked for. A link is not followed.
    const HANDLE handle = CreateFileW(nativePath(path).c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    bool removed = false;
    const std::wstring mark = writerMarkName(handle);
    if (!mark.empty() && !writerLives(mark)) {
        FILE_DISPOSITION_INFO dispose{TRUE};
        removed = SetFileInformationByHandle(handle, FileDispositionInfo, &dispose, sizeof dispose) != 0;
    }
    CloseHandle(handle);
    return removed;
}

std::int64_t processId()
{
    return std::int64_t(GetCurrentProcessId());
}

unsigned usableCores()
{
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        unsigned n = 0;
        for (; process != 0; process &= process - 1)
            ++n;
        return n;
    }
    return unsigned(std::max(QThread::idealThreadCount(), 1));
}

} // namespace wb::platform
