#include "open_elsewhere.h"

#include "../file_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

namespace wb::platform {

namespace {

const QLatin1String kOwnerPrefix("~$");
const QLatin1String kLockPrefix(".~lock.");

// LibreOffice's lock file: one line of comma-separated fields ending in ';' (the user's name,
// the login name, the host, the time, the profile address), where a backslash escapes the next
// character.
QStringList lockFields(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QStringList fields{QString()};
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\\' && i + 1 < text.size())
            fields.last() += text.at(++i);
        else if (c == u',')
            fields << QString();
        else if (c == u';' || c == u'\n' || c == u'\r')
            break;
        else
            fields.last() += c;
    }
    return fields;
}

bool printable(const QString &name)
{
    if (name.trimmed().isEmpty())
        return false;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control || c == QChar::ReplacementCharacter)
            return false;
    return true;
}

// Excel's and WPS's owner file: the user name as a byte string after a length byte, in the
// system's code page, in a field of 54 bytes; then the same name in UTF-16 after a 2-byte
// length.
QString ownerFileUser(const QByteArray &bytes)
{
    if (bytes.size() >= 56) {
        const int units = uint8_t(bytes[54]) | uint8_t(bytes[55]) << 8;
        if (units > 0 && 56 + 2 * units <= bytes.size()) {
            const QString name = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 56), units);
            if (printable(name))
                return name.trimmed();
        }
    }
    const int length = bytes.isEmpty() ? 0 : uint8_t(bytes[0]);
    if (length > 0 && length <= 53 && length < bytes.size()) {
        const QByteArray raw = bytes.mid(1, length);
        QTextCodec::ConverterState state;
        QString name = QTextCodec::codecForName("UTF-8")->toUnicode(raw.constData(), raw.size(), &state);
        if (state.invalidChars > 0) // a Chinese system's code page
            name = QTextCodec::codecForName("GB18030")->toUnicode(raw);
        if (printable(name))
            return name.trimmed();
    }
    return QString();
}

} // namespace

bool isOwnerOrLockFile(const QString &fileName)
{
    return fileName.startsWith(kOwnerPrefix)
        || (fileName.startsWith(kLockPrefix) && fileName.endsWith(u'#') && fileName.size() > kLockPrefix.size() + 1);
}

QString lockFileUser(const QString &fileName, const QByteArray &bytes)
{
    if (fileName.startsWith(kLockPrefix)) {
        const QStringList fields = lockFields(bytes);
        for (int i : {0, 1}) // the name the user gave LibreOffice, else the login name
            if (i < fields.size() && printable(fields.at(i)))
                return fields.at(i).trimmed();
        return QString();
    }
    return ownerFileUser(bytes);
}

std::optional<OpenElsewhere> findOpenElsewhere(const QString &path)
{
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    const QString name = info.fileName();
    for (const QString &lock : {kOwnerPrefix + name, kLockPrefix + name + u'#'}) {
        const QString lockPath = folder.filePath(lock);
        const QFileInfo lockInfo(lockPath);
        if (!lockInfo.exists() && !lockInfo.isSymLink())
            continue;
        QFile file(lockPath);
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly))
            bytes = file.read(4096); // both kinds are a few hundred bytes at most
        return OpenElsewhere{lockPath, lockFileUser(lock, bytes)};
    }
    return std::nullopt;
}

QString openElsewhereMessage(const QString &path, const QString &user, const QString &lockFile)
{
    if (lockFile.isEmpty())
        return fileSentence(path, Message::tr("%1 is open in another program and was not saved: close it there and run "
                                              "again."));
    if (user.isEmpty())
        return fileSentence(path, Message::tr("%1 is open in another program and was not saved: close it there and run "
                                              "again, or delete the lock file %2 if no program has it open any more."),
                            QDir::toNativeSeparators(lockFile));
    return fileSentence(path, Message::tr("%1 is open in another program (by %2) and was not saved: close it there and "
                                          "run again, or delete the lock file %3 if no program has it open any more."),
                        user, QDir::toNativeSeparators(lockFile));
}

} // namespace wb::platform
