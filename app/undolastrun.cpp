// 撤销上次替换: the originals of the last run go back, except where a workbook has changed since.
#include "backupmanifest.h"
#include "runbackups.h"
#include "undobackups.h"
#include "widget.h"
#include "ui_widgetform.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>

// Checks that there is something to restore, asks, then starts a thread and returns while it
// works. The finished handler releases the locks and reports, so the locking here and the
// unlocking there must stay in step.
void Widget::undoLastRun()
{
    // The last run of this window, or after a restart the newest run kept on disk.
    const QString folder = !lastRunBackups.isEmpty() ? lastRunBackups : runbackups::latest();
    QVector<BackupEntry> entries;
    QString error;
    // The order of the tests matters: the manifest is read only if it exists, and the entries are
    // looked at only after a successful read.
    if (folder.isEmpty() || !QFileInfo::exists(QDir(folder).filePath(backupmanifest::fileName()))
        || !backupmanifest::read(QDir(folder).filePath(backupmanifest::fileName()), &entries, &error)
        || entries.isEmpty()) {
        QMessageBox::information(this, tr("撤销上次替换"), tr("上次替换没有保存过任何Excel文件, 没有可撤销的内容。"));
        return;
    }
    // The first 15 characters are date and time to the second (8 + 1 + 6); milliseconds and any
    // counter after them are cut off.
    const QString when = QDateTime::fromString(QFileInfo(folder).fileName().left(15), QStringLiteral("yyyyMMdd-HHmmss"))
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (QMessageBox::question(this, tr("撤销上次替换"),
                              tr("把上次替换(%1)保存过的%2个Excel文件还原成替换前的样子?").arg(when).arg(entries.size()))
        != QMessageBox::Yes)
        return;

    // Hashing and copying large workbooks takes a while: off the window's thread.
    auto result = std::make_shared<UndoBackups::Result>();
    // Both lambdas share ownership of the result, so it outlives whichever ends first. The window
    // reads it after the thread has finished, so no lock is needed.
    undoThread = QThread::create([folder, result] { *result = UndoBackups::run(folder); });
    setRunControlsEnabled(false);
    ui->pushButton_replace->setEnabled(false); // a run must not write what is being put back
    QApplication::setOverrideCursor(Qt::WaitCursor);
    connect(undoThread, &QThread::finished, this, [this, result] {
        QApplication::restoreOverrideCursor();
        undoThread->deleteLater();
        // Must be null before setRunControlsEnabled, which keeps its buttons disabled as long as
        // undoThread is set.
        undoThread = nullptr;
        setRunControlsEnabled(true);
        ui->pushButton_replace->setEnabled(true);
        QString text;
        if (!result->error.isEmpty())
            text = result->error;
        else
            text = tr("已还原%1个Excel文件。").arg(result->restored.size());
        QMessageBox box(result->ok() ? QMessageBox::Information : QMessageBox::Warning, tr("撤销上次替换"), text,
                        QMessageBox::Ok, this);
        if (!result->leftAlone.isEmpty()) {
            // The text names at most ten files and the details name them all: with 15 left alone,
            // 10 appear here and 15 there.
            box.setText(text + QLatin1Char('\n') + tr("以下%1个文件没有还原:").arg(result->leftAlone.size())
                        + QLatin1Char('\n') + result->leftAlone.mid(0, 10).join(QLatin1Char('\n')));
            box.setDetailedText(result->leftAlone.join(QLatin1Char('\n')));
        }
        if (!result->restored.isEmpty()) {
            QStringList shown;
            for (const QString &path : qAsConst(result->restored))
                shown << QDir::toNativeSeparators(path);
            const QString details = box.detailedText();
            // Puts the restored files ahead of the left-alone list set above, with a blank line
            // between when both exist.
            box.setDetailedText(tr("已还原:") + QLatin1Char('\n') + shown.join(QLatin1Char('\n'))
                                + (details.isEmpty() ? QString() : QStringLiteral("\n\n") + details));
        }
        box.exec();
    });
    // Started last, so that the handler is connected before the thread can finish.
    undoThread->start();
}
