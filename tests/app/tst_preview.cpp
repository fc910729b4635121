// 预览 lists what a run would change without writing, and 执行替换 runs it; 运行结果 shows each
// workbook's status after a run. Workbooks made and judged by openpyxl.
#include "changesmodel.h"
#include "previewdialog.h"
#include "resultsdialog.h"
#include "widget.h"
#include "windowdriver.h"
#include "xlsxfixture.h"

#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace fx = xlsxfixture;

namespace {
// The button's caption once a run has ended, failures included. It is the sign the test waits for,
// so it must match the window's text exactly.
const QString kFinished = QStringLiteral("开始替换(CTRL+SHIFT+H)【替换完成!】");

// Polls for up to 30 seconds until the active modal widget is a T. Returns null on a timeout, also
// when a modal window of another type is open, so callers check the result first.
template<typename T>
T *waitForModal()
{
    T *found = nullptr;
    (void)QTest::qWaitFor([&] { return (found = qobject_cast<T *>(QApplication::activeModalWidget())) != nullptr; }, 30000);
    return found;
}

// Reads a row as the view would show it. Given the filtered model, row numbers count the rows left
// after filtering.
QStringList rowAt(const QAbstractItemModel *model, int row)
{
    QStringList out;
    for (int c = 0; c < model->columnCount(); ++c)
        out << model->index(row, c).data().toString();
    return out;
}
} // namespace

// Tests of the two modal dialogs, preview and results. A click that opens one returns only when
// the dialog closes, so each test first queues a zero timer; it fires in the dialog's own event
// loop, checks the dialog and closes it. A failed check inside such a lambda leaves the lambda
// alone, which is why "checked" is set at its end and verified after the click. init() makes a new
// window per test, while the folder is shared, so tests use file names of their own.
class PreviewTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Widget> m_window;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QPushButton *button(const char *name) { return child<QPushButton>(*m_window, name); }

    void prepare(const QStringList &books, const QList<QPair<QString, QString>> &pairs)
    {
        QVERIFY(listWorkbooksAndPairs(*m_window, books, pairs));
    }

private slots:
    void initTestCase()
    {
        // Sends Qt's standard locations to test folders, away from the user's own settings and
        // data.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }
    void init()
    {
        m_window = std::make_unique<Widget>();
        // Match by cell content; by position, the first text of a pair would be read as a cell
        // reference.
        child<QRadioButton>(*m_window, "radioButton_key")->setChecked(true);
    }
    void cleanup() { m_window.reset(); }

    void previewListsTheChangesAndRunsThem()
    {
        // One workbook for each outcome: three changes in a, one in b, no match in none, and a
        // file that cannot be opened.
        const QString a = path("a.xlsx"), b = path("b.xlsx"), none = path("none.xlsx"), bad = path("bad.xlsx");
        QVERIFY(fx::makeSheet(a, {{"A1", "北京"}, {"B2", "北京"}, {"C3", "x"}}));
        QVERIFY(fx::makeSheet(b, {{"A1", "x"}}));
        QVERIFY(fx::makeSheet(none, {{"A1", "nothing"}}));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
        f.close();
        // Compared byte by byte later: even a rewrite with the same content would show.
        const QByteArray aBefore = fx::bytes(a);
        prepare({a, b, none, bad}, {{"北京", "上海"}, {"x", "y"}});
        QVERIFY(!button("pushButton_results")->isEnabled()); // no run yet

        bool checked = false;
        // Must be queued before the click below, which blocks while the dialog is open.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = waitForModal<PreviewDialog>();
            QVERIFY(dialog);
            // The dialog opens while the workbooks are still being read; rows and counts are
            // complete once it no longer runs.
            QVERIFY(QTest::qWaitFor([&] { return !dialog->isRunning(); }, 60000));
            const QAbstractItemModel *model = dialog->filteredModel();
            // Three changes from a and one from b. The workbook without a match and the damaged
            // one give no row here, only a line in the counts table.
            QCOMPARE(model->rowCount(), 4);
            QCOMPARE(rowAt(model, 0), (QStringList{QDir::toNativeSeparators(a), "Sheet1", "A1", "北京", "上海", "将替换"}));
            QCOMPARE(rowAt(model, 1), (QStringList{QDir::toNativeSeparators(a), "Sheet1", "B2", "北京", "上海", "将替换"}));
            QCOMPARE(rowAt(model, 2), (QStringList{QDir::toNativeSeparators(a), "Sheet1", "C3", "x", "y", "将替换"}));
            QCOMPARE(rowAt(model, 3), (QStringList{QDir::toNativeSeparators(b), "Sheet1", "A1", "x", "y", "将替换"}));
            auto *counts = dialog->findChild<QTableWidget *>("tableWidget_counts");
            QCOMPARE(counts->rowCount(), 4);
            QCOMPARE(counts->item(0, 1)->text(), QStringLiteral("将替换3处"));
            QCOMPARE(counts->item(2, 1)->text(), QStringLiteral("无匹配"));
            // Only the prefix is compared; the reason that follows is printed if the check fails.
            QVERIFY2(counts->item(3, 1)->text().startsWith(QStringLiteral("失败: ")), qPrintable(counts->item(3, 1)->text()));
            // Nothing is written by a preview.
            QCOMPARE(fx::bytes(a), aBefore);
            // The filter narrows the rows to those holding the text.
            dialog->findChild<QLineEdit *>("lineEdit_filter")->setText("上海");
            // Two of the four rows hold 上海. The filter may take effect after a delay, hence the
            // wait.
            QVERIFY(QTest::qWaitFor([&] { return model->rowCount() == 2; }, 5000));
            // Clicked while the filter hides two rows: the run still makes all four changes, as
            // the cells of C3 and of b show afterwards.
            dialog->findChild<QPushButton *>("pushButton_run")->click();
            checked = true;
        });
        {
            // Has to exist before the run starts, because the warning is modal and would otherwise
            // stay open. The block ends its life before the results dialog is opened.
            ModalDriver modal; // the run's failure warning, as it comes today
            button("pushButton_preview")->click();
            QVERIFY(checked);
            // The click returns when the dialog has closed, but the run goes on in the background,
            // so its end is awaited.
            QTRY_COMPARE_WITH_TIMEOUT(button("pushButton_replace")->text(), kFinished, 60000);
            // The warning follows the final caption, so it needs a wait of its own.
            QTRY_COMPARE_WITH_TIMEOUT(modal.boxes.size(), 1, 10000);
            QVERIFY(modal.boxes[0].text.contains(QDir::toNativeSeparators(bad)));
        }
        QCOMPARE(fx::cells(a), (QVariantMap{{"A1", "上海"}, {"B2", "上海"}, {"C3", "y"}}));
        QCOMPARE(fx::cells(b), (QVariantMap{{"A1", "y"}}));

        // The results of the run, one row per workbook, and their export.
        QVERIFY(button("pushButton_results")->isEnabled());
        const QString csv = path("results.csv");
        // Still true from the preview; without the reset the check after the second click would
        // prove nothing.
        checked = false;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = waitForModal<ResultsDialog>();
            QVERIFY(dialog);
            QTableWidget *table = dialog->table();
            QCOMPARE(table->rowCount(), 4);
            QCOMPARE(table->item(0, 0)->text(), QDir::toNativeSeparators(a));
            QCOMPARE(table->item(0, 1)->text(), QStringLiteral("替换了3处"));
            QCOMPARE(table->item(1, 1)->text(), QStringLiteral("替换了1处"));
            QCOMPARE(table->item(2, 1)->text(), QStringLiteral("无匹配"));
            QVERIFY(table->item(3, 1)->text().startsWith(QStringLiteral("失败: ")));
            ModalDriver modal;
            // The answer is registered before the export click, since that click blocks while the
            // file dialog is open.
            modal.answerNextDialog([&](QFileDialog *save) { pickFiles(save, m_dir.path(), {"results.csv"}); });
            dialog->findChild<QPushButton *>("pushButton_export")->click();
            QCOMPARE(modal.dialogsSeen, 1);
            // Ends the dialog's event loop, so that the click on the results button returns.
            dialog->accept();
            checked = true;
        });
        button("pushButton_results")->click();
        QVERIFY(checked);
        // The export is the command line's report: one row per change, the failed workbook's own.
        QFile exported(csv);
        QVERIFY(exported.open(QIODevice::ReadOnly));
        // Splitting at the line feed leaves the carriage return at the end of each line, which is
        // why the expected texts end in \r.
        const QList<QByteArray> lines = exported.readAll().split('\n');
        QVERIFY(lines.value(0).startsWith("\xEF\xBB\xBFworkbook,sheet,cell,before,after,status"));
        QCOMPARE(lines.value(1), (QDir::toNativeSeparators(a) + ",Sheet1,A1,北京,上海,changed\r").toUtf8());
        QVERIFY(lines.value(5).startsWith(QDir::toNativeSeparators(bad).toUtf8() + ",,,,"));
        QVERIFY(lines.value(5).endsWith(",failed\r"));
    }

    void cancellingAPreviewWritesNothing()
    {
        const QString a = path("cancel.xlsx");
        QVERIFY(fx::makeSheet(a, {{"A1", "x"}}));
        const QByteArray before = fx::bytes(a);
        prepare({a}, {{"x", "y"}});
        bool checked = false;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = waitForModal<PreviewDialog>();
            QVERIFY(dialog);
            // Clicked without waiting for the preview to finish, so it may be cancelled in the
            // middle of its work.
            dialog->findChild<QPushButton *>("pushButton_cancel")->click();
            checked = true;
        });
        button("pushButton_preview")->click();
        QVERIFY(checked);
        // The caption of a window that has not run yet: a cancelled preview does not count as a
        // run.
        QCOMPARE(button("pushButton_replace")->text(), QStringLiteral("开始替换(CTRL_SHIFT+H)"));
        QCOMPARE(fx::bytes(a), before);
    }

    // A workbook LibreOffice has open (its lock file beside it) is previewed as not writable,
    // with the reason naming the user; the other workbooks as usual.
    void aWorkbookOpenElsewhereIsPreviewedAsNotWritable()
    {
        const QString open = path("open.xlsx"), free = path("free.xlsx");
        QVERIFY(fx::makeSheet(open, {{"A1", "x"}}));
        QVERIFY(fx::makeSheet(free, {{"A1", "x"}}));
        // LibreOffice names the lock file after the workbook, between ".~lock." and "#", and the
        // first field is the user's name, which the status must repeat.
        QVERIFY(fx::writeBytes(path(".~lock.open.xlsx#"), "王五,wangwu,host,18.12.2026 10:00,file:///x;"));
        prepare({open, free}, {{"x", "y"}});
        bool checked = false;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = waitForModal<PreviewDialog>();
            QVERIFY(dialog);
            QVERIFY(QTest::qWaitFor([&] { return !dialog->isRunning(); }, 60000));
            auto *counts = dialog->findChild<QTableWidget *>("tableWidget_counts");
            const QString status = counts->item(0, 1)->text();
            QVERIFY2(status.startsWith(QStringLiteral("未能写入: ")) && status.contains(QStringLiteral("王五")), qPrintable(status));
            QCOMPARE(counts->item(1, 1)->text(), QStringLiteral("将替换1处"));
            // Closes the preview without starting a run.
            dialog->reject();
            checked = true;
        });
        button("pushButton_preview")->click();
        QVERIFY(checked);
        QFile::remove(path(".~lock.open.xlsx#"));
    }

    void aRefusedPreviewWarnsAsARunDoes()
    {
        // No timer is needed: a refused preview shows a warning box, which this driver closes, and
        // no preview dialog.
        ModalDriver modal;
        button("pushButton_preview")->click(); // no workbook listed
        QCOMPARE(modal.boxes.size(), 1);
        QCOMPARE(modal.boxes[0].text, QStringLiteral("Excel文件列表为空,请添加Excel文件到列表!"));
    }
};

QTEST_MAIN(PreviewTest)
#include "tst_preview.moc"
