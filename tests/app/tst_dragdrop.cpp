// Workbooks dragged onto the window from a file manager.
#include "widget.h"
#include "windowdriver.h"

#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

// Drops lists of addresses on a fresh Widget and checks whether the drop is accepted and what the
// lists then show. The first address decides about the whole drop; after that the others join
// whatever their ending, except owner and lock files. The settings file velPz is removed before a
// Widget is made, so that the window starts in its first mode.
class DragDropTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }

    void firstAddressDecides_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("rows");
        // The paths need not exist: a drop is judged by name and nothing is opened.
        const auto file = [](const char *path) { return QUrl::fromLocalFile(QString::fromUtf8(path)); };
        // The ending is compared with case, so XLS is refused.
        QTest::newRow("upper-case ending") << QList<QUrl>{file("/data/report.XLS")} << false << QStringList();
        QTest::newRow("workbook then text file") << QList<QUrl>{file("/data/a.xlsx"), file("/data/notes.txt")} << true
                                                 << QStringList{"a.xlsx", "notes.txt"};
        QTest::newRow("text file first") << QList<QUrl>{file("/data/notes.txt"), file("/data/a.xlsx")} << false
                                         << QStringList();
        // The letters alone count, without a dot before them: "oldxls" passes.
        QTest::newRow("folder ending in the letters") << QList<QUrl>{file("/data/oldxls")} << true
                                                      << QStringList{"oldxls"};
        // %78 is an escaped "x": the address is decoded before its ending is compared, giving
        // b.xls.
        QTest::newRow("escaped ending") << QList<QUrl>{QUrl(QStringLiteral("file:///data/b.%78ls"))} << true
                                        << QStringList{"b.xls"};
        QTest::newRow("no address") << QList<QUrl>() << false << QStringList();
        QTest::newRow("owner and lock files dragged along")
            << QList<QUrl>{file("/data/报表.xlsx"), file("/data/~$报表.xlsx"), file("/data/.~lock.报表.xlsx#"),
                           file("/data/b.xls")}
            << true << QStringList{"报表.xlsx", "b.xls"};
        // Accepted for its ending, yet skipped when the rows are made: an accepted drop can add
        // nothing.
        QTest::newRow("an owner file first") << QList<QUrl>{file("/data/~$报表.xlsx")} << true << QStringList();
    }
    void firstAddressDecides()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(bool, accepted);
        QFETCH(QStringList, rows);
        QFile::remove(QStringLiteral("velPz"));
        Widget w;
        QCOMPARE(dragAndDrop(w, urls), accepted);
        QCOMPARE(columnTexts(child<QTableWidget>(w, "tableWidget_list1")), rows);
    }

    void dropsJoinTheCurrentMode()
    {
        QFile::remove(QStringLiteral("velPz"));
        Widget w;
        QTableWidget *list1 = child<QTableWidget>(w, "tableWidget_list1");
        QTableWidget *list2 = child<QTableWidget>(w, "tableWidget_list2");
        const QUrl a = QUrl::fromLocalFile(m_dir.filePath("a.xlsx"));
        const QUrl b = QUrl::fromLocalFile(m_dir.filePath("b.xls"));
        QVERIFY(dragAndDrop(w, {a}));
        QVERIFY(dragAndDrop(w, {a})); // listed twice
        QCOMPARE(columnTexts(list1), (QStringList{"a.xlsx", "a.xlsx"}));
        // The cell shows the bare file name; the full path is in the tooltip.
        QCOMPARE(tooltipAt(list1, 1, 0), a.toLocalFile());

        child<QTabWidget>(w, "tabWidget_1")->setCurrentIndex(1);
        // In the second mode a drop adds columns, in drop order, to the right of the keyword
        // column. The web address has no local path, so its column gets an empty header.
        QVERIFY(dragAndDrop(w, {b, a, QUrl(QStringLiteral("https://example.com/c.xlsx"))}));
        QCOMPARE(list1->rowCount(), 2);
        QCOMPARE(headerLabels(list2), (QStringList{"关键字", "b.xls", "a.xlsx", ""}));
        QCOMPARE(tooltipAt(list2, 0, 2), a.toLocalFile());
    }
};

QTEST_MAIN(DragDropTest)
#include "tst_dragdrop.moc"
