// Workbooks dropped on the window join the list of the current mode.
#include "platform/open_elsewhere.h"
#include "widget.h"
#include "ui_widgetform.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace {

// Only the first address is looked at, and only its last letters (no dot): a folder named
// "oldxls" passes, "report.XLS" does not.
bool acceptsDrop(const QList<QUrl> &urls)
{
    if (urls.isEmpty())
        return false;
    // toString() refuses QUrl::FullyDecoded for a whole address; this decodes every escape.
    const QString first = QUrl::fromPercentEncoding(urls.first().toEncoded());
    return first.endsWith(QLatin1String("xls")) || first.endsWith(QLatin1String("xlsx"));
}

} // namespace

void Widget::dragEnterEvent(QDragEnterEvent *event)
{
    if (acceptsDrop(event->mimeData()->urls()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void Widget::dropEvent(QDropEvent *event)
{
    addDropped(event->mimeData()->urls());
}

void Widget::addDropped(const QList<QUrl> &urls)
{
    const bool modeOne = ui->tabWidget_1->currentIndex() == 0;
    QStringList &list = modeOne ? pathList1 : pathList2;
    for (const QUrl &url : urls) {
        const QString file = url.toLocalFile(); // empty for an address that is not a local file
        // Another program's owner or lock file, dragged along with its workbook, is no workbook.
        if (!wb::platform::isOwnerOrLockFile(QFileInfo(file).fileName()))
            list << file;
    }
    if (modeOne)
        addNameList1();
    else
        addNameList2();
}

// What "Open with" in a file manager passes: the workbooks join Mode 1 as one drop onto its
// page would, under the same check, so a refusal is said rather than silently ignored.
void Widget::addCommandLineWorkbooks(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    ui->tabWidget_1->setCurrentIndex(0);
    if (!acceptsDrop(urls)) {
        warn(tr("警告"), tr("命令行给出的文件未加入列表: 第一个文件 %1 的名称不以xls或xlsx结尾")
                             .arg(QDir::toNativeSeparators(urls.first().toLocalFile())));
        return;
    }
    addDropped(urls);
}
