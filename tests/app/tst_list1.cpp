// The workbook list of the first mode and the two dialogs that fill both lists.
#include "settingsfile.h"
#include "widget.h"
#include "windowdriver.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Fills the lists from the file and folder dialogs and checks the rows, their tooltips and the
// remembered check box. A dialog blocks the click that opens it, so a test first queues an answer
// with the modal driver, then clicks, then looks at the table. The workbooks are created once in
// m_books and shared by the tests. init() gives each test and data row a current folder of its
// own, which keeps the velPz of one case away from the next.
class List1Test : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_books; // a.xls, b.xlsx, c.xls, d.xlsm and sub/a.xls

    // Creates an empty file along with its missing parent folders; the lists are filled by name,
    // so no content is needed.
    static void touch(const QString &path)
    {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    static QStringList rows(QTableWidget *table) { return columnTexts(table); }
    // Full paths of the rows, for telling apart files of the same name such as a.xls and
    // sub/a.xls.
    static QStringList tooltips(QTableWidget *table)
    {
        QStringList out;
        for (int r = 0; r < table->rowCount(); ++r)
            out << tooltipAt(table, r, 0);
        return out;
    }
    // Chooses `folder` in the folder dialog opened by `button`, with the box set as given.
    static void addFolder(Widget &w, ModalDriver &modal, const char *button, const QString &folder,
                          bool withSubfolders)
    {
        // The answer must be queued before the click, because click() does not return until the
        // dialog has closed.
        modal.answerNextDialog([=](QFileDialog *dialog) {
            dialog->findChild<QCheckBox *>()->setChecked(withSubfolders);
            dialog->setDirectory(folder);
            // QFileDialog::accept() is protected, while the same slot is public in QDialog, hence
            // the cast.
            static_cast<QDialog *>(dialog)->accept();
        });
        child<QPushButton>(w, button)->click();
        // An answer still waiting would mean that the button opened no folder dialog.
        QCOMPARE(modal.pendingDialogs(), 0);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_books = m_dir.filePath("books");
        for (const char *name : {"a.xls", "b.xlsx", "c.xls", "d.xlsm", "sub/a.xls"})
            touch(m_books + '/' + name);
    }
    void init()
    {
        // Each case starts in an empty folder of its own: no remembered check box state.
        const QString here = m_dir.filePath(QString("run-") + QTest::currentTestFunction()
                                            + QTest::currentDataTag());
        QVERIFY(QDir().mkpath(here));
        QVERIFY(QDir::setCurrent(here));
    }

    void fileDialogAppendsChosenFiles()
    {
        Widget w;
        ModalDriver modal;
        auto *table = child<QTableWidget>(w, "tableWidget_list1");
        modal.answerNextDialog([&](QFileDialog *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("选择Excel文档:"));
            // The dialog opens in the current folder, which init() has just set for this case.
            QCOMPARE(dialog->directory().absolutePath(), QDir::currentPath());
            QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("Excel文件(*.xls *.xlsx)")});
            QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
            QCOMPARE(dialog->parentWidget(), &w);
            pickFiles(dialog, m_books, {"a.xls", "b.xlsx"});
        });
        child<QPushButton>(w, "pushButton_list1_Add")->click();
        modal.answerNextDialog([&](QFileDialog *dialog) { pickFiles(dialog, m_books + "/sub", {"a.xls"}); });
        child<QPushButton>(w, "pushButton_list1_Add")->click();
        // A cancelled dialog adds no rows, yet it counts in dialogsSeen below.
        modal.answerNextDialog([](QFileDialog *dialog) { dialog->reject(); });
        child<QPushButton>(w, "pushButton_list1_Add")->click();

        QCOMPARE(modal.dialogsSeen, 3);
        QCOMPARE(rows(table), (QStringList{"a.xls", "b.xlsx", "a.xls"}));
        // Rows of the same name are told apart by the full path in the tooltip.
        QCOMPARE(tooltips(table), (QStringList{m_books + "/a.xls", m_books + "/b.xlsx", m_books + "/sub/a.xls"}));
        // Row 3 is one past the last, so no path may be left there.
        QCOMPARE(tooltipAt(table, 3, 0), QString());
        QVERIFY(modal.boxes.isEmpty());
    }

    void folderDialogScansTheChosenFolder_data()
    {
        QTest::addColumn<bool>("withSubfolders");
        QTest::addColumn<QStringList>("expected");
        // d.xlsm is missing from both expected lists: the scan takes .xls and .xlsx files but not
        // this ending.
        QTest::newRow("top folder only") << false << QStringList{"a.xls", "b.xlsx", "c.xls"};
        // Files of the chosen folder come before those of its subfolder.
        QTest::newRow("with subfolders") << true << QStringList{"a.xls", "b.xlsx", "c.xls", "sub/a.xls"};
    }
    void folderDialogScansTheChosenFolder()
    {
        QFETCH(bool, withSubfolders);
        QFETCH(QStringList, expected);
        Widget w;
        ModalDriver modal;
        auto *table = child<QTableWidget>(w, "tableWidget_list1");
        addFolder(w, modal, "pushButton_list1_Adds", m_books, withSubfolders);
        addFolder(w, modal, "pushButton_list1_Adds", m_books, withSubfolders); // twice: both stay
        QStringList paths;
        // The second scan appends the same files after the first, so the expected list is simply
        // doubled.
        for (const QString &e : expected + expected)
            paths << m_books + '/' + e;
        QCOMPARE(tooltips(table), paths);
        QCOMPARE(rows(table).size(), paths.size());
        // With subfolders the last path ends in sub/a.xls, but the row shows just a.xls.
        QCOMPARE(rows(table).last(), QFileInfo(paths.last()).fileName());
    }

    // The box's state is remembered per mode, whether the dialog is accepted or cancelled.
    void folderDialogRemembersItsCheckBox_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("otherKey");
        QTest::addColumn<bool>("accept");
        QTest::newRow("mode 1, cancelled") << QByteArray("pushButton_list1_Adds") << "c1" << "c2" << false;
        QTest::newRow("mode 1, accepted") << QByteArray("pushButton_list1_Adds") << "c1" << "c2" << true;
        QTest::newRow("mode 2, cancelled") << QByteArray("pushButton_list2_Adds") << "c2" << "c1" << false;
        QTest::newRow("mode 2, accepted") << QByteArray("pushButton_list2_Adds") << "c2" << "c1" << true;
    }
    void folderDialogRemembersItsCheckBox()
    {
        QFETCH(QByteArray, button);
        QFETCH(QString, key);
        QFETCH(QString, otherKey);
        QFETCH(bool, accept);
        // The other mode's key is set to 1 beforehand, so that the last check can tell whether
        // this mode's dialog wrote to it.
        SettingsFile::write("velPz", "check", otherKey, "1");
        Widget w;
        ModalDriver modal;
        // Collects the state of the box as each dialog opens, before the answer changes it.
        QList<bool> openedChecked;
        auto toggle = [&](QFileDialog *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("选择Excel文档所在目录:"));
            QCOMPARE(dialog->directory().absolutePath(), QDir::currentPath());
            QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
            // The box is a widget put into the dialog's own layout, which a native dialog would
            // not offer.
            QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
            QCOMPARE(dialog->parentWidget(), &w);
            auto *box = dialog->findChild<QCheckBox *>();
            QCOMPARE(box->text(), QStringLiteral("包含子目录文件"));
            auto *grid = qobject_cast<QGridLayout *>(dialog->layout());
            QVERIFY(grid);
            int row, column, rowSpan, columnSpan;
            grid->getItemPosition(grid->indexOf(box), &row, &column, &rowSpan, &columnSpan);
            // Row 4, column 0, one row high and five columns wide.
            QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({4, 0, 1, 5}));
            openedChecked << box->isChecked();
            // Flipping the box makes each opening leave the opposite state behind. From unchecked,
            // the first dialog stores 1, the second opens checked and stores 0.
            box->setChecked(!box->isChecked());
            dialog->setDirectory(m_books);
            if (accept)
                static_cast<QDialog *>(dialog)->accept();
            else
                dialog->reject();
        };
        modal.answerNextDialog(toggle);
        // Queued twice, once for each of the two clicks below.
        modal.answerNextDialog(toggle);
        child<QPushButton>(w, button.constData())->click();
        QCOMPARE(SettingsFile::read("velPz", "check", key), QStringLiteral("1"));
        child<QPushButton>(w, button.constData())->click();
        QCOMPARE(SettingsFile::read("velPz", "check", key), QStringLiteral("0"));
        // The first dialog opens unchecked as nothing is stored under this key yet; the second
        // shows what the first one left.
        QCOMPARE(openedChecked, QList<bool>({false, true}));
        QCOMPARE(SettingsFile::read("velPz", "check", otherKey), QStringLiteral("1"));
    }

    void removeTakesTheCurrentRowOnly()
    {
        Widget w;
        ModalDriver modal;
        auto *table = child<QTableWidget>(w, "tableWidget_list1");
        auto *remove = child<QPushButton>(w, "pushButton_list1_Remove");
        // With subfolders the list is a.xls, b.xlsx, c.xls and sub/a.xls, four rows.
        addFolder(w, modal, "pushButton_list1_Adds", m_books, true);

        remove->click(); // no current row yet
        QCOMPARE(table->rowCount(), 4);
        table->setCurrentCell(1, 0);
        // Row 1 is current while the whole table is selected. Just b.xlsx may go, so removal
        // follows the current row and not the selection.
        table->selectAll();
        remove->click();
        QCOMPARE(rows(table), (QStringList{"a.xls", "c.xls", "a.xls"}));
        QCOMPARE(tooltips(table), (QStringList{m_books + "/a.xls", m_books + "/c.xls", m_books + "/sub/a.xls"}));

        child<QPushButton>(w, "pushButton_list1_Clear")->click();
        QCOMPARE(table->rowCount(), 0);
        // Clearing takes the rows but keeps the column label.
        QCOMPARE(headerLabels(table), QStringList{QStringLiteral("文件名")});
        QCOMPARE(tooltipAt(table, 0, 0), QString());

        // Removing the only row leaves nothing behind; later additions start afresh.
        addFolder(w, modal, "pushButton_list1_Adds", m_books + "/sub", false);
        table->setCurrentCell(0, 0);
        remove->click();
        QCOMPARE(table->rowCount(), 0);
        addFolder(w, modal, "pushButton_list1_Adds", m_books + "/sub", false);
        // One row again, with the path of the new addition and nothing from the removed row.
        QCOMPARE(tooltips(table), QStringList{m_books + "/sub/a.xls"});
    }
};

QTEST_MAIN(List1Test)
#include "tst_list1.moc"
