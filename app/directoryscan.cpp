// The folder scan that fills either workbook list.
#include "busycursor.h"
#include "widget.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

class WorkbookScan
{
public:
    explicit WorkbookScan(QStringList *found) : m_found(found) {}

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
                if (file.endsWith(QLatin1String(".xls")) || file.endsWith(QLatin1String(".xlsx")))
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
    QStringList *m_found;
    QSet<QString> m_visited;
};

} // namespace

// Appends the workbooks under path to saveList; subfolders only when onlyRoot is false.
void Widget::ergodic(QString path, QStringList *saveList, bool onlyRoot)
{
    BusyCursor busy; // a large tree takes a while and the window cannot repaint meanwhile
    WorkbookScan(saveList).scan(path, onlyRoot);
}
