// The grid of the second mode: one column per workbook beside the find texts.
#include "widget.h"
#include "windowdriver.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Works the second mode's grid through its buttons and typed cells, checking labels, texts and
// tooltips after each step. Column 0 holds the find texts and each workbook adds a column to its
// right, while the last row waits for new entries. Dialog answers are queued with the modal driver
// before the button is clicked. init() builds a window and driver for each test and data row, and
// the helpers work on those. The workbook files themselves are created once.
class List2Test : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_books; // a.xlsx, b.xlsx, c.xlsx
    Widget *m_window = nullptr;
    ModalDriver *m_modal = nullptr;
    QTableWidget *m_grid = nullptr;

    void click(const char *button) { child<QPushButton>(*m_window, button)->click(); }
    QStringList rowTexts(int row) const
    {
        QStringList out;
        for (int c = 0; c < m_grid->columnCount(); ++c)
            out << textAt(m_grid, row, c);
        return out;
    }
    // Column 0 has no tooltip, so the list starts with an empty string, followed by the workbook
    // paths in column order.
    QStringList tooltips() const
    {
        QStringList out;
        for (int c = 0; c < m_grid->columnCount(); ++c)
            out << tooltipAt(m_grid, 0, c);
        return out;
    }
    void addWorkbooks(const QStringList &names)
    {
        // Queued before the click, which blocks until the dialog is answered. The names are
        // captured by value, so the answer does not depend on the caller's list.
        m_modal->answerNextDialog([=](QFileDialog *dialog) { pickFiles(dialog, m_books, names); });
        click("pushButton_list2_Add");
    }
    // Rows ("k0", "a0", "b0", "c0"), ("k1", "a1", "b1", "c1") and the entry row.
    void fillTwoRows()
    {
        addWorkbooks({"a.xlsx", "b.xlsx", "c.xlsx"});
        for (int r = 0; r < 2; ++r) {
            typeInto(m_grid, r, 0, QString("k%1").arg(r));
            // The letter follows the column: for c = 1 and r = 0 the text is a0, for c = 3 and r =
            // 1 it is c1. The find text is typed before these cells, so row 1 has one above it
            // when it is filled.
            for (int c = 1; c < 4; ++c)
                typeInto(m_grid, r, c, QString("%1%2").arg(QChar('a' + c - 1)).arg(r));
        }
        // The two filled rows and the entry row that typing into row 1 appended.
        QCOMPARE(m_grid->rowCount(), 3);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
        m_books = m_dir.filePath("books");
        QVERIFY(QDir().mkpath(m_books));
        for (const char *name : {"a.xlsx", "b.xlsx", "c.xlsx"}) {
            QFile f(m_books + '/' + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    }
    void init()
    {
        m_window = new Widget;
        m_modal = new ModalDriver;
        m_grid = child<QTableWidget>(*m_window, "tableWidget_list2");
    }
    void cleanup()
    {
        // An answer still queued would mean that a click opened no dialog.
        QCOMPARE(m_modal->pendingDialogs(), 0);
        delete m_modal;
        delete m_window;
    }

    void workbooksBecomeColumnsWithoutItems()
    {
        addWorkbooks({"a.xlsx", "b.xlsx"});
        QCOMPARE(headerLabels(m_grid), (QStringList{"关键字", "a.xlsx", "b.xlsx"}));
        QVERIFY(m_grid->item(0, 0));
        // A new workbook column has no item in row 0, so code that reads these cells has to cope
        // with a null item. The path still shows as a tooltip, as checked below.
        QVERIFY(!m_grid->item(0, 1));
        QVERIFY(!m_grid->item(0, 2));
        QCOMPARE(tooltips(), (QStringList{QString(), m_books + "/a.xlsx", m_books + "/b.xlsx"}));

        // The same workbook again is a column of its own.
        addWorkbooks({"a.xlsx"});
        QCOMPARE(headerLabels(m_grid), (QStringList{"关键字", "a.xlsx", "b.xlsx", "a.xlsx"}));
        QCOMPARE(tooltipAt(m_grid, 0, 3), m_books + "/a.xlsx");
        // Column 4 is one past the last and must carry no path.
        QCOMPARE(tooltipAt(m_grid, 0, 4), QString());
    }

    void folderDialogRelabelsEvenWhenNothingIsFound()
    {
        QVERIFY(QDir().mkpath(m_dir.filePath("empty")));
        m_modal->answerNextDialog([&](QFileDialog *dialog) {
            dialog->setDirectory(m_dir.filePath("empty"));
            static_cast<QDialog *>(dialog)->accept();
        });
        click("pushButton_list2_Adds");
        // The scan found nothing, yet the find text label is set.
        QCOMPARE(headerLabels(m_grid), QStringList{"关键字"});
        m_modal->answerNextDialog([&](QFileDialog *dialog) {
            dialog->findChild<QCheckBox *>()->setChecked(false);
            dialog->setDirectory(m_books);
            static_cast<QDialog *>(dialog)->accept();
        });
        click("pushButton_list2_Adds");
        QCOMPARE(headerLabels(m_grid), (QStringList{"关键字", "a.xlsx", "b.xlsx", "c.xlsx"}));
        // The three columns follow the file names in order, with c.xlsx last.
        QCOMPARE(tooltipAt(m_grid, 0, 3), m_books + "/c.xlsx");
    }

    // Relabelling once measured the whole header once per label, freezing the window for
    // seconds on a folder of 1000 workbooks; this keeps the large case working end to end.
    void aLargeFolderJoinsAsColumns()
    {
        const QString many = m_dir.filePath("many");
        QVERIFY(QDir().mkpath(many));
        for (int i = 0; i < 1000; ++i) {
            // Four digits padded with zeros, from w0000 to w0999, keep the order by name equal to
            // the order by number.
            QFile f(QString("%1/w%2.xlsx").arg(many).arg(i, 4, 10, QChar('0')));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        m_modal->answerNextDialog([&](QFileDialog *dialog) {
            dialog->setDirectory(many);
            static_cast<QDialog *>(dialog)->accept();
        });
        click("pushButton_list2_Adds");
        // A thousand workbooks and the find text column.
        QCOMPARE(m_grid->columnCount(), 1001);
        QCOMPARE(headerLabels(m_grid).last(), QStringLiteral("w0999.xlsx"));
    }

    void typingIntoTheEntryRowAddsTheNext_data()
    {
        QTest::addColumn<int>("column");
        QTest::newRow("find text") << 0;
        // Column 2 leaves row 0 without a find text, which must still be enough to append a row.
        QTest::newRow("last workbook") << 2;
    }
    void typingIntoTheEntryRowAddsTheNext()
    {
        QFETCH(int, column);
        addWorkbooks({"a.xlsx", "b.xlsx"});
        typeInto(m_grid, 0, column, "x");
        QCOMPARE(m_grid->rowCount(), 2);
        // The appended row has an empty item in each column, unlike the workbook cells of row 0
        // when the columns are added.
        for (int c = 0; c < 3; ++c)
            QVERIFY2(m_grid->item(1, c) && m_grid->item(1, c)->text().isEmpty(), qPrintable(QString::number(c)));
        // Row 0 is never refused, whatever its find text.
        QVERIFY(m_modal->boxes.isEmpty());
    }

    void entryBelowAnEmptyFindTextIsRefused()
    {
        addWorkbooks({"a.xlsx", "b.xlsx"});
        typeInto(m_grid, 0, 0, "k");
        // Row 0 has the find text k, so row 1 accepts r1 and row 2 becomes the entry row.
        typeInto(m_grid, 1, 1, "r1"); // a replacement without a find text is taken ...
        QCOMPARE(m_grid->rowCount(), 3);
        typeInto(m_grid, 2, 1, "r2"); // ... but nothing below it
        QCOMPARE(m_modal->boxes.size(), 1);
        // The box is checked in full here: title, text, icon, buttons and the window as its
        // parent.
        const ModalDriver::Box box = m_modal->boxes.first();
        QCOMPARE(box.title, QStringLiteral("警告"));
        QCOMPARE(box.text, QStringLiteral("上一条[被替换关键字]为空,请补充!"));
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box.parent, m_window);
        // The refused text is taken out of the cell again, and the row count below shows that no
        // further entry row was added.
        QCOMPARE(textAt(m_grid, 2, 1), QString());
        QCOMPARE(m_grid->rowCount(), 3);
        QCOMPARE(rowTexts(1), (QStringList{"", "r1", ""}));
    }

    void removingAColumnKeepsTheOthersAligned()
    {
        fillTwoRows();
        // Column 2 is b.xlsx. The row does not matter here, as the button goes by the current
        // column.
        m_grid->setCurrentCell(1, 2);
        click("pushButton_list2_RemoveColumn");
        QCOMPARE(headerLabels(m_grid), (QStringList{"关键字", "a.xlsx", "c.xlsx"}));
        QCOMPARE(rowTexts(0), (QStringList{"k0", "a0", "c0"}));
        QCOMPARE(rowTexts(1), (QStringList{"k1", "a1", "c1"}));
        // The path has to move along with the label and the cells, or c.xlsx would show the path
        // of b.xlsx.
        QCOMPARE(tooltips(), (QStringList{QString(), m_books + "/a.xlsx", m_books + "/c.xlsx"}));
    }

    // The find texts are what every workbook column refers to: that column stays.
    void findTextColumnIsNeverRemoved()
    {
        fillTwoRows();
        m_grid->setCurrentCell(0, 0);
        click("pushButton_list2_RemoveColumn");
        QCOMPARE(m_grid->columnCount(), 4);
        QCOMPARE(rowTexts(0), (QStringList{"k0", "a0", "b0", "c0"}));
        QCOMPARE(tooltips(), (QStringList{QString(), m_books + "/a.xlsx", m_books + "/b.xlsx", m_books + "/c.xlsx"}));
    }

    void removingRows()
    {
        fillTwoRows();
        click("pushButton_list2_RemoveRow"); // no current cell
        QCOMPARE(m_grid->rowCount(), 3);

        // The row button goes by the current row, so being in the last workbook's column makes no
        // difference.
        m_grid->setCurrentCell(0, 3);
        click("pushButton_list2_RemoveRow");
        QCOMPARE(m_grid->rowCount(), 2);
        QCOMPARE(rowTexts(0), (QStringList{"k1", "a1", "b1", "c1"}));

        // Removing the entry row brings a fresh one, so the filled row stays a pair row.
        m_grid->setCurrentCell(1, 0);
        // Row 1 is the entry row here. The count stays at two since a new empty row takes its
        // place, whereas the first mode's table turns its last pair into the entry row.
        click("pushButton_list2_RemoveRow");
        QCOMPARE(m_grid->rowCount(), 2);
        QCOMPARE(rowTexts(0), (QStringList{"k1", "a1", "b1", "c1"}));
        QCOMPARE(rowTexts(1), (QStringList{"", "", "", ""}));
        // The fresh row comes with items up to the last workbook column.
        QVERIFY(m_grid->item(1, 3));
        typeInto(m_grid, 1, 0, "k2");
        // Typing into the fresh row appends another one, so it works as a real entry row.
        QCOMPARE(m_grid->rowCount(), 3);

        // With every row gone, the workbooks go too.
        for (int left = 3; left > 0; --left) {
            m_grid->setCurrentCell(0, 1);
            // Three rows are left: k1, k2 and the entry row. Row 0 is removed each time, and the
            // third round takes the entry row, after which the grid falls back to a single empty
            // cell.
            click("pushButton_list2_RemoveRow");
        }
        QCOMPARE(m_grid->rowCount(), 1);
        QCOMPARE(m_grid->columnCount(), 1);
        QCOMPARE(textAt(m_grid, 0, 0), QString());
        QVERIFY(m_grid->item(0, 0));
        addWorkbooks({"b.xlsx"});
        // The new workbook lands in column 1, so no column or path of the removed workbooks is
        // left.
        QCOMPARE(tooltips(), (QStringList{QString(), m_books + "/b.xlsx"}));
        QVERIFY(m_modal->boxes.isEmpty());
    }

    void clearKeepsTheFindTextLabel()
    {
        fillTwoRows();
        click("pushButton_list2_Clear");
        QCOMPARE(m_grid->rowCount(), 1);
        QCOMPARE(headerLabels(m_grid), QStringList{"关键字"});
        // Unlike the workbook cells, the find text cell has an item again right after clearing.
        QVERIFY(m_grid->item(0, 0));
        QCOMPARE(textAt(m_grid, 0, 0), QString());
        addWorkbooks({"c.xlsx"});
        QCOMPARE(tooltips(), (QStringList{QString(), m_books + "/c.xlsx"}));
        // Adding after a clear behaves as on a new window: the workbook column again comes without
        // an item.
        QVERIFY(!m_grid->item(0, 1));
    }
};

// Supplies main() with an application object, which widgets need. The include below brings in the
// moc output for the Q_OBJECT class declared in this source file.
QTEST_MAIN(List2Test)
#include "tst_list2.moc"
