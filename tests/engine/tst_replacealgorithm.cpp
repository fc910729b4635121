// The replace algorithm against the plain per-pair scan it must agree with, on workbooks held
// in memory (the file side is covered by tst_rep).
#include "cellreference.h"
#include "exceldriver.h"
#include "memoryworkbook.h"
#include "replacealgorithm.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// The plain scan: for each pair, re-read the used range, then visit its cells row by row and
// write each cell whose whole text is the find text.
void referenceScan(ExcelDriver &driver, const QVector<ReplacePair> &pairs)
{
    for (const ReplacePair &pair : pairs) {
        // The range is read again for each pair because the writes of the pair before may have
        // changed it.
        const wb::CellRange used = driver.usedRange();
        for (int r = used.top; r <= used.bottom; ++r)
            for (int c = used.left; c <= used.right; ++c) {
                const QString ref = ExcelDriver::columnName(c) + QString::number(r);
                // The cell is read from the workbook each time, so a later pair sees what an
                // earlier one wrote. This is what makes pairs chain.
                if (driver.cellValue(ref) == pair.first)
                    driver.setCellValue(ref, pair.second);
            }
    }
}

using Cells = QMap<QString, QString>; // "B3" -> text
using Pairs = QVector<ReplacePair>;

// The driver takes ownership of the workbook and the returned pointer only observes it, so callers
// read the book before they close the driver's workbooks. The cast relies on the driver handing
// back the object it was given.
MemoryWorkbook *load(ExcelDriver &driver, const Cells &cells)
{
    auto book = std::make_unique<MemoryWorkbook>();
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        // The parsed reference is used without a check, so the keys of a test table must be valid
        // cell references.
        const auto ref = CellReference::parse(it.key());
        book->put(ref->row, ref->column, it.value());
    }
    return static_cast<MemoryWorkbook *>(driver.open(std::move(book)));
}

// Cells with empty text are left out, so a cell that was emptied compares equal to one that never
// existed.
Cells contents(const MemoryWorkbook &book)
{
    Cells out;
    for (const auto &c : book.cells())
        if (!c.second.isEmpty())
            out.insert(CellReference{c.first.first, c.first.second}.toString(), c.second);
    return out;
}

} // namespace

// Content tests load the same cells into two drivers, run replaceByContent on one and the plain
// scan on the other, and compare the two books. Fixed tables cover the named rules and random
// sheets cover their combinations, while the remaining tests look at refusals, the number of
// writes and position mode.
class ReplaceAlgorithmTest : public QObject
{
    Q_OBJECT

private slots:
    void byContent_data()
    {
        QTest::addColumn<Cells>("before");
        QTest::addColumn<Pairs>("pairs");
        QTest::addColumn<Cells>("after");
        QTest::addColumn<int>("changed");

        // Both cells end at z. The count is of cells and not of replacements, so A1 counts once
        // although two pairs apply to it.
        QTest::newRow("chain applies pairs in order")
            << Cells{{"A1", "x"}, {"B1", "y"}} << Pairs{{"x", "y"}, {"y", "z"}}
            << Cells{{"A1", "z"}, {"B1", "z"}} << 2;
        // No cell holds y when the first pair is applied, and the y made by the second pair comes
        // too late for it.
        QTest::newRow("reverse order does not chain")
            << Cells{{"A1", "x"}} << Pairs{{"y", "z"}, {"x", "y"}} << Cells{{"A1", "y"}} << 1;
        QTest::newRow("whole text, case-sensitive, no trimming")
            << Cells{{"A1", "ABC"}, {"A2", "abc"}, {"A3", "ab "}, {"A4", "ab"}}
            << Pairs{{"abc", "1"}, {"ab", "2"}}
            << Cells{{"A1", "ABC"}, {"A2", "1"}, {"A3", "ab "}, {"A4", "2"}} << 2;
        // Texts are compared and not values, so "5.0" is not equal to "5".
        QTest::newRow("numbers compare as text")
            << Cells{{"A1", "5"}, {"A2", "5.0"}} << Pairs{{"5", "five"}}
            << Cells{{"A1", "five"}, {"A2", "5.0"}} << 1;
        QTest::newRow("empty find fills the empty cells of the area")
            << Cells{{"A1", "a"}, {"B2", "b"}} << Pairs{{"", "-"}}
            << Cells{{"A1", "a"}, {"B1", "-"}, {"A2", "-"}, {"B2", "b"}} << 2;
        // The used range is C3:F7. Treating its size of five rows and four columns as a range from
        // A1 would lose F7.
        QTest::newRow("area is the used range itself, wherever it starts")
            << Cells{{"C3", "k"}, {"D4", "k"}, {"F7", "k"}, {"E3", "k"}} << Pairs{{"k", "v"}}
            << Cells{{"C3", "v"}, {"D4", "v"}, {"F7", "v"}, {"E3", "v"}} << 4;
        QTest::newRow("one text far from A1")
            << Cells{{"B4", "k"}} << Pairs{{"k", "v"}} << Cells{{"B4", "v"}} << 1;
        // The used range is C3:D4. The first pair fills D3 and C4 with e, the second turns C3 and
        // D4 into v, and the third turns the two filled cells into g. A1 and the other cells
        // outside the range stay empty.
        QTest::newRow("empty find fills the used range only, for every pair")
            << Cells{{"C3", "k"}, {"D4", "k"}} << Pairs{{"", "e"}, {"k", "v"}, {"e", "g"}}
            << Cells{{"C3", "v"}, {"D4", "v"}, {"D3", "g"}, {"C4", "g"}} << 4;
        QTest::newRow("columns Z and AA")
            << Cells{{"A1", "start"}, {"Z1", "q"}, {"AA1", "q"}, {"AA2", "end"}} << Pairs{{"q", "r"}}
            << Cells{{"A1", "start"}, {"Z1", "r"}, {"AA1", "r"}, {"AA2", "end"}} << 2;
        QTest::newRow("no pairs") << Cells{{"A1", "x"}} << Pairs{} << Cells{{"A1", "x"}} << 0;
        QTest::newRow("emptying a cell")
            << Cells{{"A1", "x"}, {"B1", "y"}} << Pairs{{"x", ""}}
            << Cells{{"B1", "y"}} << 1;
    }
    void byContent()
    {
        QFETCH(Cells, before);
        QFETCH(Pairs, pairs);
        QFETCH(Cells, after);
        QFETCH(int, changed);

        ExcelDriver fast;
        MemoryWorkbook *book = load(fast, before);
        const ReplaceResult result = replaceByContent(fast, pairs);
        QCOMPARE(contents(*book), after);
        QCOMPARE(result.cellsChanged, changed);
        QCOMPARE(result.refusedWrites, 0);

        // The plain scan has to give the same table result, so a wrong expectation in a row cannot
        // pass by agreeing with the fast path alone.
        ExcelDriver plain;
        MemoryWorkbook *reference = load(plain, before);
        referenceScan(plain, pairs);
        QCOMPARE(contents(*reference), after);
        fast.closeWorkbooks();
        plain.closeWorkbooks();
    }

    void agreesWithThePlainScanOnRandomSheets()
    {
        // The fixed seed gives the same sheets on each run, so a failing round can be repeated.
        QRandomGenerator random(20261216);
        const QStringList alphabet = {"", "a", "b", "c", "A", "1", "x y"};
        for (int round = 0; round < 400; ++round) {
            Cells before;
            // The upper bound is exclusive: the block starts in rows and columns 1 to 3 and spans
            // up to four each way, so nothing lies beyond F6. The small area makes collisions and
            // gaps frequent.
            const int top = random.bounded(1, 4), left = random.bounded(1, 4);
            for (int n = random.bounded(0, 12); n > 0; --n) {
                const CellReference ref{top + random.bounded(0, 4), left + random.bounded(0, 4)};
                // The draw starts at index 1 to skip the empty text, so each chosen cell holds
                // something. The pairs below draw from index 0 and can therefore search for empty
                // cells or empty a cell.
                before.insert(ref.toString(), alphabet.at(random.bounded(1, alphabet.size())));
            }
            Pairs pairs;
            for (int n = random.bounded(0, 8); n > 0; --n)
                pairs.append({alphabet.at(random.bounded(alphabet.size())), alphabet.at(random.bounded(alphabet.size()))});

            ExcelDriver fast;
            MemoryWorkbook *a = load(fast, before);
            replaceByContent(fast, pairs);
            ExcelDriver plain;
            MemoryWorkbook *b = load(plain, before);
            referenceScan(plain, pairs);
            // The input is printed first because QCOMPARE leaves the test at once, and its own
            // message would not show which cells and pairs led there.
            if (contents(*a) != contents(*b)) {
                qWarning() << "cells" << before << "pairs" << pairs;
                QCOMPARE(contents(*a), contents(*b));
            }
            // contents() drops empty cells, so the extent of the used range is compared
            // separately.
            QCOMPARE(a->usedRange(0).rowCount(), b->usedRange(0).rowCount());
            QCOMPARE(a->usedRange(0).columnCount(), b->usedRange(0).columnCount());
            fast.closeWorkbooks();
            plain.closeWorkbooks();
        }
    }

    void refusedCellKeepsItsValueAndIsCounted()
    {
        ExcelDriver driver;
        MemoryWorkbook *book = load(driver, {{"A1", "x"}, {"A2", "x"}});
        // Row 1, column 1 is A1. Its write of y is refused, so it must still count as x when the
        // second pair looks for y; taking it for y would lead to a second refused write.
        book->refuse(1, 1);
        const ReplaceResult result = replaceByContent(driver, {{"x", "y"}, {"y", "z"}});
        QCOMPARE(contents(*book), (Cells{{"A1", "x"}, {"A2", "z"}}));
        QCOMPARE(result.cellsChanged, 1);
        QCOMPARE(result.refusedWrites, 1);
        // value(0) gives an empty text for an empty list, so a missing refusal fails the check
        // instead of stopping the program.
        QVERIFY(result.refusals.value(0).contains("locked"));
        driver.closeWorkbooks();
    }

    void manyPairsCostMatchesNotPairsTimesCells()
    {
        // 10,000 pairs over 400 cells: writes happen only where a cell matches.
        ExcelDriver driver;
        Cells before;
        // The texts run from v101 to v2020 and are distinct, since the column part stays below
        // 100. Pairs v0 to v9999 cover them all, and the replacements begin with w, so no later
        // pair matches them again.
        for (int r = 1; r <= 20; ++r)
            for (int c = 1; c <= 20; ++c)
                before.insert(CellReference{r, c}.toString(), QStringLiteral("v%1").arg(r * 100 + c));
        MemoryWorkbook *book = load(driver, before);
        Pairs pairs;
        for (int i = 0; i < 10000; ++i)
            pairs.append({QStringLiteral("v%1").arg(i), QStringLiteral("w%1").arg(i)});
        const ReplaceResult result = replaceByContent(driver, pairs);
        QCOMPARE(result.cellsChanged, 400);
        QCOMPARE(book->writes, 400);
        // Row 3, column 7 held v307, which pair 307 turns into w307.
        QCOMPARE(book->text(3, 7), QStringLiteral("w307"));
        driver.closeWorkbooks();
    }

    void byPosition_data()
    {
        QTest::addColumn<Cells>("before");
        QTest::addColumn<Pairs>("pairs");
        QTest::addColumn<Cells>("after");
        QTest::addColumn<int>("refused");
        QTest::newRow("inside and outside the used range")
            << Cells{{"B2", "x"}} << Pairs{{"B2", "1"}, {"Z100", "far"}}
            << Cells{{"B2", "1"}, {"Z100", "far"}} << 0;
        // a1 and A1 name the same cell, so the second pair decides its text.
        QTest::newRow("later pairs overwrite earlier ones")
            << Cells{} << Pairs{{"A1", "1"}, {"a1", "2"}} << Cells{{"A1", "2"}} << 0;
        // Rows start at 1, XFE is one past the last column XFD, "hello" has no row number and the
        // last bad one is empty. The valid C3 after them is still written.
        QTest::newRow("bad references are refused, the rest applies")
            << Cells{{"A1", "x"}} << Pairs{{"A0", "1"}, {"XFE1", "2"}, {"hello", "3"}, {"", "4"}, {"C3", "ok"}}
            << Cells{{"A1", "x"}, {"C3", "ok"}} << 4;
    }
    void byPosition()
    {
        QFETCH(Cells, before);
        QFETCH(Pairs, pairs);
        QFETCH(Cells, after);
        QFETCH(int, refused);
        ExcelDriver driver;
        MemoryWorkbook *book = load(driver, before);
        const ReplaceResult result = replaceByPosition(driver, pairs);
        QCOMPARE(contents(*book), after);
        QCOMPARE(result.refusedWrites, refused);
        // first() requires a non-empty list, so the message is read only where refusals are
        // expected.
        if (refused)
            QVERIFY(result.refusals.first().contains("is not a cell reference"));
        driver.closeWorkbooks();
    }
};

// The .moc file has to be included after the class, because the class with Q_OBJECT is declared in
// this source file and not in a header.
QTEST_GUILESS_MAIN(ReplaceAlgorithmTest)
#include "tst_replacealgorithm.moc"
