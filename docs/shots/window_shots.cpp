// The README's pictures of the window in Mode 2 and after a finished run, taken as a user would
// see them: workbooks dropped on the window, cells typed, the start button clicked.
//   window_shots WORK_FOLDER OUT_FOLDER      (docs/shots/make-shots.sh runs it under Xvfb)
#include "widget.h"
#include "windowdriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

namespace {

// Keeps handling events for about ms milliseconds, so that queued layout and paint work is done
// before a picture is taken; a plain sleep would leave it waiting.
void settle(int ms = 300)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// File URLs as a drop from a file manager carries them, in the order of names. Whether the files
// exist is not checked here.
QList<QUrl> urls(const QString &folder, const QStringList &names)
{
    QList<QUrl> out;
    for (const QString &name : names)
        out << QUrl::fromLocalFile(QDir(folder).filePath(name));
    return out;
}

bool modeTwo(const QString &work, const QString &out)
{
    Widget w;
    w.resize(1280, 800);
    w.show();
    // Tabs count from 0, so this is the second one. Tab and radio button are set explicitly so
    // that the picture does not depend on how a new window starts.
    child<QTabWidget>(w, "tabWidget_1")->setCurrentIndex(1);
    child<QRadioButton>(w, "radioButton_key")->setChecked(true);
    const QStringList books{"华东区报价单.xlsx", "华北区报价单.xls", "华南区报价单.xlsx", "西南区报价单.xlsx"};
    if (!dragAndDrop(w, urls(work, books)))
        return false;
    // Columns 1 to 4 line up with books above: the second row's 华东区 in column 1 belongs to
    // 华东区报价单.xlsx. Reordering one list means reordering the other.
    const QList<QStringList> rows{{"联系人", "王芳", "陈静", "刘洋", "赵磊"},
                                  {"区域名称", "华东区", "华北区", "华南区", "西南区"},
                                  {"季度目标", "120万", "110万", "95万", "80万"},
                                  {"负责人电话", "138-0000-1111", "137-0000-3333", "139-0000-2222", "136-0000-4444"}};
    auto *grid = child<QTableWidget>(w, "tableWidget_list2");
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            typeInto(grid, r, c, rows[r][c]);
    settle();
    return w.grab().save(QDir(out).filePath("window-mode2.png"));
}

bool runFinished(const QString &work, const QString &out)
{
    Widget w;
    w.resize(1400, 900);
    w.show();
    child<QTabWidget>(w, "tabWidget_1")->setCurrentIndex(0);
    child<QRadioButton>(w, "radioButton_key")->setChecked(true);
    QStringList books;
    for (int i = 1; i <= 6; ++i)
        books << QStringLiteral("订单_%1.xlsx").arg(i);
    QStringList paths;
    for (const QString &book : books)
        paths << QDir(work).filePath(book);
    if (!listWorkbooksAndPairs(w, paths, {{"待处理", "已完成"}, {"取消", "已撤销"}}))
        return false;
    auto *start = child<QPushButton>(w, "pushButton_replace");
    start->click();
    QElapsedTimer clock;
    clock.start();
    // The end of the run is read from the button's text, so this must follow any change of that
    // wording. Events are handled while waiting, and the wait is bounded at 60 seconds.
    while (!start->text().contains(QStringLiteral("替换完成")) && clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    settle();
    return w.grab().save(QDir(out).filePath("window-run-finished.png"));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString work = QString::fromLocal8Bit(argv[1]), out = QString::fromLocal8Bit(argv[2]);
    QDir::setCurrent(work); // the window's settings file goes there
    // The second picture is not tried when the first fails. A wrong number of arguments gave 2
    // above, a failed picture gives 1.
    return modeTwo(work, out) && runFinished(work, out) ? 0 : 1;
}
