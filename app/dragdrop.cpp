// Workbooks dropped on the window join the list of the current mode.
#include "widget.h"
#include "ui_widgetform.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

// Only the first address is looked at, and only its last letters (no dot): a folder named
// "oldxls" passes, "report.XLS" does not.
void Widget::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty()) {
        event->ignore();
        return;
    }
    // toString() refuses QUrl::FullyDecoded for a whole address; this decodes every escape.
    const QString first = QUrl::fromPercentEncoding(urls.first().toEncoded());
    if (first.endsWith(QLatin1String("xls")) || first.endsWith(QLatin1String("xlsx")))
        event->acceptProposedAction();
    else
        event->ignore();
}

void Widget::dropEvent(QDropEvent *event)
{
    const bool modeOne = ui->tabWidget_1->currentIndex() == 0;
    QStringList &list = modeOne ? pathList1 : pathList2;
    for (const QUrl &url : event->mimeData()->urls())
        list << url.toLocalFile(); // empty for an address that is not a local file
    if (modeOne)
        addNameList1();
    else
        addNameList2();
}
