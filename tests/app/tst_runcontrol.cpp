// A whole run driven through the window: start, refusals, progress, the workbooks it changes
// (judged by openpyxl), failures, clear-all and closing the window in the middle of a run.
#include "widget.h"
#include "windowdriver.h"
#include "workgate.h"
#include "xlsxfixture.h"
#include "../tools/hostprocess.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <thread>

using xlsxfixture::cells;
using Pairs = QList<QPair<QString, QString>>;

namespace {
// Shown until the first start. It differs from the refused caption by the "_", so a test can tell
// a window not yet started from one whose start was refused.
const QString kIdle = QStringLiteral("开始替换(CTRL_SHIFT+H)");
// Shown from the click on; once a workbook is done, a count such as 【1/3】 is added.
const QString kRunning = QStringLiteral("替换中...");
const QString kRefused = QStringLiteral("开始替换(CTRL+SHIFT+H)");
// Also shown when workbooks failed; the failures are told in a warning afterwards.
const QString kFinished = QStringLiteral("开始替换(CTRL+SHIFT+H)【替换完成!】");
} // namespace

// Each test gets a new window and a new ModalDriver from init(), lists workbooks by dropping them,
// types its pairs and starts the run with the button. The run works in the background, so tests
// wait on the button's caption and then read the workbooks back from disk. Message boxes are
// closed and recorded by the driver together with the window's state at that moment, which lets a
// test check when a warning came as well as what it said.
class RunControlTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Counts through all tests, so that no two of them get the same file name in the shared
    // folder.
    int m_serial = 0;
    // Made in init() and deleted in cleanup(). A test that deletes it earlier must set it to null.
    Widget *m_window = nullptr;
    ModalDriver *m_modal = nullptr;

    template<typename T>
    T *ui(const char *name) { return child<T>(*m_window, name); }
    QPushButton *start() { return ui<QPushButton>("pushButton_replace"); }

    // A fresh workbook made by openpyxl: Sheet1 (active) with the given cells, and an Other
    // sheet holding the same texts, which a run must never touch.
    QString makeBook(const QVariantMap &sheetCells)
    {
        // An empty result means the workbook could not be made: QVERIFY cannot be used in a
        // function that returns a value, so callers test for it.
        const QString path = m_dir.filePath(QStringLiteral("book%1.xlsx").arg(++m_serial));
        const QJsonObject jsonCells = QJsonObject::fromVariantMap(sheetCells);
        if (!xlsxfixture::make(path, QJsonObject{{"active", 0},
                                                 {"sheets", QJsonArray{QJsonObject{{"name", "Sheet1"}, {"cells", jsonCells}},
                                                                       QJsonObject{{"name", "Other"}, {"cells", jsonCells}}}}}))
            return QString();
        return path;
    }
    // The way a user adds workbooks without a dialog: dropping them on the window.
    void drop(const QStringList &paths)
    {
        QList<QUrl> urls;
        // A text with "://" is dropped as a web address, anything else as a local file.
        for (const QString &path : paths)
            urls << (path.contains(QLatin1String("://")) ? QUrl(path) : QUrl::fromLocalFile(path));
        QVERIFY(dragAndDrop(*m_window, urls));
    }
    // Starts at row 0 on each call, so a second call overwrites the pairs typed before.
    void typePairs(const Pairs &pairs)
    {
        QTableWidget *table = ui<QTableWidget>("tableWidget_key");
        for (int r = 0; r < pairs.size(); ++r) {
            typeInto(table, r, 0, pairs.at(r).first);
            typeInto(table, r, 1, pairs.at(r).second);
        }
    }
    bool controlsEnabled()
    {
        return ui<QRadioButton>("radioButton_key")->isEnabled() && ui<QRadioButton>("radioButton_position")->isEnabled()
               && start()->isEnabled() && ui<QPushButton>("pushButton_ClearAll")->isEnabled();
    }
    // Not the opposite of controlsEnabled(): with some controls on and some off both are false,
    // which the snapshot reports as "mixed".
    bool controlsDisabled()
    {
        return !ui<QRadioButton>("radioButton_key")->isEnabled() && !ui<QRadioButton>("radioButton_position")->isEnabled()
               && !start()->isEnabled() && !ui<QPushButton>("pushButton_ClearAll")->isEnabled();
    }
    QStringList boxes() const { return m_modal->warnings(m_window); }
    // Waiting for the final caption works for a second run too, because the click replaces the old
    // caption before it returns.
    void runToEnd()
    {
        start()->click();
        QTRY_COMPARE_WITH_TIMEOUT(start()->text(), kFinished, 60000);
        QVERIFY(controlsEnabled());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }
    void init()
    {
        QFile::remove(QStringLiteral("velPz")); // Mode 1, table view, match by position
        m_window = new Widget;
        m_modal = new ModalDriver;
        // Taken when a box appears: caption and state of the controls, stored in the box's state
        // and shown after "@" by boxes().
        m_modal->snapshot = [this] {
            return start()->text() + (controlsDisabled() ? " disabled" : controlsEnabled() ? " enabled" : " mixed");
        };
        // Tests match by cell content unless they switch to position themselves.
        ui<QRadioButton>("radioButton_key")->setChecked(true);
    }
    void cleanup()
    {
        delete m_window;
        delete m_modal;
    }

    void refusedStarts_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("withBook");
        QTest::addColumn<QString>("finds");        // lines waiting in the text view ("" = table view)
        QTest::addColumn<QString>("replacements");
        QTest::addColumn<QStringList>("expected");
        // The warning comes while the window already looks as if running; caption and controls
        // return once the box is closed.
        const QString up = QStringLiteral(" @替换中... disabled");
        QTest::newRow("mode 1, no workbook") << 0 << false << "" << ""
            << QStringList{"警告 Excel文件列表为空,请添加Excel文件到列表!" + up};
        QTest::newRow("mode 1, only the entry row") << 0 << true << "" << ""
            << QStringList{"警告! 无替换内容，请填写!" + up};
        // Three lines against two: the start gives two warnings, in this order, before it is given
        // up.
        QTest::newRow("mode 1, text view lines do not pair up") << 0 << true << "a\nb\nc" << "x\ny"
            << QStringList{"警告! 关键字文本与预替换内容文本数量不相同,请检查!" + up,
                           "警告! 关键字与预替换内容数量不相同,请检查!" + up};
        QTest::newRow("mode 2, no workbook") << 1 << false << "" << ""
            << QStringList{"警告 excel文件列表为空,请添加excel文件到列表!" + up};
    }
    void refusedStarts()
    {
        QFETCH(int, mode);
        QFETCH(bool, withBook);
        QFETCH(QString, finds);
        QFETCH(QString, replacements);
        QFETCH(QStringList, expected);
        QString book;
        if (withBook) {
            book = makeBook({{"A1", "a"}});
            QVERIFY(!book.isEmpty());
            drop({book});
        }
        ui<QTabWidget>("tabWidget_1")->setCurrentIndex(mode);
        if (!finds.isEmpty()) {
            ui<QTabWidget>("tabWidget_2")->setCurrentIndex(1);
            ui<QPlainTextEdit>("plainTextEdit_s1")->setPlainText(finds);
            ui<QPlainTextEdit>("plainTextEdit_s2")->setPlainText(replacements);
        }
        const QByteArray before = withBook ? xlsxfixture::bytes(book) : QByteArray();
        start()->click();
        QCOMPARE(boxes(), expected);
        QCOMPARE(start()->text(), kRefused);
        QVERIFY(controlsEnabled());
        // A Qt button's setText replaces its shortcut, so the shortcut has to be set again after
        // the caption; a refused start does that too.
        QCOMPARE(start()->shortcut(), QKeySequence(QStringLiteral("CTRL+SHIFT+H")));
        if (!finds.isEmpty())
            QCOMPARE(ui<QTabWidget>("tabWidget_2")->currentIndex(), 1); // still on the text view
        QTest::qWait(100); // no worker may have started
        if (withBook)
            QCOMPARE(xlsxfixture::bytes(book), before);
    }

    // Three workbooks; each worker is held back until the test lets it go, so that every
    // progress caption can be seen.
    void modeOneByContentShowsProgress()
    {
        QStringList books;
        // The number in C2 tells the three workbooks apart, and "Apple" shows that content is
        // matched with case.
        for (int i = 0; i < 3; ++i)
            books << makeBook({{"A1", "apple"}, {"B1", "pear"}, {"C2", QString::number(i)}, {"A2", "Apple"}});
        // One empty name in the list means that a workbook could not be made.
        QVERIFY(!books.contains(QString()));
        drop(books);
        // The empty find text is a pair like any other: it fills the empty cells of A1:C2.
        typePairs({{"apple", "pear"}, {"pear", "plum"}, {"", "-"}});

        // Taken before the start, so that no worker can get ahead of the test. Leaving the turns
        // one by one makes the count go up by one at a time.
        std::vector<std::unique_ptr<FileTurn>> holds;
        for (const QString &book : books)
            holds.push_back(std::make_unique<FileTurn>(book));
        start()->click();
        QCOMPARE(start()->text(), kRunning);
        QVERIFY(controlsDisabled());
        // Gives the workers time to run on if the held turns did not stop them.
        QTest::qWait(50);
        QCOMPARE(start()->text(), kRunning);
        holds[0]->leave();
        QTRY_COMPARE_WITH_TIMEOUT(start()->text(), QStringLiteral("替换中...【1/3】"), 20000);
        QVERIFY(controlsDisabled());
        holds[1]->leave();
        QTRY_COMPARE_WITH_TIMEOUT(start()->text(), QStringLiteral("替换中...【2/3】"), 20000);
        holds[2]->leave();
        // The last workbook leads to the final caption; a count of 3/3 is not waited for.
        QTRY_COMPARE_WITH_TIMEOUT(start()->text(), kFinished, 20000);
        QVERIFY(controlsEnabled());
        QCOMPARE(boxes(), QStringList()); // no failure, nothing more to say

        for (int i = 0; i < 3; ++i) {
            // The pairs apply one after another to the same cell: A1 goes from apple to pear and
            // then to plum. C1 and B2 were the empty cells of the used range A1:C2.
            QCOMPARE(cells(books[i]), (QVariantMap{{"A1", "plum"}, {"B1", "plum"}, {"C1", "-"}, {"A2", "Apple"},
                                                   {"B2", "-"}, {"C2", QString::number(i)}}));
            QCOMPARE(cells(books[i], "Other"), (QVariantMap{{"A1", "apple"}, {"B1", "pear"}, {"C2", QString::number(i)},
                                                            {"A2", "Apple"}}));
        }
    }

    void modeOneByPosition()
    {
        const QString book = makeBook({{"A1", "keep"}, {"C3", "old"}});
        QVERIFY(!book.isEmpty());
        drop({book});
        ui<QRadioButton>("radioButton_position")->setChecked(true);
        QVERIFY(!ui<QRadioButton>("radioButton_key")->isChecked());
        // By position, the first text is the cell. "b2" names B2 whatever its case, and a cell
        // that did not exist yet is created.
        typePairs({{"C3", "new"}, {"b2", "7"}});
        runToEnd();
        QCOMPARE(cells(book), (QVariantMap{{"A1", "keep"}, {"B2", "7"}, {"C3", "new"}}));
        QCOMPARE(boxes(), QStringList());
    }

    // Lines waiting in the text view are written into the table first, and the run uses them.
    void startFromTheTextView()
    {
        const QString book = makeBook({{"A1", "x"}, {"A2", "y"}});
        QVERIFY(!book.isEmpty());
        drop({book});
        // This pair must not be used: the two lines set below take its place.
        typePairs({{"x", "from the table"}});
        ui<QTabWidget>("tabWidget_2")->setCurrentIndex(1); // shows the table's pair as lines
        ui<QPlainTextEdit>("plainTextEdit_s1")->setPlainText("x\ny");
        ui<QPlainTextEdit>("plainTextEdit_s2")->setPlainText("1\n2");
        runToEnd();
        QCOMPARE(ui<QTabWidget>("tabWidget_2")->currentIndex(), 0);
        // Two pairs from the lines and the blank entry row below them.
        QCOMPARE(ui<QTableWidget>("tableWidget_key")->rowCount(), 3);
        QCOMPARE(cells(book), (QVariantMap{{"A1", "1"}, {"A2", "2"}}));
    }

    // Each workbook gets its own column; a cell never typed into is an empty replacement.
    void modeTwoPerWorkbookReplacements()
    {
        const QVariantMap content{{"A1", "alpha"}, {"B1", "beta"}, {"A2", "gamma"}};
        const QString first = makeBook(content);
        const QString second = makeBook(content);
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        ui<QTabWidget>("tabWidget_1")->setCurrentIndex(1);
        QTableWidget *grid = ui<QTableWidget>("tableWidget_list2");
        typeInto(grid, 0, 0, "alpha");
        typeInto(grid, 1, 0, "beta");
        // The first workbook becomes column 1 and the second column 2, beside the keywords in
        // column 0.
        drop({first, second}); // their columns come without items
        typeInto(grid, 0, 1, "A-first");
        typeInto(grid, 1, 1, "B-first");
        typeInto(grid, 0, 2, "A-second"); // (1, 2) is never edited
        // Makes sure the case is the intended one: no item at all, rather than an item with an
        // empty text.
        QVERIFY(!grid->item(1, 2));
        runToEnd();
        QCOMPARE(cells(first), (QVariantMap{{"A1", "A-first"}, {"B1", "B-first"}, {"A2", "gamma"}}));
        // B1 is missing from the map: beta was replaced by nothing, so the cell is empty.
        QCOMPARE(cells(second), (QVariantMap{{"A1", "A-second"}, {"A2", "gamma"}}));
        QCOMPARE(boxes(), QStringList());
    }

    // An .xls made by LibreOffice and an .xlsx in one run, each with its own column; xlrd
    // judges the .xls.
    void modeTwoWithAnXlsWorkbook()
    {
        const QString xls = m_dir.filePath(QStringLiteral("lo%1.xls").arg(++m_serial));
        // The run writes to the workbook, so it gets a copy and the test data stays as it is.
        QVERIFY(QFile::copy(QStringLiteral(VELMO_TESTS_DIR "/data/xls/lo_mixed.xls"), xls));
        // QFile::copy keeps the permissions of the source, which may be read-only.
        QFile::setPermissions(xls, QFile::ReadOwner | QFile::WriteOwner);
        const QString xlsx = makeBook({{"A1", "plain"}});
        QVERIFY(!xlsx.isEmpty());
        ui<QTabWidget>("tabWidget_1")->setCurrentIndex(1);
        QTableWidget *grid = ui<QTableWidget>("tableWidget_list2");
        typeInto(grid, 0, 0, "plain");
        typeInto(grid, 1, 0, "字符串 0100");
        drop({xls, xlsx});
        typeInto(grid, 0, 1, "替换后");
        typeInto(grid, 1, 1, "中文");
        // The second keyword has no replacement for this workbook; its text does not occur there,
        // so nothing is emptied.
        typeInto(grid, 0, 2, "for the xlsx");
        runToEnd();
        QCOMPARE(boxes(), QStringList());
        QCOMPARE(cells(xlsx), (QVariantMap{{"A1", "for the xlsx"}}));

        HostProcess probe;
        // The script prints the cells of every sheet as JSON, which is parsed below.
        probe.start(xlsxfixture::python(), {QStringLiteral(VELMO_TESTS_DIR "/workbook/xls_probe.py"), "cells", xls});
        QVERIFY(probe.waitForFinished(60000) && probe.exitCode() == 0);
        const QJsonObject sheets = QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
        QCOMPARE(sheets["Data"].toObject()["A1"].toString(), QStringLiteral("替换后"));
        QCOMPARE(sheets["Data"].toObject()["B101"].toString(), QStringLiteral("中文"));
        // A cell no keyword matches, with spaces on both sides: rewriting the .xls must not trim
        // it.
        QCOMPARE(sheets["Data"].toObject()["D3"].toString(), QStringLiteral("  padded  "));
        QCOMPARE(sheets["Notes"].toObject().toVariantMap(), (QVariantMap{{"A1", "first sheet"}, {"A2", "42"}}));
    }

    // Good workbooks are changed, bad ones stay as they were, and one warning after the final
    // caption names every workbook that failed.
    void failuresAreReportedAfterTheRun()
    {
        const QString good1 = makeBook({{"A1", "x"}});
        const QString good2 = makeBook({{"A1", "x"}});
        QVERIFY(!good1.isEmpty() && !good2.isEmpty());
        const QString missing = m_dir.filePath("missing.xlsx");
        const QString corrupt = m_dir.filePath("corrupt.xlsx");
        QFile f(corrupt);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Begins with the signature of a zip archive, as a real .xlsx does, so the failure comes
        // from reading the archive and not from its first bytes.
        f.write("PK\x03\x04 this is not really a workbook");
        f.close();
        const QByteArray corruptBytes = xlsxfixture::bytes(corrupt);

        // Good workbooks stand first and last, so a failure in between must not stop the run.
        drop({good1, missing, corrupt, QStringLiteral("https://example.com/remote.xlsx"), good2});
        typePairs({{"x", "y"}});
        runToEnd();
        QCOMPARE(cells(good1), (QVariantMap{{"A1", "y"}}));
        QCOMPARE(cells(good2), (QVariantMap{{"A1", "y"}}));
        // A failed run must not create the workbook it could not find.
        QVERIFY(!QFile::exists(missing));
        QCOMPARE(xlsxfixture::bytes(corrupt), corruptBytes);

        // Three failures, one box.
        QCOMPARE(m_modal->boxes.size(), 1);
        const ModalDriver::Box box = m_modal->boxes.first();
        QCOMPARE(box.title, QStringLiteral("警告"));
        // The box comes after the run has ended, with the controls usable again.
        QCOMPARE(box.state, kFinished + " enabled");
        QVERIFY2(box.text.startsWith(QStringLiteral("以下3个Excel文件未能全部替换:")), qPrintable(box.text));
        // The web address has no local path, so the warning names it by the placeholder for an
        // empty path.
        for (const QString &named : {QDir::toNativeSeparators(missing), QDir::toNativeSeparators(corrupt),
                                     QStringLiteral("(空路径)")})
            QVERIFY2(box.text.contains(named), qPrintable(box.text));
        QVERIFY2(!box.text.contains(QDir::toNativeSeparators(good1)), qPrintable(box.text));
    }

    // A refused write still saves the rest, but the run says so.
    void refusedReferenceIsAFailure()
    {
        const QString book = makeBook({{"A1", "a"}});
        QVERIFY(!book.isEmpty());
        drop({book});
        ui<QRadioButton>("radioButton_position")->setChecked(true);
        // "hello" is no cell reference and is refused, while the pair after it is still written
        // and saved.
        typePairs({{"hello", "x"}, {"A1", "b"}});
        runToEnd();
        QCOMPARE(cells(book), (QVariantMap{{"A1", "b"}}));
        QCOMPARE(m_modal->boxes.size(), 1);
        const QString text = m_modal->boxes.first().text;
        QVERIFY2(text.contains(QDir::toNativeSeparators(book) + QStringLiteral(": 已保存, 但有1处单元格未能写入 (\"hello\"")),
                 qPrintable(text));
        // The workbook is named once, even though it was both saved and partly refused.
        QCOMPARE(text.count(QDir::toNativeSeparators(book)), 1);
    }

    void shortcutOnlyAfterAFirstRun()
    {
        m_window->show();
        // Shortcuts work in the active window only, so the key presses below need it shown and
        // active.
        QApplication::setActiveWindow(m_window);
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        const QString book = makeBook({{"A1", "x"}});
        QVERIFY(!book.isEmpty());
        drop({book});
        typePairs({{"x", "y"}});
        QTest::keyClick(m_window, Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
        // Time for a run to show itself if the keys had started one.
        QTest::qWait(200);
        QCOMPARE(start()->text(), kIdle);
        QCOMPARE(cells(book), (QVariantMap{{"A1", "x"}}));

        runToEnd();
        // A1 holds y after the first run, so the new pair looks for that.
        typePairs({{"y", "z"}});
        QTest::keyClick(m_window, Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
        // Polls the workbook rather than the caption, which still reads "finished" from the first
        // run and would end the wait at once.
        QTRY_COMPARE_WITH_TIMEOUT(cells(book), (QVariantMap{{"A1", "z"}}), 20000);
        QTRY_COMPARE(start()->text(), kFinished);
    }

    void radioButtonsStayOpposite()
    {
        QRadioButton *key = ui<QRadioButton>("radioButton_key");
        QRadioButton *position = ui<QRadioButton>("radioButton_position");
        position->click();
        QVERIFY(position->isChecked() && !key->isChecked());
        key->click();
        QVERIFY(key->isChecked() && !position->isChecked());
    }

    // Clear-all empties both lists and the table but keeps the text view's lines, which a later
    // start from the text view writes back into the table.
    void clearAllKeepsTheTextView()
    {
        const QString book = makeBook({{"A1", "x"}});
        QVERIFY(!book.isEmpty());
        drop({book});
        ui<QTabWidget>("tabWidget_1")->setCurrentIndex(1);
        // The same workbook goes into the second mode's list as well, so that clear-all has both
        // lists to empty.
        drop({book});
        ui<QTabWidget>("tabWidget_1")->setCurrentIndex(0);
        typePairs({{"x", "y"}});
        // Opening the text view turns the typed pair into lines, x on one side and y on the other.
        ui<QTabWidget>("tabWidget_2")->setCurrentIndex(1);
        ui<QPushButton>("pushButton_ClearAll")->click();
        QCOMPARE(ui<QTableWidget>("tableWidget_list1")->rowCount(), 0);
        // The table keeps its blank entry row and the second list its keyword column; that is
        // their empty state.
        QCOMPARE(ui<QTableWidget>("tableWidget_key")->rowCount(), 1);
        QCOMPARE(ui<QTableWidget>("tableWidget_list2")->columnCount(), 1);
        QCOMPARE(ui<QPlainTextEdit>("plainTextEdit_s1")->toPlainText(), QStringLiteral("x"));

        drop({book});
        // The text view is still open, so the start writes x and y back into the cleared table and
        // uses them.
        runToEnd();
        QCOMPARE(cells(book), (QVariantMap{{"A1", "y"}}));
    }

    // The window goes at once; its destruction waits until the running workbook is saved.
    void closingDuringARunFinishesTheWorkbooks()
    {
        const QString book = makeBook({{"A1", "x"}});
        QVERIFY(!book.isEmpty());
        drop({book});
        typePairs({{"x", "y"}});
        // Holds the worker before it starts, so that the window is certain to be deleted in the
        // middle of the run.
        auto hold = std::make_unique<FileTurn>(book);
        start()->click();
        QCOMPARE(start()->text(), kRunning);
        // The turn must be given up from another thread, because this one is blocked in the delete
        // below until the worker is done.
        std::thread release([&hold] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            hold->leave();
        });
        delete m_window; // blocks until the worker has finished
        // cleanup() deletes the pointer again, which does nothing for null.
        m_window = nullptr;
        // The thread uses "hold" by reference, so it must end before that goes out of scope;
        // destroying a thread not yet joined would end the program.
        release.join();
        QCOMPARE(cells(book), (QVariantMap{{"A1", "y"}}));
    }
};

QTEST_MAIN(RunControlTest)
#include "tst_runcontrol.moc"
