// ExcelDriver's operations on real files (made and checked by openpyxl).
#include "cellreference.h"
#include "exceldriver.h"
#include "xlsxfixture.h"

#include <QTemporaryDir>
#include <QtTest>
#include <map>

namespace fx = xlsxfixture;

// The slots share one temporary directory and one three-sheet workbook. A test that lets the
// driver save works on its own copy under its own file name. The tests that open the shared file
// directly end with closeWorkbooks(), which discards edits, so later tests still find the original
// content.
class ExcelDriverTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the shared source workbook, written once by initTestCase() and expected to stay
    // unchanged on disk afterwards.
    QString m_threeSheets;

private slots:
    // Qt Test runs this slot before the others, and a failure here keeps the remaining tests from
    // running against a file that was never made.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_threeSheets = m_dir.filePath("three.xlsx");
        // "active" counts from zero, so 1 means 数据, which the driver reports as sheet 2. That
        // sheet leaves rows 1 and 2 and columns A and B empty, so a used range wrongly counted
        // from A1 would give 7 rows and 6 columns instead of 5 and 4. Gamma has no cells at all.
        QVERIFY(fx::make(m_threeSheets, QJsonObject{
            {"sheets", QJsonArray{
                QJsonObject{{"name", "Alpha"}, {"cells", QJsonObject{{"A1", "first"}}}},
                QJsonObject{{"name", "数据"}, {"cells", QJsonObject{{"C3", 5}, {"D4", 2.5}, {"F7", "end"}, {"E5", 1000000}}}},
                QJsonObject{{"name", "Gamma"}, {"cells", QJsonObject{}}}}},
            {"active", 1}}));
    }

    void columnNames_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("name");
        // The rows sit on both sides of each point where the name changes shape. One letter
        // reaches 26 and two letters reach 26 + 26 * 26 = 702, so 27 and 703 start the next
        // length. XFD is 24 * 676 + 6 * 26 + 4 = 16384, the last column of an xlsx sheet.
        for (const auto &[n, name] : std::initializer_list<std::pair<int, const char *>>{
                 {1, "A"}, {25, "Y"}, {26, "Z"}, {27, "AA"}, {28, "AB"}, {52, "AZ"}, {53, "BA"},
                 {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}})
            QTest::addRow("%d", n) << n << QString::fromLatin1(name);
    }
    void columnNames()
    {
        QFETCH(int, column);
        QFETCH(QString, name);
        QCOMPARE(ExcelDriver::columnName(column), name);
    }

    // Checks columnName() against the parser over the whole column range, so the two can't drift
    // apart between the sampled values above.
    void everyColumnNameReadsBack()
    {
        for (int column = 1; column <= 16384; ++column) {
            // The parser is given a full cell reference, so a row number is appended. Column 28,
            // for example, becomes "AB3" and must come back as column 28, row 3.
            const auto ref = CellReference::parse(ExcelDriver::columnName(column) + "3");
            QVERIFY(ref);
            QCOMPARE(ref->column, column);
            QCOMPARE(ref->row, 3);
        }
    }

    void sheetsAndActiveSheet()
    {
        ExcelDriver driver;
        QVERIFY(!driver.isVisible());
        driver.setVisible(false);
        QVERIFY(driver.open(m_threeSheets, QString()));
        QCOMPARE(driver.sheetCount(), 3);
        QCOMPARE(driver.sheetNames(), (QStringList{"Alpha", "数据", "Gamma"}));
        QCOMPARE(driver.activeSheetIndex(), 2);
        // Used range C3:F7 counts 5 rows and 4 columns.
        QCOMPARE(driver.usedRowCount(), 5);
        QCOMPARE(driver.usedColumnCount(), 4);
        QCOMPARE(driver.cellValue("C3"), QStringLiteral("5"));
        QCOMPARE(driver.cellValue("D4"), QStringLiteral("2.5"));
        // A double formatted with Qt's default six significant digits would read "1e+06", so this
        // value pins the plain notation.
        QCOMPARE(driver.cellValue("E5"), QStringLiteral("1000000"));
        QCOMPARE(driver.cellValue("$F$7"), QStringLiteral("end"));
        // The lookup stays on the active sheet: Alpha has a value in A1, but 数据 does not.
        QCOMPARE(driver.cellValue("A1"), QString());
        QCOMPARE(driver.sheetCellValue(1, "A1"), QStringLiteral("first"));
        // An empty cell also reads as an empty string, so lastError() is what tells a bad sheet
        // number from a blank cell.
        QCOMPARE(driver.sheetCellValue(4, "A1"), QString());
        QVERIFY(driver.lastError().contains("no sheet 4"));
        // A cell holding a constant gives that constant as its formula text, without an equals
        // sign.
        QCOMPARE(driver.cellFormula("C3"), QStringLiteral("5"));
        driver.closeWorkbooks();
    }

    void invalidReferencesAreRefused_data()
    {
        QTest::addColumn<QString>("ref");
        // Some of these are just past a limit: XFE is column 16385 and 1048577 is one row too
        // many. Others are nearly right: a leading zero in the row, a sheet prefix, and a range
        // without its second corner.
        for (const char *ref : {"A0", "XFE1", "hello", "", "A1048577", "1A", "A-1", "A01", "Sheet1!A1", "A1:"})
            QTest::newRow(ref) << QString::fromLatin1(ref);
    }
    void invalidReferencesAreRefused()
    {
        QFETCH(QString, ref);
        const QString file = m_dir.filePath("refs.xlsx");
        // QFile::copy() does not overwrite, and each data row uses the same file name, so the
        // previous row's copy has to go first.
        QFile::remove(file);
        QVERIFY(QFile::copy(m_threeSheets, file));
        const QByteArray before = fx::bytes(file);
        {
            ExcelDriver driver;
            QVERIFY(driver.open(file));
            QCOMPARE(driver.cellValue(ref), QString());
            QVERIFY(!driver.setCellValue(ref, "x"));
            QVERIFY2(driver.lastError().contains("is not a cell reference"), qPrintable(driver.lastError()));
            QVERIFY(driver.lastError().contains("refs.xlsx"));
            QVERIFY(!driver.setCellFormula(ref, "=1"));
            QVERIFY(driver.selectRange(ref).isEmpty());
        } // the destructor saves: nothing changed, so nothing is rewritten
        QCOMPARE(fx::bytes(file), before);
    }

    void writesAreSavedByTheDestructor()
    {
        const QString file = m_dir.filePath("write.xlsx");
        QVERIFY(QFile::copy(m_threeSheets, file));
        {
            // There is no save() call here. The inner block ends the driver's life before the file
            // is read back, so the checks below see what the destructor wrote.
            ExcelDriver driver;
            QVERIFY(driver.open(file));
            QVERIFY(driver.setCellValue("C3", "7"));
            // The trailing space and the non-ASCII letters must survive both the cell store and
            // the trip through the file.
            QVERIFY(driver.setCellValue("B2", "新的 text "));
            // One value fills the whole range, so four cells are written, and on sheet 3 while
            // sheet 2 stays active.
            QVERIFY(driver.setSheetCellValue(3, "B1:C2", "r"));
            QCOMPARE(driver.cellValue("B2"), QStringLiteral("新的 text "));
            // Lower case and swapped corners are accepted: c2:a1 covers rows 1 to 2, hence a count
            // of 2.
            QCOMPARE(driver.selectRange("c2:a1").rowCount(), 2);
        }
        const QJsonObject sheets = fx::dump(file).value("sheets").toObject();
        // Whole maps are compared, so a write that strayed onto another sheet or cell would show
        // up as an extra entry.
        QCOMPARE(sheets.value("Alpha").toObject().toVariantMap(), (QVariantMap{{"A1", "first"}}));
        QCOMPARE(sheets.value("数据").toObject().toVariantMap(),
                 (QVariantMap{{"B2", "新的 text "}, {"C3", "7"}, {"D4", "2.5"}, {"E5", "1000000"}, {"F7", "end"}}));
        QCOMPARE(sheets.value("Gamma").toObject().toVariantMap(),
                 (QVariantMap{{"B1", "r"}, {"C1", "r"}, {"B2", "r"}, {"C2", "r"}}));
    }

    void saveAsLeavesTheOriginal()
    {
        const QString copy = m_dir.filePath("copy.xlsx");
        const QByteArray before = fx::bytes(m_threeSheets);
        ExcelDriver driver;
        QVERIFY(driver.open(m_threeSheets));
        QVERIFY(driver.setCellValue("A1", "changed"));
        QVERIFY(driver.saveAs(copy));
        driver.closeWorkbooks(); // discard: the original keeps its bytes
        QCOMPARE(fx::bytes(m_threeSheets), before);
        // The edit named no sheet, so it belongs to the active 数据 and not to the first sheet.
        QCOMPARE(fx::cells(copy, "数据").value("A1").toString(), QStringLiteral("changed"));
    }

    void afterSaveAsTheDestructorSavesIntoTheCopy()
    {
        const QString original = m_dir.filePath("keep.xlsx"), copy = m_dir.filePath("saved-as.xlsx");
        QVERIFY(QFile::copy(m_threeSheets, original));
        const QByteArray before = fx::bytes(original);
        {
            ExcelDriver driver;
            QVERIFY(driver.open(original));
            QVERIFY(driver.setCellValue("A1", "in the copy"));
            QVERIFY(driver.saveAs(copy));
            // This edit comes after saveAs(), so it can only reach the copy through the
            // destructor.
            QVERIFY(driver.setCellValue("B1", "pending"));
        } // the destructor's save goes to the copy
        QCOMPARE(fx::bytes(original), before);
        const QVariantMap cells = fx::cells(copy, "数据");
        QCOMPARE(cells.value("A1").toString(), QStringLiteral("in the copy"));
        QCOMPARE(cells.value("B1").toString(), QStringLiteral("pending"));
    }

    void activateSheetChoosesTheActiveTab()
    {
        const QString file = m_dir.filePath("activate.xlsx");
        QVERIFY(QFile::copy(m_threeSheets, file));
        {
            ExcelDriver driver;
            QVERIFY(driver.open(file));
            // Without an argument the call only reports the active sheet's name and leaves the
            // selection as it is.
            QCOMPARE(driver.activateSheet(), QStringLiteral("数据"));
            QCOMPARE(driver.activateSheet(3), QStringLiteral("Gamma"));
            QCOMPARE(driver.activeSheetIndex(), 3);
            QVERIFY(driver.setCellValue("A1", "on Gamma")); // cell operations follow the active sheet
            // A refused activation must not move the selection, which is why the index is compared
            // with 3 again afterwards.
            QCOMPARE(driver.activateSheet(4), QString());
            QVERIFY(driver.lastError().contains("no sheet 4"));
            QVERIFY(driver.lastFailureWasRefusal());
            QCOMPARE(driver.activeSheetIndex(), 3);
        }
        const QJsonObject saved = fx::dump(file);
        // The dump counts sheets from zero, so the driver's sheet 3 appears as 2.
        QCOMPARE(saved.value("active").toInt(), 2);
        QCOMPARE(saved.value("sheets").toObject().value("Gamma").toObject().value("A1").toString(), QStringLiteral("on Gamma"));
    }

    void deleteSheetRemovesItAndRefusesTheLastVisible()
    {
        const QString file = m_dir.filePath("delete.xlsx");
        QVERIFY(QFile::copy(m_threeSheets, file));
        {
            ExcelDriver driver;
            QVERIFY(driver.open(file));
            QVERIFY(driver.deleteSheet(2)); // the active one: its right neighbour takes over
            QCOMPARE(driver.sheetNames(), (QStringList{"Alpha", "Gamma"}));
            QCOMPARE(driver.activateSheet(), QStringLiteral("Gamma"));
            // Sheet numbers close up after a deletion: Gamma has moved from 3 to 2, so 3 no longer
            // exists.
            QVERIFY(!driver.deleteSheet(3));
            QVERIFY(driver.lastError().contains("no sheet 3"));
            QVERIFY(driver.deleteSheet(1));
            // Gamma is now sheet 1 and the only one left, and a workbook must keep at least one
            // visible sheet.
            QVERIFY(!driver.deleteSheet(1));
            QVERIFY2(driver.lastError().contains("visible sheet"), qPrintable(driver.lastError()));
            QVERIFY(driver.lastFailureWasRefusal());
        }
        const QJsonObject saved = fx::dump(file);
        QCOMPARE(saved.value("sheets").toObject().keys(), QStringList{"Gamma"});
    }

    void mergeCellsByReferenceOnTheActiveSheet()
    {
        const QString file = m_dir.filePath("merge.xlsx");
        QVERIFY(QFile::copy(m_threeSheets, file));
        {
            ExcelDriver driver;
            QVERIFY(driver.open(file));
            QVERIFY(driver.setCellValue("A1", "kept"));
            // B2 gets a value first so that the merge has something to clear; only the top-left
            // cell keeps its content.
            QVERIFY(driver.setCellValue("B2", "cleared"));
            QVERIFY(driver.mergeCells("A1:B2"));
            QCOMPARE(driver.cellValue("A1"), QStringLiteral("kept"));
            QCOMPARE(driver.cellValue("B2"), QString());
            QCOMPARE(driver.mergedRanges().size(), 1);
            QVERIFY(!driver.mergeCells("B2:C3")); // would split A1:B2
            QVERIFY2(driver.lastError().contains("A1:B2") && driver.lastFailureWasRefusal(), qPrintable(driver.lastError()));
            QVERIFY(!driver.mergeCells("hello"));
            // Any cell inside a merged range is enough to name it, so B2 dissolves A1:B2.
            QVERIFY(driver.unmergeCells("B2"));
            QVERIFY(driver.mergedRanges().isEmpty());
            QVERIFY(driver.mergeCells("C3:D4"));
        }
        // The temporary driver lives until the end of the full expression, so the workbook it owns
        // is still there for mergedRanges(). That call counts sheets from zero, so 1 is 数据.
        QCOMPARE(ExcelDriver().open(file)->mergedRanges(1).size(), 1);
    }

    // Inserting rows, columns and cells on the active sheet, with Excel's shift codes; the
    // direction of a shift left out follows the range's shape.
    void insertsMoveCells()
    {
        const QString file = m_dir.filePath("insert.xlsx");
        QVERIFY(QFile::copy(m_threeSheets, file));
        {
            ExcelDriver driver;
            QVERIFY(driver.open(file));
            QVERIFY2(driver.insertRows("A2:A3"), qPrintable(driver.lastError())); // C3 -> C5, D4 -> D6, E5 -> E7, F7 -> F9
            QCOMPARE(driver.cellValue("C3"), QString());
            QCOMPARE(driver.cellValue("C5"), QStringLiteral("5"));
            QVERIFY(driver.insertColumns("B1", ExcelDriver::kShiftToRight)); // C5 -> D5, D6 -> E6, E7 -> F7, F9 -> G9
            QVERIFY(driver.insertCells("D5", ExcelDriver::kShiftDown));     // D5 -> D6
            QVERIFY(driver.insertCells("E6"));                              // as tall as wide: right, E6 -> F6
            QVERIFY(driver.insertCells("A7:Z7"));                           // wider than tall: down, F7 -> F8, G9 -> G10
            QVERIFY(!driver.insertCells("hello"));
            QVERIFY2(driver.lastError().contains("hello"), qPrintable(driver.lastError()));
            QVERIFY(driver.save());
        }
        ExcelDriver driver;
        QVERIFY(driver.open(file));
        // The keys are ordered by address rather than by text, which is enough because the map is
        // only iterated, never searched. The entries with empty values are cells that the shifts
        // must have vacated.
        const std::map<const char *, const char *> expected{
            {"D6", "5"}, {"F6", "2.5"}, {"F8", "1000000"}, {"G10", "end"}, {"C5", ""}, {"D5", ""}, {"E6", ""}, {"F7", ""}};
        for (const auto &[ref, value] : expected)
            QCOMPARE(driver.cellValue(QString::fromLatin1(ref)), QString::fromLatin1(value));
    }

    void openXmlTakesXmlSpreadsheetsOnly()
    {
        const QString xml = m_dir.filePath("export.xls");
        QFile f(xml);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"S\"><Table><Row>"
                "<Cell><Data ss:Type=\"Number\">5</Data></Cell></Row></Table></Worksheet></Workbook>");
        // Closing flushes the text to disk before the driver reads the file.
        f.close();
        {
            ExcelDriver driver;
            QVERIFY(driver.openXml(xml));
            QCOMPARE(driver.cellValue("A1"), QStringLiteral("5"));
            QVERIFY(driver.setCellValue("B1", "x"));
            // The xlsx file is refused for its format. The pending B1 edit in the workbook opened
            // earlier must survive this failure, which the reopening below confirms.
            QVERIFY(!driver.openXml(m_threeSheets));
            QVERIFY2(driver.lastError().contains("XML Spreadsheet 2003"), qPrintable(driver.lastError()));
        }
        ExcelDriver driver;
        QVERIFY(driver.open(xml)); // recognised by content by open as well
        QCOMPARE(driver.cellValue("B1"), QStringLiteral("x"));
    }

    void openFailuresGiveNullAndAReason_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing.xlsx" << QByteArray() << "no such file";
        QTest::newRow("text") << "text.xlsx" << QByteArray("hello") << "";
        QTest::newRow("empty") << "empty.xlsx" << QByteArray("") << "";
    }
    void openFailuresGiveNullAndAReason()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString file = m_dir.filePath(name);
        // The "missing" row must not create its file, or open() would fail for a different reason.
        if (name != "missing.xlsx") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        ExcelDriver driver;
        QVERIFY(!driver.open(file));
        // The message shows the path with the platform's own separators, so the expected path is
        // converted before the search.
        QVERIFY2(driver.lastError().contains(QDir::toNativeSeparators(file)), qPrintable(driver.lastError()));
        if (!reason.isEmpty())
            QVERIFY(driver.lastError().contains(reason));
        // Nothing open: operations answer with nothing instead of failing hard.
        QCOMPARE(driver.sheetCount(), 0);
        QCOMPARE(driver.usedRowCount(), 0);
        QCOMPARE(driver.cellValue("A1"), QString());
        QVERIFY(!driver.setCellValue("A1", "x"));
        QVERIFY(driver.workbooks().isEmpty());
    }

    // These calls need no open workbook.
    void applicationFacts()
    {
        ExcelDriver driver;
        driver.setCaption("caption");
        QCOMPARE(driver.caption(), QStringLiteral("caption"));
        QVERIFY(!driver.applicationPath().isEmpty());
        QVERIFY(!driver.operatingSystem().isEmpty());
    }
};

// The tests need no GUI application object, so this main creates only a QCoreApplication. The moc
// file is included below because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(ExcelDriverTest)
#include "tst_exceldriver.moc"
