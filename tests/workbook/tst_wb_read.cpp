// Reading .xlsx workbooks made by other programs: structure, used ranges, text forms.
#include "probe.h"
#include "workbook.h"

using namespace wb;

namespace {
// The caller owns the workbook alone, and it is closed when the unique_ptr leaves the test
// function.
std::unique_ptr<Workbook> openFixture(const char *name)
{
    return Workbook::open(probe::fixturePath(QString::fromLatin1(name)));
}
} // namespace

// The fixtures are opened in place and not copied first, so a test added here must not save the
// workbook.
class ReadTest : public QObject
{
    Q_OBJECT

private slots:
    void structure()
    {
        // Sheets are numbered from 0 in file order, and hidden sheets and chartsheets keep their
        // numbers: 0 Notes, 1 Main, 2 a hidden worksheet, 3 a chartsheet.
        const auto book = openFixture("values.xlsx");
        QCOMPARE(book->sheetCount(), 4);
        QCOMPARE(book->sheetName(0), QStringLiteral("Notes"));
        QCOMPARE(book->activeSheet(), 1); // a non-first active sheet
        QCOMPARE(book->sheetName(1), QStringLiteral("Main"));
        QCOMPARE(book->sheetState(2), SheetState::Hidden);
        QCOMPARE(book->sheetKind(2), SheetKind::Worksheet);
        QCOMPARE(book->sheetKind(3), SheetKind::Chartsheet);
        // A chartsheet has a number but no cells, so asking it for a range or a text gives an
        // empty answer, not an error.
        QVERIFY(book->usedRange(3).isEmpty());
        QCOMPARE(book->cellText(3, 1, 1), QString());
        QVERIFY(!book->isModified());
    }

    void usedRange_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("sheet");
        QTest::addColumn<QList<int>>("range"); // top, left, bottom, right
        // Main: A1..H9 because of the merged G1:H2 and the styled empty F9.
        QTest::newRow("styled and merged cells count") << "values.xlsx" << 1 << QList<int>{1, 1, 9, 8};
        // Rows and columns count from 1, so 3, 3, 6, 5 is C3:E6: a used range need not begin at
        // A1.
        QTest::newRow("starts at C3") << "offset.xlsx" << 0 << QList<int>{3, 3, 6, 5};
        // A worksheet without cells still reports one cell, unlike the chartsheet above, whose
        // range is empty.
        QTest::newRow("empty sheet is A1") << "offset.xlsx" << 1 << QList<int>{1, 1, 1, 1};
        // Where the r attribute is left out, a row or cell takes its place from the order in the
        // file.
        QTest::newRow("rows and cells without r") << "strict_prefixed.xlsx" << 0 << QList<int>{1, 1, 3, 3};
    }
    void usedRange()
    {
        QFETCH(QString, file);
        QFETCH(int, sheet);
        QFETCH(QList<int>, range);
        const auto book = Workbook::open(probe::fixturePath(file));
        const CellRange r = book->usedRange(sheet);
        // The extra parentheses are needed because the preprocessor would split the braced list at
        // its commas into several macro arguments.
        QCOMPARE((QList<int>{r.top, r.left, r.bottom, r.right}), range);
    }

    void cellText_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QString>("text");
        const QString v = QStringLiteral("values.xlsx");
        QTest::newRow("shared string") << v << "A1" << "plain";
        QTest::newRow("5") << v << "A2" << "5";
        QTest::newRow("2.5") << v << "A3" << "2.5";
        QTest::newRow("1000000") << v << "A4" << "1000000";
        // 0.1+0.2 needs 17 significant digits to differ from 0.3. Cut to 16 it reads back as 0.3,
        // while the next row has all 17 stored.
        QTest::newRow("0.1+0.2 as stored in 16 digits") << v << "A5" << "0.3";
        QTest::newRow("0.1+0.2") << "strict_prefixed.xlsx" << "C3" << "0.30000000000000004";
        QTest::newRow("1e-7") << v << "A6" << "1e-7";
        QTest::newRow("1e21") << v << "A7" << "1e+21";
        // The change to exponents lies between this value and the 1e-7 above: six decimals are
        // still written out.
        QTest::newRow("-0.000001") << v << "A8" << "-0.000001";
        QTest::newRow("date") << v << "B1" << "2024-02-29";
        QTest::newRow("date and time") << v << "B2" << "2024-02-29 13:45:30";
        QTest::newRow("serial in date format") << v << "B3" << "2024-02-29";
        QTest::newRow("true") << v << "C1" << "true";
        QTest::newRow("false") << v << "C2" << "false";
        QTest::newRow("error by cached value") << v << "C3" << "#N/A";
        QTest::newRow("string formula") << v << "C4" << "ab";
        QTest::newRow("number formula") << v << "C5" << "2";
        QTest::newRow("rich runs concatenated") << v << "D1" << "rich bold text";
        QTest::newRow("CJK") << v << "D2" << QString::fromUtf8("中文字符");
        QTest::newRow("emoji") << v << "D3" << QString::fromUtf8("emoji 😀 here");
        QTest::newRow("blanks kept") << v << "D4" << "  padded  ";
        QTest::newRow("tab") << v << "D5" << "tab\there";
        QTest::newRow("line break") << v << "D6" << "line\nbreak";
        // In this format _xHHHH_ stands for a character, and 0041 would be the letter A. This cell
        // holds text that merely looks like such an escape and must not become "A".
        QTest::newRow("literal escape") << v << "D7" << "_x0041_ literal";
        QTest::newRow("text-formatted digits") << v << "E1" << "007";
        QTest::newRow("styled empty") << v << "F9" << "";
        QTest::newRow("merged anchor") << v << "G1" << "merged";
        // H2 is covered by the merge G1:H2 and reads empty; the anchor's text is not repeated.
        QTest::newRow("merged other") << v << "H2" << "";
        QTest::newRow("absent") << v << "Z99" << "";
        QTest::newRow("inline string") << "inline.xlsx" << "A1" << "inline one";
        QTest::newRow("inline blanks") << "inline.xlsx" << "B1" << " spaced ";
        QTest::newRow("inline far") << "inline.xlsx" << "C4" << "third";
        const QString ph = QStringLiteral("phonetic.xlsx");
        QTest::newRow("phonetic reading left out") << ph << "A1" << QString::fromUtf8("漢字");
        QTest::newRow("runs with entity") << ph << "A2" << "bold and & plain";
        QTest::newRow("CDATA") << ph << "A3" << "<cdata>";
        // XML parsing turns a plain CR LF into LF, so a carriage return survives only when written
        // as an escape.
        QTest::newRow("escaped CR") << ph << "A4" << "line\r\nend";
        QTest::newRow("empty item") << ph << "A5" << "";
        // Serials of the 1904 system are 1462 lower for the same day. Counted from the 1900 base,
        // this cell would read 2020-02-28.
        QTest::newRow("1904 date") << "date1904.xlsx" << "A1" << "2024-02-29";
        QTest::newRow("strict inline, no r") << "strict_prefixed.xlsx" << "A1" << "first";
        QTest::newRow("strict number, no r") << "strict_prefixed.xlsx" << "B1" << "2";
        QTest::newRow("strict row after gap") << "strict_prefixed.xlsx" << "B3" << "3.5";
    }
    void cellText()
    {
        QFETCH(QString, file);
        QFETCH(QString, ref);
        QFETCH(QString, text);
        const auto book = Workbook::open(probe::fixturePath(file));
        // The rows name no sheet: each reference is looked up on the sheet its file stores as
        // active, which is Main in values.xlsx.
        const int sheet = book->activeSheet();
        const QByteArray r = ref.toLatin1();
        // Letters are digits of base 26 without a zero: A is 1, Z is 26, AA would be 27. The loop
        // stops at the first digit, leaving i where the row number starts, so "Z99" gives column
        // 26, row 99. References must be in capitals.
        int column = 0, i = 0;
        for (; r[i] >= 'A'; ++i)
            column = column * 26 + (r[i] - 'A' + 1);
        QCOMPARE(book->cellText(sheet, r.mid(i).toInt(), column), text);
    }

    void forEachCellMatchesCellText()
    {
        const auto book = openFixture("values.xlsx");
        const CellRange all = book->usedRange(1);
        // Cells count from 1, so 0, 0 lies before A1 and the first visited cell passes the order
        // check.
        int visited = 0, lastRow = 0, lastColumn = 0;
        book->forEachCell(1, all, [&](int row, int column, const QString &text) {
            QVERIFY(row > lastRow || (row == lastRow && column > lastColumn)); // row by row, left to right
            lastRow = row;
            lastColumn = column;
            QVERIFY(!text.isEmpty());
            QCOMPARE(text, book->cellText(1, row, column));
            ++visited;
        });
        // The visits rise strictly, so no cell comes twice; an equal count then means that no cell
        // with text was skipped.
        int nonEmpty = 0;
        for (int r = all.top; r <= all.bottom; ++r)
            for (int c = all.left; c <= all.right; ++c)
                nonEmpty += !book->cellText(1, r, c).isEmpty();
        QCOMPARE(visited, nonEmpty);
        // A sub-range sees only its own cells.
        QStringList seen;
        // Rows 2 to 3 and columns 1 to 2, that is A2, B2, A3, B3 in this order.
        book->forEachCell(1, CellRange{2, 1, 3, 2}, [&](int, int, const QString &t) { seen << t; });
        QCOMPARE(seen, (QStringList{"5", "2024-02-29 13:45:30", "2.5", "2024-02-29"}));
    }

    void formulas()
    {
        // Shared-formula dependents read as openpyxl translates them.
        const auto book = openFixture("shared_formulas.xlsx");
        // The expected formulas come from the probe's reading of the same file, keyed by sheet
        // name and reference; element 1 of each entry is compared with ours.
        const QJsonObject cells = probe::cells(probe::fixturePath(QStringLiteral("shared_formulas.xlsx")))[QStringLiteral("Formulas")].toObject();
        for (const char *ref : {"B1", "B2", "B3", "B4", "C1"}) {
            // Works for one letter and one digit only: "C1" gives row 1, column 3.
            const int row = ref[1] - '0', column = ref[0] - 'A' + 1;
            QCOMPARE(book->cellFormula(0, row, column), cells[QLatin1String(ref)].toArray()[1].toString());
        }
        QCOMPARE(book->cellText(0, 2, 2), QStringLiteral("21"));
        QCOMPARE(book->cellFormula(0, 1, 1), QStringLiteral("1")); // not a formula: its text
        const auto arrays = openFixture("arrays.xlsx");
        // An array formula reads with its equals sign but without the braces that spreadsheet
        // programs show around it.
        QCOMPARE(arrays->cellFormula(0, 1, 2), QStringLiteral("=A1:A3*2"));
    }
};

QTEST_GUILESS_MAIN(ReadTest)
#include "tst_wb_read.moc"
