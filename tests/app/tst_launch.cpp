// The window's command line: its options, and workbooks handed over by "Open with".
#include "launcharguments.h"
#include "widget.h"
#include "windowdriver.h"

#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

// Checks the two halves of a start from the command line. LaunchArguments::parse sorts the
// arguments into options, workbook names and an error text, which the table-driven test covers
// without a window. Widget::addCommandLineWorkbooks then takes names as a drop would: the first
// one decides, and a refusal shows a warning. The window tests prepare velPz in the current folder
// before making the Widget, since it determines the mode the window opens in.
class LaunchTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // With this file in the current folder the next Widget opens on its second mode tab. It has to
    // be written before the Widget is made.
    static void rememberModeTwo()
    {
        QFile f(QStringLiteral("velPz"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[set]\nway=1\ntt=0\nkey=1\n");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }

    void options_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("version");
        QTest::addColumn<bool>("help");
        QTest::addColumn<QStringList>("workbooks");
        QTest::addColumn<QString>("error");
        QTest::newRow("nothing") << QStringList{} << false << false << QStringList{} << "";
        QTest::newRow("workbooks") << QStringList{"/d/a.xlsx", "b.xls"} << false << false
                                   << QStringList{"/d/a.xlsx", "b.xls"} << "";
        // Options are recognised after a workbook name too, and the names are still collected.
        QTest::newRow("version among workbooks") << QStringList{"a.xlsx", "--version"} << true << false
                                                 << QStringList{"a.xlsx"} << "";
        QTest::newRow("help") << QStringList{"-h"} << false << true << QStringList{} << "";
        // The "--" itself is dropped, and what follows counts as a name even with a leading dash.
        QTest::newRow("after --, names only") << QStringList{"--", "--version", "-x.xls"} << false << false
                                              << QStringList{"--version", "-x.xls"} << "";
        // The toolkit's own options are gone by then in the real run; before it starts, an
        // unknown option must not hide --version.
        QTest::newRow("unknown option, then version") << QStringList{"-platform", "offscreen", "--version"} << true
                                                      << false << QStringList{"offscreen"}
                                                      << "unknown option -platform";
        QTest::newRow("empty argument skipped") << QStringList{""} << false << false << QStringList{} << "";
    }
    void options()
    {
        QFETCH(QStringList, arguments);
        // parse expects the program name first and skips it; without it the first real argument
        // would be lost.
        arguments.prepend(QStringLiteral("velmoexcel"));
        const LaunchArguments launch = LaunchArguments::parse(arguments);
        QTEST(launch.version, "version");
        QTEST(launch.help, "help");
        QTEST(launch.workbooks, "workbooks");
        QTEST(launch.error, "error");
    }

    void workbooksJoinModeOne()
    {
        // Starting in the second mode shows that the handover itself switches the window back to
        // the first.
        rememberModeTwo();
        Widget w;
        auto *list1 = child<QTableWidget>(w, "tableWidget_list1");
        auto *list2 = child<QTableWidget>(w, "tableWidget_list2");
        QCOMPARE(child<QTabWidget>(w, "tabWidget_1")->currentIndex(), 1);
        ModalDriver modals;
        // The folder "sub" does not exist: the ".." is resolved in the text of the path, so the
        // tooltip below shows the path without it.
        const QString other = m_dir.filePath(QStringLiteral("sub/../报表.xlsx"));
        // notes.txt gets in because the first name, a.xls, has a proper ending; the repeated a.xls
        // becomes a second row.
        w.addCommandLineWorkbooks({QStringLiteral("a.xls"), other, QStringLiteral("notes.txt"),
                                   QStringLiteral("a.xls")});
        QVERIFY(modals.boxes.isEmpty());
        QCOMPARE(child<QTabWidget>(w, "tabWidget_1")->currentIndex(), 0);
        QCOMPARE(columnTexts(list1), (QStringList{"a.xls", "报表.xlsx", "notes.txt", "a.xls"}));
        QCOMPARE(tooltipAt(list1, 0, 0), m_dir.filePath(QStringLiteral("a.xls"))); // resolved against the folder
        QCOMPARE(tooltipAt(list1, 1, 0), m_dir.filePath(QStringLiteral("报表.xlsx")));
        // The keyword column alone: nothing went to the second mode's list.
        QCOMPARE(list2->columnCount(), 1);

        w.addCommandLineWorkbooks({}); // a start without workbooks changes nothing
        QCOMPARE(list1->rowCount(), 4);
    }

    void refusedAsADropWouldBe()
    {
        QFile::remove(QStringLiteral("velPz"));
        Widget w;
        ModalDriver modals;
        // The first name fails for its upper-case ending, and b.xlsx, good by itself, is refused
        // with it.
        w.addCommandLineWorkbooks({QStringLiteral("/data/REPORT.XLS"), QStringLiteral("/data/b.xlsx")});
        QCOMPARE(child<QTableWidget>(w, "tableWidget_list1")->rowCount(), 0);
        QCOMPARE(modals.boxes.size(), 1);
        // The name as the system writes it: Z:\data\REPORT.XLS on Windows.
        const QString shown = QDir::toNativeSeparators(QFileInfo(QStringLiteral("/data/REPORT.XLS")).absoluteFilePath());
        // The text after "@" is the driver's snapshot of the window; none is set here, so the line
        // ends there.
        QCOMPARE(modals.warnings(&w).first(),
                 QStringLiteral("警告 命令行给出的文件未加入列表: 第一个文件 %1 的名称不以xls或xlsx结尾 @").arg(shown));
    }
};

QTEST_MAIN(LaunchTest)
#include "tst_launch.moc"
