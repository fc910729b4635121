// Reading .xls workbooks made by other programs (LibreOffice, xlwt): every cell's text form
// agrees with xlrd's reading, and the workbook's sheets, kinds and active sheet are right.
#include "xls_probe.h"
#include "workbook.h"

using namespace wb;

// Opens fixture workbooks with the engine under test and holds its answers against two references:
// what xlrd extracts from the same file, and values written out by hand. The data-driven test
// takes each fixture through two read paths, a scan of each sheet's used range and then
// single-cell lookups on one sheet. The other tests pin text forms, sheet order and range bounds.
// Sheet indices count from 0, rows and columns from 1. Nothing is written, so the tests share no
// state and can run in any order.
class XlsReadTest : public QObject
{
    Q_OBJECT

    static QString refOf(int row, int column)
    {
        QString col;
        // Column letters are a base-26 number with digits 1 to 26 and no zero, hence the minus one
        // in both steps: 28 gives B, then (28 - 1) / 26 = 1 gives A, so AB; 26 gives Z and stops.
        for (int c = column; c > 0; c = (c - 1) / 26)
            col.prepend(QChar('A' + (c - 1) % 26));
        return col + QString::number(row);
    }

    // {sheet: {ref: text}} as our engine reads it, through forEachCell over the used range.
    static QJsonObject ourCells(Workbook &book)
    {
        QJsonObject out;
        for (int s = 0; s < book.sheetCount(); ++s) {
            QJsonObject sheet;
            book.forEachCell(s, book.usedRange(s), [&](int row, int column, const QString &text) {
                sheet[refOf(row, column)] = text;
            });
            // A sheet without cells still gets an entry, an empty object.
            out[book.sheetName(s)] = sheet;
        }
        return out;
    }

private slots:
    void everyCellAgreesWithXlrd_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("LibreOffice") << "lo_mixed.xls";
        QTest::newRow("xlwt, 1904 dates") << "xlwt_1904.xls";
        QTest::newRow("two records for a cell, counts past the record") << "odd_records.xls";
        QTest::newRow("Excel 95, code page 1252") << "biff5_latin.xls";
        QTest::newRow("Excel 95, code page 936") << "biff5_cp936.xls";
        QTest::newRow("Excel 95, code page 950, stream BOOK") << "biff5_cp950.xls";
        QTest::newRow("Excel 95, sheets' BOF of Excel 97") << "biff5_sheet_bof8.xls";
        QTest::newRow("Excel 95, sheets without Index, Dimensions, Window2") << "biff5_bare_sheets.xls";
        QTest::newRow("Excel 95, sparse globals, 6-byte sheet BOFs of version 0") << "biff5_sparse.xls";
        QTest::newRow("Excel 97, BOF records of 8 bytes") << "short_bofs.xls";
    }
    void everyCellAgreesWithXlrd()
    {
        QFETCH(QString, fixture);
        const auto book = Workbook::open(xlsprobe::fixturePath(fixture));
        const QJsonObject expected = xlsprobe::cells(xlsprobe::fixturePath(fixture));
        // An empty reading would leave the loop below with nothing to check.
        QVERIFY(!expected.isEmpty());
        // The empty last argument lists no changed cells, so no difference from xlrd is excused.
        xlsprobe::compareCells(expected, ourCells(*book), QJsonObject());
        // cellText agrees with the scan.
        const int sheet = book->sheetCount() > 1 ? 1 : 0;
        const QJsonObject cells = expected[book->sheetName(sheet)].toObject();
        for (const QString &ref : cells.keys()) {
            int i = 0;
            while (ref.at(i).isLetter())
                ++i;
            // Undoes refOf: AB gives 1 * 26 + 2 = 28.
            int column = 0;
            for (int k = 0; k < i; ++k)
                column = column * 26 + (ref.at(k).unicode() - 'A' + 1);
            QCOMPARE(book->cellText(sheet, ref.mid(i).toInt(), column), cells[ref].toString());
        }
    }

    void textForms()
    {
        // The forms the design asks for, spelled out for the cells that show each rule.
        const auto book = Workbook::open(xlsprobe::fixturePath(QStringLiteral("lo_mixed.xls")));
        const int data = 1;
        // B13 and B18 belong to one shared formula, and D14 lies inside an array formula that
        // multiplies by 10, so 13 gives 130. Z99 is outside the used range and must read as empty
        // text.
        const QList<QPair<const char *, QString>> cases{
            {"A1", "plain"}, {"A2", "5"}, {"A3", "2.5"}, {"A4", "1000000"}, {"A5", "0.3"},
            {"A6", "1e-7"}, {"A7", "-123456789.125"}, {"B1", "2024-02-29"}, {"B2", "2024-02-29 13:45:30"},
            {"C1", "true"}, {"C2", "false"}, {"C3", "#N/A"}, {"C4", "ab"}, {"C5", "2"}, {"C6", ""},
            {"D1", "rich bold text"}, {"D2", "中文字符"}, {"D3", "  padded  "}, {"E1", "007"}, {"E2", ""},
            {"F11", "6"}, {"B13", "24"}, {"B18", "34"}, {"D14", "130"}, {"Z99", ""},
        };
        for (const auto &c : cases) {
            const QString ref = QString::fromLatin1(c.first);
            // Takes a single column letter, with the row starting at index 1, so the cases must
            // stay within columns A to Z.
            const int column = ref.at(0).unicode() - 'A' + 1;
            QCOMPARE(book->cellText(data, ref.mid(1).toInt(), column), c.second);
        }
        // At two bytes a character the text needs 10,000 bytes, more than the 8,224 one BIFF8
        // record can hold.
        QCOMPARE(book->cellText(data, 421, 1), QString(5000, QChar(0x957F))); // split across CONTINUE records
        const auto xlwt = Workbook::open(xlsprobe::fixturePath(QStringLiteral("xlwt_1904.xls")));
        // Serial numbers of the two date systems lie 1,462 days apart; read in the 1900 system
        // this cell would show 2016-05-16.
        QCOMPARE(xlwt->cellText(0, 1, 3), QStringLiteral("2020-05-17")); // in the 1904 system
        QCOMPARE(xlwt->cellText(0, 3, 1), QStringLiteral("日本語テキスト"));
    }

    void sheetsAndRanges()
    {
        const auto book = Workbook::open(xlsprobe::fixturePath(QStringLiteral("lo_mixed.xls")));
        QCOMPARE(book->sheetCount(), 5);
        QCOMPARE(book->sheetName(0), QStringLiteral("Notes"));
        QCOMPARE(book->sheetName(4), QStringLiteral("Chart"));
        QCOMPARE(book->activeSheet(), 1); // not the first sheet
        const CellRange used = book->usedRange(1);
        QCOMPARE(used.top, 1);
        QCOMPARE(used.left, 1);
        QCOMPARE(used.bottom, 421);
        QCOMPARE(used.right, 6); // F9 (styled blank) and F11
        QCOMPARE(book->sheetKind(1), SheetKind::Worksheet);
        // Opening and reading must not mark the workbook as changed.
        QVERIFY(!book->isModified());

        const auto excel95 = Workbook::open(xlsprobe::fixturePath(QStringLiteral("biff5_cp936.xls")));
        // Excel 95 stores sheet names in the workbook's code page, so this checks decoding outside
        // the cells.
        QCOMPARE(excel95->sheetName(0), QStringLiteral("数据"));
        const auto latin95 = Workbook::open(xlsprobe::fixturePath(QStringLiteral("biff5_latin.xls")));
        QCOMPARE(latin95->sheetCount(), 3);
        QCOMPARE(latin95->sheetName(1), QStringLiteral("Data"));
        QCOMPARE(latin95->usedRange(1).bottom, 60);

        const auto xlwt = Workbook::open(xlsprobe::fixturePath(QStringLiteral("xlwt_1904.xls")));
        QCOMPARE(xlwt->activeSheet(), 0);
        const CellRange plain = xlwt->usedRange(0);
        QCOMPARE(plain.right, 8); // the styled blanks of D4:H4 count
        QCOMPARE(plain.bottom, 5);
    }
};

QTEST_GUILESS_MAIN(XlsReadTest)
#include "tst_wb_xls_read.moc"
