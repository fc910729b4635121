// The find/replace table of the first mode and its text view.
#include "widget.h"
#include "windowdriver.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using Pairs = QList<QPair<QString, QString>>;

// Drives the find/replace table and its text view through a real window and compares both after
// each switch between them. Tests type into cells or set whole texts, switch by tab or by
// switchToTableView(), then read the table back through pairs(). The modal driver records the
// message boxes that come up meanwhile, together with the view that was current at that moment.
// init() builds a new window and driver for each test and data row, so no table content carries
// over.
class KeyTableTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    Widget *m_window = nullptr;
    ModalDriver *m_modal = nullptr;
    QTableWidget *m_table = nullptr;
    QTabWidget *m_views = nullptr;
    QPlainTextEdit *m_finds = nullptr;
    QPlainTextEdit *m_replacements = nullptr;

    // Every row but the entry row, which must be empty.
    Pairs pairs() const
    {
        // The last row is the entry row and is left out of the pairs. If it holds text, a marker
        // pair is added instead, so a comparison with the expected pairs fails rather than missing
        // the stray text.
        Pairs out;
        const int last = m_table->rowCount() - 1;
        for (int r = 0; r < last; ++r)
            out << qMakePair(textAt(m_table, r, 0), textAt(m_table, r, 1));
        if (!textAt(m_table, last, 0).isEmpty() || !textAt(m_table, last, 1).isEmpty())
            out << qMakePair(QStringLiteral("<entry row>"), QString());
        return out;
    }
    void typePairs(const Pairs &pairs)
    {
        // Row r exists by the time it is reached, because typing into the entry row appends a new
        // one. The find text goes in first, since a row below an empty find text is refused. Rows
        // beyond the given pairs keep their content.
        for (int r = 0; r < pairs.size(); ++r) {
            typeInto(m_table, r, 0, pairs.at(r).first);
            typeInto(m_table, r, 1, pairs.at(r).second);
        }
    }
    // Lines waiting in the text view, which is current afterwards.
    void showLines(const QString &finds, const QString &replacements)
    {
        // The switch has to come first: it writes the table's pairs into the text view and would
        // overwrite lines set before it.
        m_views->setCurrentIndex(1);
        m_finds->setPlainText(finds);
        m_replacements->setPlainText(replacements);
    }
    // An entry reads as title, text, then @ and the snapshot, so a trailing @0 means the table
    // view was current and @1 the text view.
    QStringList warnings() const { return m_modal->warnings(m_window); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }
    void init()
    {
        QFile::remove("velPz"); // start on the table view
        m_window = new Widget;
        m_modal = new ModalDriver;
        m_table = child<QTableWidget>(*m_window, "tableWidget_key");
        m_views = child<QTabWidget>(*m_window, "tabWidget_2");
        m_finds = child<QPlainTextEdit>(*m_window, "plainTextEdit_s1");
        m_replacements = child<QPlainTextEdit>(*m_window, "plainTextEdit_s2");
        // Which view is current while a warning is up.
        m_modal->snapshot = [this] { return QString::number(m_views->currentIndex()); };
    }
    void cleanup()
    {
        // The driver's snapshot reads m_views, which belongs to the window, so the driver goes
        // first.
        delete m_modal;
        delete m_window;
    }

    void entryBelowAnEmptyFindTextIsRefused_data()
    {
        QTest::addColumn<int>("column");
        QTest::newRow("find text") << 0;
        QTest::newRow("replacement") << 1;
    }
    void entryBelowAnEmptyFindTextIsRefused()
    {
        QFETCH(int, column);
        // Row 0 has no row above it, so it is accepted without a find text and row 1 becomes the
        // entry row.
        typeInto(m_table, 0, 1, "x"); // a replacement alone is a pair
        QCOMPARE(pairs(), (Pairs{{"", "x"}}));
        QVERIFY(m_modal->boxes.isEmpty());
        typeInto(m_table, 1, column, "y");
        QCOMPARE(warnings(), QStringList{"警告 上一条[被替换关键字]为空,请补充! @0"});
        // The refused text is gone from the cell again; otherwise pairs() would report the entry
        // row.
        QCOMPARE(pairs(), (Pairs{{"", "x"}}));
        QCOMPARE(m_table->rowCount(), 2);
    }

    void viewsRoundTrip()
    {
        typePairs({{"a", "1"}, {"b", ""}});
        m_views->setCurrentIndex(1);
        QCOMPARE(m_finds->toPlainText(), QStringLiteral("a\nb"));
        // The empty replacement of b still takes a line: "1\n" is two lines, matching the two
        // lines of "a\nb".
        QCOMPARE(m_replacements->toPlainText(), QStringLiteral("1\n"));
        QVERIFY(m_window->switchToTableView());
        QCOMPARE(m_views->currentIndex(), 0);
        QCOMPARE(pairs(), (Pairs{{"a", "1"}, {"b", ""}}));

        // Fewer lines than pairs: the rows beyond them go.
        typePairs({{"a", "1"}, {"b", ""}, {"c", "3"}, {"d", "4"}});
        showLines("p\nq", "7\n8");
        QVERIFY(m_window->switchToTableView());
        QCOMPARE(pairs(), (Pairs{{"p", "7"}, {"q", "8"}}));
        // Two pairs and the entry row; the rows of c and d are gone.
        QCOMPARE(m_table->rowCount(), 3);
        QVERIFY(m_modal->boxes.isEmpty());
    }

    void switchToTextNeedsALastFindText()
    {
        typePairs({{"a", "1"}});
        // Row 1 now has a replacement but no find text, which leaves one find text against two
        // replacements.
        typeInto(m_table, 1, 1, "x");
        m_finds->setPlainText("old"); // what the hidden text view still holds
        m_replacements->setPlainText("lines");
        m_views->setCurrentIndex(1);
        QCOMPARE(warnings(), QStringList{"警告! 关键字与预替换内容数量不相同,请检查! @0"});
        // The refused switch ends on the table view and, as the next two checks show, writes
        // neither text.
        QCOMPARE(m_views->currentIndex(), 0);
        QCOMPARE(m_finds->toPlainText(), QStringLiteral("old"));
        QCOMPARE(m_replacements->toPlainText(), QStringLiteral("lines"));

        // Once mended, the very next switch goes through.
        typeInto(m_table, 1, 0, "b");
        m_views->setCurrentIndex(1);
        // Still the one box from the refused switch, so the second attempt raised no warning.
        QCOMPARE(m_modal->boxes.size(), 1);
        QCOMPARE(m_views->currentIndex(), 1);
        QCOMPARE(m_finds->toPlainText(), QStringLiteral("a\nb"));
        QCOMPARE(m_replacements->toPlainText(), QStringLiteral("1\nx"));
    }

    void switchToTableNeedsEqualLineCounts_data()
    {
        QTest::addColumn<QString>("finds");
        QTest::addColumn<QString>("replacements");
        QTest::addColumn<bool>("bySwitchCall");
        // "a\nb\n" counts as three lines because of the empty one after the last break, against
        // two in "1\n2".
        QTest::newRow("final line break is a line") << "a\nb\n" << "1\n2" << true;
        // An empty text counts as one line, so two find lines stand against one replacement line.
        QTest::newRow("empty replacements are one line") << "a\nb" << "" << false;
    }
    void switchToTableNeedsEqualLineCounts()
    {
        QFETCH(QString, finds);
        QFETCH(QString, replacements);
        QFETCH(bool, bySwitchCall);
        typePairs({{"keep", "me"}});
        showLines(finds, replacements);
        // Both ways back to the table must refuse alike: the direct call, which reports it by
        // returning false, and a change of tab.
        if (bySwitchCall)
            QVERIFY(!m_window->switchToTableView());
        else
            m_views->setCurrentIndex(0);
        QCOMPARE(warnings(), QStringList{"警告! 关键字文本与预替换内容文本数量不相同,请检查! @1"});
        QCOMPARE(m_views->currentIndex(), 1);
        // The table still holds the pair typed before the switch, so a refused switch copies
        // nothing.
        QCOMPARE(pairs(), (Pairs{{"keep", "me"}}));
        QCOMPARE(m_finds->toPlainText(), finds);

        // Once mended, the very next switch goes through.
        m_finds->setPlainText("a");
        m_replacements->setPlainText("1");
        QVERIFY(m_window->switchToTableView());
        QCOMPARE(m_views->currentIndex(), 0);
        QCOMPARE(pairs(), (Pairs{{"a", "1"}}));
        QCOMPARE(m_modal->boxes.size(), 1);
    }

    void emptyFindTextLeavesTheTable()
    {
        typePairs({{"keep", "me"}});
        // One empty find line against two replacement lines would fail the count check, but an
        // empty find text skips the sync and the switch succeeds without a warning.
        showLines("", "1\n2");
        QVERIFY(m_window->switchToTableView());
        QCOMPARE(m_views->currentIndex(), 0);
        QCOMPARE(pairs(), (Pairs{{"keep", "me"}}));
        QVERIFY(m_modal->boxes.isEmpty());
    }

    // Each synced cell is checked as it is put: below an empty find line every filled cell is
    // refused on its own.
    void emptyFindLineRefusesTheCellsBelow()
    {
        // Row 1 takes "2" without a find text. Below it c and 3 are refused, which leaves row 2
        // empty, so d and 4 are refused as well: four warnings, one per filled cell.
        showLines("a\n\nc\nd", "1\n2\n3\n4");
        QVERIFY(m_window->switchToTableView());
        QCOMPARE(warnings(), QVector<QString>(4, "警告 上一条[被替换关键字]为空,请补充! @0").toList());
        QCOMPARE(pairs(), (Pairs{{"a", "1"}, {"", "2"}, {"", ""}, {"", ""}}));
    }

    void removeRows()
    {
        auto *remove = child<QPushButton>(*m_window, "pushButton_key_Remove");
        typePairs({{"a", "1"}, {"b", "2"}});
        remove->click(); // no current row
        QCOMPARE(m_table->rowCount(), 3);

        // Without its entry row the last pair becomes the entry row, until it is typed into.
        m_table->setCurrentCell(2, 0);
        remove->click();
        QCOMPARE(m_table->rowCount(), 2);
        // Typing into the row of b makes it a pair again and appends a new entry row, which brings
        // the table back to three rows.
        typeInto(m_table, 1, 1, "22");
        QCOMPARE(pairs(), (Pairs{{"a", "1"}, {"b", "22"}}));

        // The first two rounds take the pairs and the third takes the entry row itself, for which
        // an empty row with both items must come back.
        for (int left = 3; left > 0; --left) {
            m_table->setCurrentCell(0, 1);
            remove->click();
        }
        QCOMPARE(m_table->rowCount(), 1);
        QVERIFY(m_table->item(0, 0) && m_table->item(0, 1));
        QCOMPARE(pairs(), Pairs{});
    }

    void clearLeavesTheTextView()
    {
        typePairs({{"a", "1"}, {"b", "2"}});
        // Going to the text view and back leaves a and b in the hidden text, which the clear
        // button must not touch.
        m_views->setCurrentIndex(1);
        m_views->setCurrentIndex(0);
        child<QPushButton>(*m_window, "pushButton_key_Clear")->click();
        QCOMPARE(m_table->rowCount(), 1);
        QCOMPARE(pairs(), Pairs{});
        m_views->setCurrentIndex(1); // nothing to write: the old lines stay
        QCOMPARE(m_finds->toPlainText(), QStringLiteral("a\nb"));
        // The old lines are synced back, so the cleared pairs return.
        QVERIFY(m_window->switchToTableView());
        QCOMPARE(pairs(), (Pairs{{"a", "1"}, {"b", "2"}}));
    }
};

QTEST_MAIN(KeyTableTest)
#include "tst_keytable.moc"
