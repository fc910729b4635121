#include "os.h"

#include "../file_error.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <sched.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace wb::platform {

void syncFolder(const QString &folder)
{
    const QByteArray dir = QFile::encodeName(folder);
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString fileKey(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath(); // empty for a missing file
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

bool isTerminal(std::FILE *stream)
{
    return ::isatty(::fileno(stream)) == 1;
}

bool displayAvailable()
{
#ifdef Q_OS_MACOS
    return true;
#else
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#endif
}

QStringList expandWildcards(const QString &argument)
{
    return {argument};
}

void writeText(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

void useParentConsole() {}

namespace {

FileIdentity identityOf(const struct stat &st)
{
    FileIdentity id;
    id.known = true;
    id.device = std::uint64_t(st.st_dev);
    id.file = std::uint64_t(st.st_ino);
    id.size = std::int64_t(st.st_size);
    id.modifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return id;
}

SystemError lastError()
{
    return errno ? errno : EIO;
}

} // namespace

FileIdentity fileIdentity(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return identityOf(st);
}

FileIdentity fileIdentity(QFile &open)
{
    struct stat st;
    if (open.handle() < 0 || ::fstat(open.handle(), &st) != 0)
        return {};
    return identityOf(st);
}

std::int64_t nowNs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

QString systemErrorText(SystemError code)
{
    return systemReason(code);
}

bool isSharingViolation(SystemError)
{
    return false;
}

SystemError syncFile(QFile &open)
{
    while (::fsync(open.handle()) != 0) {
        if (errno != EINTR)
            return lastError();
    }
    return 0;
}

NewFile::~NewFile()
{
    if (m_handle < 0)
        return;
    if (!m_replaced)
        ::unlink(QFile::encodeName(m_path).constData()); // while still locked: nobody else takes it meanwhile
    ::close(int(m_handle));
}

SystemError NewFile::create(const QString &path, const QString &likeFile)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat like;
    const bool hasLike = !likeFile.isEmpty() && ::stat(QFile::encodeName(likeFile).constData(), &like) == 0;
    // The lock is the mark of a temporary in use; the system drops it when the process ends,
    // however it ends. Until it is taken, another save's sweep for leftovers may find the new
    // file unlocked and remove it: taking the lock waits for such a sweep, and a file it
    // removed meanwhile is made again.
    int fd = -1;
    for (int attempt = 0;; ++attempt) {
        // Private until it has the target's permissions: it holds the same data.
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, hasLike ? 0600 : 0666);
        if (fd < 0)
            return lastError();
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat open, named;
        if (::fstat(fd, &open) == 0 && ::lstat(name.constData(), &named) == 0 && open.st_dev == named.st_dev
            && open.st_ino == named.st_ino)
            break;
        ::close(fd);
        if (attempt == 100)
            return EAGAIN;
    }
    m_path = path;
    m_handle = fd;
    if (hasLike) {
        // Owner first: changing it may clear the set-id bits that the mode then restores.
        if (::fchown(fd, like.st_uid, like.st_gid) != 0) {
            // Not allowed (not root, or a group the user is not in): the user owns the new file.
        }
        if (::fchmod(fd, like.st_mode & 07777) != 0)
            return lastError();
    }
    return 0;
}

SystemError NewFile::write(const char *data, std::int64_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(int(m_handle), data, std::size_t(std::min<std::int64_t>(size, 1 << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        if (n == 0)
            return ENOSPC;
        data += n;
        size -= n;
    }
    return 0;
}

SystemError NewFile::sync()
{
    // Data and size on the disk before the rename: after a power cut the name then leads to
    // either the old file or the whole new one.
    while (::fsync(int(m_handle)) != 0) {
        if (errno != EINTR)
            return lastError();
    }
    return 0;
}

FileIdentity NewFile::identity()
{
    struct stat st;
    if (m_handle < 0 || ::fstat(int(m_handle), &st) != 0)
        return {};
    return identityOf(st);
}

SystemError NewFile::replace(const QString &target)
{
    if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(target).constData()) != 0)
        return lastError();
    m_replaced = true;
    ::close(int(m_handle));
    m_handle = -1;
    return 0;
}

bool removeAbandonedTemporary(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool removed = false;
    // A writer holds the lock for as long as it lives; a free lock means the writer is gone.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        struct stat open, named;
        if (::fstat(fd, &open) == 0 && ::lstat(name.constData(), &named) == 0 && open.st_dev == named.st_dev
            && open.st_ino == named.st_ino && S_ISREG(named.st_mode))
            removed = ::unlink(name.constData()) == 0;
    }
    ::close(fd);
    return removed;
}

std::int64_t processId()
{
    return std::int64_t(::getpid());
}

unsigned usableCores()
{
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return unsigned(CPU_COUNT(&set));
#endif
    return std::max(std::thread::hardware_concurrency(), 1u);
}

} // namespace wb::platform
