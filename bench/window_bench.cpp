// Times a whole run through the window, offscreen: the workbooks of a folder are dropped on it,
// the pairs of a TSV file go through the text view, the start button is clicked, and the clock
// stops at the final caption. Prints seconds and the most threads the process had at once.
//   bench_window FOLDER PAIRS.tsv
#include "widget.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

int threadCount()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    return 0;
}

void quietDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietDebug); // the workers' line per pair would dominate the time
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_window FOLDER PAIRS.tsv\n");
        return 2;
    }
    QDir::setCurrent(QDir::tempPath()); // the window's settings file goes there
    Widget window;

    QList<QUrl> urls;
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const QString &name : folder.entryList({QStringLiteral("*.xlsx"), QStringLiteral("*.xls")}, QDir::Files, QDir::Name))
        urls << QUrl::fromLocalFile(folder.absoluteFilePath(name));
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);

    QFile pairsFile(QString::fromLocal8Bit(argv[2]));
    if (!pairsFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return 1;
    QStringList finds, replacements;
    QTextStream in(&pairsFile);
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        const QStringList columns = in.readLine().split(QLatin1Char('\t'));
        finds << columns.value(0);
        replacements << columns.value(1);
    }
    window.findChild<QRadioButton *>(QStringLiteral("radioButton_key"))->setChecked(true);
    window.findChild<QTabWidget *>(QStringLiteral("tabWidget_1"))->setCurrentIndex(0);
    window.findChild<QTabWidget *>(QStringLiteral("tabWidget_2"))->setCurrentIndex(1);
    window.findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit_s1"))->setPlainText(finds.join('\n'));
    window.findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit_s2"))->setPlainText(replacements.join('\n'));

    auto *start = window.findChild<QPushButton *>(QStringLiteral("pushButton_replace"));
    int mostThreads = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { mostThreads = qMax(mostThreads, threadCount()); });
    sampler.start(10);
    QElapsedTimer clock;
    QTimer::singleShot(0, [&] {
        clock.start();
        start->click();
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (start->text().contains(QStringLiteral("替换完成"))) {
            std::printf("%d workbooks: %.3f s, at most %d threads\n", urls.size(), clock.nsecsElapsed() / 1e9,
                        mostThreads);
            app.quit();
        }
    });
    poll.start(1);
    return app.exec();
}
