#include "file_error.h"

#include <cerrno>

namespace wb {

// The English texts are the C library's own (glibc), so an English line reads as it always did.
QString systemReason(int code)
{
    switch (code) {
    case EACCES: return Message::tr("Permission denied");
    case EPERM: return Message::tr("Operation not permitted");
    case ENOSPC: return Message::tr("No space left on device");
#ifdef EDQUOT
    case EDQUOT: return Message::tr("Disk quota exceeded");
#endif
    case EROFS: return Message::tr("Read-only file system");
    case ENOENT: return Message::tr("No such file or directory");
    case ENOTDIR: return Message::tr("Not a directory");
    case EISDIR: return Message::tr("Is a directory");
    case ENAMETOOLONG: return Message::tr("File name too long");
    case EMFILE: return Message::tr("Too many open files");
    case ENFILE: return Message::tr("Too many open files in system");
    case EIO: return Message::tr("Input/output error");
    case EBUSY: return Message::tr("Device or resource busy");
#ifdef ETXTBSY
    case ETXTBSY: return Message::tr("Text file busy");
#endif
    case EFBIG: return Message::tr("File too large");
    case ENOMEM: return Message::tr("Cannot allocate memory");
#ifdef ELOOP
    case ELOOP: return Message::tr("Too many levels of symbolic links");
#endif
    case EXDEV: return Message::tr("Invalid cross-device link");
    case EAGAIN: return Message::tr("Resource temporarily unavailable");
#ifdef ESTALE
    case ESTALE: return Message::tr("Stale file handle");
#endif
#ifdef ETIMEDOUT
    case ETIMEDOUT: return Message::tr("Connection timed out");
#endif
    case EINVAL: return Message::tr("Invalid argument");
    default: return Message::tr("system error %1").arg(code);
    }
}

QString fileReason(const QIODevice &file)
{
    // QFile keeps the system's sentence, not its code; the sentence names the code, because Qt
    // built it from that code. (errno itself may have moved on since.)
    const QString said = file.errorString();
#ifdef Q_OS_UNIX
    for (int code = 1; code < 256; ++code)
        if (qt_error_string(code) == said)
            return systemReason(code);
    return Message::tr("Unknown error");
#else
    return said; // Windows codes are not errno values; its sentences come in the user's language
#endif
}

} // namespace wb
