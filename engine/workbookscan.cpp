#include "workbookscan.h"

#include "platform/open_elsewhere.h"
#include "workbook.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace workbookscan {

namespace {

bool isWorkbook(const QString &path, const QString &name, Names names)
{
    if (wb::platform::isOwnerOrLockFile(name))
        return false;
    if (names == Names::Window)
        return path.endsWith(QLatin1String(".xls")) || path.endsWith(QLatin1String(".xlsx"));
    for (const char *suffix : {".xls", ".xlsx", ".xlsm"})
        if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    return name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) && wb::Workbook::isXmlSpreadsheetFile(path);
}

class Walk
{
public:
    Walk(Names names, QStringList *found) : m_names(names), m_found(found) {}

    void scan(const QString &path, bool onlyRoot)
    {
        // Each real folder is walked once: a link back to an ancestor would otherwise recurse
        // for ever. A missing or unreadable folder has no canonical path or no entries.
        const QString real = QFileInfo(path).canonicalFilePath();
        if (real.isEmpty() || m_visited.contains(real))
            return;
        m_visited.insert(real);

        QString prefix = QDir::fromNativeSeparators(path);
        if (!prefix.endsWith(QLatin1Char('/')))
            prefix += QLatin1Char('/');
        // The default listing: hidden entries left out, names sorted ignoring case, files and
        // folders interleaved, so a subfolder's workbooks land where its name falls.
        const QFileInfoList entries = QDir(path).entryInfoList();
        for (const QFileInfo &entry : entries) {
            if (entry.isFile()) {
                const QString file = prefix + entry.fileName();
                if (isWorkbook(file, entry.fileName(), m_names))
                    m_found->append(file);
                continue;
            }
            if (onlyRoot)
                continue;
            const QString name = entry.fileName();
            if (name == QLatin1String(".") || name == QLatin1String(".."))
                continue;
            qDebug() << "Entry Dir" << entry.absoluteFilePath();
            scan(entry.absoluteFilePath(), false);
        }
    }

private:
    Names m_names;
    QStringList *m_found;
    QSet<QString> m_visited;
};

} // namespace

void scan(const QString &folder, bool withSubfolders, Names names, QStringList *found)
{
    Walk(names, found).scan(folder, !withSubfolders);
}

} // namespace workbookscan
