// Format detection: the first bytes decide, never the file name.
#include "workbook.h"

#include "cfb/compound_directory.h"
#include "file_error.h"
#include "ooxml/ooxml_workbook.h"

#include <QFile>
#include <QFileInfo>

namespace wb {

std::unique_ptr<Workbook> Workbook::open(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        throwFileError(path, QStringLiteral("does not exist"));
    if (fi.isDir())
        throwFileError(path, QStringLiteral("is a folder, not a workbook"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throwFileError(path, QStringLiteral("cannot be read: %1").arg(file.errorString()));
    if (file.size() > qint64(4) << 30)
        throwFileError(path, QStringLiteral("is too large to open (over 4 GiB)"));
    const QByteArray head = file.peek(8);
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06")) {
        return std::make_unique<ooxml::OoxmlWorkbook>(path, readWholeFile(file, path));
    }
    if (head == QByteArray(cfb::kSignature, 8)) {
        const QByteArray all = file.readAll();
        QStringList names;
        if (!cfb::listDirectory(std::string_view(all.constData(), std::size_t(all.size())), names))
            throwFileError(path, QStringLiteral("is damaged: its compound file directory cannot be read"));
        if (names.contains(QLatin1String("EncryptionInfo")) || names.contains(QLatin1String("EncryptedPackage")))
            throwFileError(path, QStringLiteral("is password-protected"));
        if (names.contains(QLatin1String("Workbook"), Qt::CaseInsensitive))
            throwFileError(path, QStringLiteral("is an .xls (BIFF8) workbook, which is not supported yet"));
        if (names.contains(QLatin1String("Book"), Qt::CaseInsensitive))
            throwFileError(path, QStringLiteral("is an .xls workbook from Excel 95 or older (BIFF5), which is not supported"));
        throwFileError(path, QStringLiteral("is not an Excel workbook"));
    }
    throwFileError(path, QStringLiteral("is not an Excel workbook"));
}

} // namespace wb
