// Format detection: the first bytes decide, never the file name.
#include "workbook.h"

#include "biff/biff_workbook.h"
#include "cfb/compound_directory.h"
#include "cfb/compound_file.h"
#include "file_error.h"
#include "ooxml/ooxml_workbook.h"
#include "xmlss/xmlss_workbook.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace wb {

// Goes from file checks to binary signatures to XML text, and each way out is a finished workbook
// or a throw. peek() does not move the read position, so read() still starts at the first byte
// after the detection.
std::unique_ptr<Workbook> Workbook::open(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        throwFileFailure(path, Message::tr("%1 does not exist."));
    if (fi.isDir())
        throwFileFailure(path, Message::tr("%1 is a folder, not a workbook."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throwFileFailure(path, Message::tr("%1 cannot be read: %2."), fileReason(file));
    if (file.size() > qint64(4) << 30)
        throwFileFailure(path, Message::tr("%1 is too large to open (over 4 GiB)."));
    // The version read, taken before reading: a save later replaces only that version.
    const platform::FileIdentity identity = platform::fileIdentity(file);
    // A file modified 1 s before this point gets a hash, since its time stamp alone might not
    // reveal another write; one modified an hour ago does not.
    const bool needsHash = platform::identityNeedsHash(identity, platform::nowNs());
    QByteArray sha256;
    const auto read = [&] {
        std::string bytes = readWholeFile(file, path);
        if (needsHash)
            sha256 = QCryptographicHash::hash(QByteArray::fromRawData(bytes.data(), int(bytes.size())),
                                              QCryptographicHash::Sha256);
        return bytes;
    };
    // read() has already run while the argument was being built, so sha256 is final when it is
    // copied here. It stays empty when no hash was needed, and writeAtomically() then compares the
    // identity alone.
    const auto known = [&](std::unique_ptr<Workbook> workbook) {
        workbook->m_readIdentity = identity;
        workbook->m_readSha256 = sha256;
        return workbook;
    };
    const QByteArray head = file.peek(8);
    // Both are ZIP signatures: a local file header, or the end record with which an archive
    // without entries begins.
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06")) {
        return known(std::make_unique<ooxml::OoxmlWorkbook>(path, read()));
    }
    if (head == QByteArray(cfb::kSignature, 8)) {
        // A compound file: an .xls workbook, or an encrypted .xlsx.
        auto container = std::make_unique<cfb::CompoundFile>(read(), path);
        // Tested before the workbook streams, so a protected file gets this message and not the
        // general one below.
        if (container->hasStream(QStringLiteral("EncryptionInfo")) || container->hasStream(QStringLiteral("EncryptedPackage")))
            throwFileFailure(path, Message::tr("%1 is password-protected."));
        // Workbook (Excel 97 and later) or Book (Excel 5.0/95), in any letter case.
        if (container->hasStream(QStringLiteral("Workbook")) || container->hasStream(QStringLiteral("Book")))
            return known(std::make_unique<biff::BiffWorkbook>(path, std::move(container)));
        throwFileFailure(path, Message::tr("%1 is not an Excel workbook."));
    }
    // Excel 4.0 and older wrote their records straight into the file, starting with a BOF.
    if (head.size() >= 4 && biff::isOldBof(uint16_t(uint8_t(head[0]) | uint8_t(head[1]) << 8)) && uint8_t(head[2]) <= 16
        && head[3] == 0)
        biff::throwOldVersion(path);
    // An XML Spreadsheet 2003 workbook, whatever its name (often .xls): by its root element.
    const std::string start = file.peek(65536).toStdString();
    if (xmlss::isXmlSpreadsheet(start))
        return known(std::make_unique<xmlss::XmlSsWorkbook>(path, read()));
    // Reached only when the root element did not match, so the message can say more than the last
    // one.
    if (xmlss::looksLikeXml(start))
        throwFileFailure(path, Message::tr("%1 is an XML file but not an Excel workbook (XML Spreadsheet 2003)."));
    throwFileFailure(path, Message::tr("%1 is not an Excel workbook."));
}

std::unique_ptr<Workbook> Workbook::openXmlSpreadsheet(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throwFileFailure(path, Message::tr("%1 cannot be read: %2."), fileReason(file));
    // open() would accept the other formats too; this test limits the call to one of them.
    if (!xmlss::isXmlSpreadsheet(file.peek(65536).toStdString()))
        throwFileFailure(path, Message::tr("%1 is not an XML spreadsheet (XML Spreadsheet 2003)."));
    // open() uses a QFile of its own and repeats the detection, so this handle is released first.
    file.close();
    return open(path);
}

// The identity, the hash and the hook are passed on only when target equals m_path. For another
// target there is no version read to protect, and the remaining check is that no other program has
// it open.
void Workbook::writeFile(const QString &target, const std::function<void(QIODevice &)> &produce)
{
    platform::ReplaceChecks checks;
    checks.notOpenElsewhere = true;
    const bool own = target == m_path;
    if (own) {
        checks.readIdentity = m_readIdentity;
        checks.readSha256 = m_readSha256;
        checks.beforeReplace = m_beforeReplace;
    }
    const platform::FileIdentity written = platform::writeAtomically(target, target, produce, checks);
    // Reached only after a successful replacement. When writeAtomically() throws, the members go
    // on describing the version that was read.
    m_lastWritten = written;
    if (own) {
        // Otherwise the next save would meet this output on disk and refuse it as another
        // program's change.
        m_readIdentity = written;
        m_readSha256.clear(); // our own bytes: whoever writes next changes the file's identity
    }
}

bool Workbook::isXmlSpreadsheetFile(const QString &path)
{
    // A file that cannot be opened counts as a no, without an error.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && xmlss::isXmlSpreadsheet(file.read(65536).toStdString());
}

bool Workbook::isOwnFile(const QString &target) const
{
    const QFileInfo own(m_path), other(target);
    // canonicalFilePath() is empty for a missing file, so a missing target would otherwise equal
    // an m_path that has been deleted as well.
    if (!other.exists())
        return false;
    return own.canonicalFilePath() == other.canonicalFilePath();
}

} // namespace wb
