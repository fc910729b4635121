// Sheet operations of .xlsx and .xls workbooks: the active sheet, deleting a sheet. Fixtures from xlsxwriter and
// LibreOffice (make_sheet_ops_fixtures.py); results read by openpyxl/olefile and LibreOffice.
#include "probe.h"
#include "sheet_ops.h"
#include "workbook.h"
#include "ooxml/formula_sheets.h"
#include "ooxml/sheet_views.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// Tests copy a fixture into a temporary directory, change the copy through Workbook, save it and
// read the file back with the probe helpers, so the writer is not judged by its own reader alone.
// Slots ending in _data fill a table, and Qt Test runs the matching slot once per row. Successful
// operations leave their file paths in m_activated and m_applied. Qt Test runs slots in
// declaration order, so libreOfficeReadsEveryResult has to stay last: it hands the collected files
// to LibreOffice in one run and compares what comes back. The refusal tests check instead that the
// file keeps its bytes.
Q_DECLARE_METATYPE(wb::CellRange)

using wb::Workbook;

// One object serves the whole run, so its members carry over from slot to slot and from data row
// to data row. The temporary directory has to live as long, because the last slot still reads
// files saved by earlier ones.
class SheetOpsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Files saved by the tests, for one LibreOffice run at the end: path -> expected active sheet.
    QMap<QString, QString> m_activated;
    // Operations for the same run: our result beside LibreOffice doing the same itself.
    struct Applied
    {
        // path is the file we changed and saved; fixture is the untouched original, on which
        // LibreOffice carries out ops itself.
        QString path, fixture;
        // Each inner array is an operation's name followed by its arguments: deleting our sheet 1
        // is recorded as ["deleteSheet", 2].
        QJsonArray ops; // sheets from 1, as LibreOffice is told
    };
    // Append only: the last slot pairs entry i with the i-th answer, and m_namesJudged holds
    // positions in this list.
    QVector<Applied> m_applied;
    QVector<int> m_namesJudged; // the deletions whose names LibreOffice judges too

    // The name given in "as" has to differ between tests and between data rows whose result is
    // recorded, or a later copy would replace a file that the last slot still has to read.
    QString copy(const QString &fixture, const QString &as)
    {
        return probe::copyFixture(m_dir, fixture, as);
    }

private slots:
    // Both formats run through the same steps. hiddenOrMissingSheetsAreRefused_data calls this
    // function too, so a row added here also reaches that test.
    void activateSheet_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("xlsx") << QStringLiteral("sheet_ops.xlsx");
        QTest::newRow("xls") << QStringLiteral("../xls/sheet_ops.xls");
    }
    void activateSheet()
    {
        QFETCH(QString, fixture);
        const QString path = copy(fixture, QStringLiteral("activate_") + QFileInfo(fixture).fileName());
        const QJsonObject before = sheetops::views(path);
        // Sheets count from 0: Summary, Data, Hidden, Notes. The fixture starts on Data, so
        // activating 3 and later 0 are both real changes.
        QCOMPARE(before[QStringLiteral("active")].toInt(), 1);
        {
            // The inner block ends book's scope before the probe opens the saved file.
            const auto book = Workbook::open(path);
            book->setActiveSheet(3);
            QCOMPARE(book->activeSheet(), 3);
            QVERIFY(book->isModified());
            book->save();
        }
        QJsonObject after = sheetops::views(path);
        QCOMPARE(after[QStringLiteral("active")].toInt(), 3);
        // One flag per sheet. The old sheet's flag has to go as the new one's is set: two selected
        // tabs would open as a group, in which Excel applies typing to both sheets.
        QCOMPARE(after[QStringLiteral("selected")].toArray(), (QJsonArray{false, false, false, true}));
        QCOMPARE(Workbook::open(path)->activeSheet(), 3);
        // Kept by name, since that is how LibreOffice's answer gives the active sheet.
        m_activated[path] = QStringLiteral("Notes");

        // Back to the first sheet, through Save As into a second file.
        const QString second = m_dir.filePath(QStringLiteral("first_") + QFileInfo(fixture).fileName());
        {
            const auto book = Workbook::open(path);
            book->setActiveSheet(0);
            // The first file stays recorded with Notes as its active sheet, so this save must
            // leave it alone and write Summary's selection to the second file only.
            book->saveAs(second);
        }
        after = sheetops::views(second);
        QCOMPARE(after[QStringLiteral("active")].toInt(), 0);
        QCOMPARE(after[QStringLiteral("selected")].toArray(), (QJsonArray{true, false, false, false}));
        m_activated[second] = QStringLiteral("Summary");
    }

    void hiddenOrMissingSheetsAreRefused_data() { activateSheet_data(); }
    void hiddenOrMissingSheetsAreRefused()
    {
        QFETCH(QString, fixture);
        const QString path = copy(fixture, QStringLiteral("refuse_") + QFileInfo(fixture).fileName());
        const QByteArray hash = probe::fileHash(path);
        const auto book = Workbook::open(path);
        // The sheet exists but cannot be shown, which is a refusal. The next two indexes, 4 and
        // -1, lie just outside the range 0 to 3 and raise the general error.
        QVERIFY_EXCEPTION_THROWN(book->setActiveSheet(2), wb::WriteRefused); // Hidden
        QVERIFY_EXCEPTION_THROWN(book->setActiveSheet(4), wb::Error);
        QVERIFY_EXCEPTION_THROWN(book->setActiveSheet(-1), wb::Error);
        QCOMPARE(book->activeSheet(), 1);
        QVERIFY(!book->isModified());
        // Saving a workbook without changes must leave the file byte for byte as it was; the hash
        // below would also show a mere rewrite of the same content.
        book->save();
        QCOMPARE(probe::fileHash(path), hash);
    }

    // The tab flag in sheet parts as other producers write them (hand-written parts).
    void tabSelectedInSheetParts_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("expected"); // empty: unchanged
        const QString ns = QStringLiteral(" xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"");
        // The new attribute goes after those already there, which keep their order and text.
        QTest::newRow("select") << "<worksheet" + ns + "><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews><sheetData/></worksheet>" << true
                                << "<worksheet" + ns + "><sheetViews><sheetView workbookViewId=\"0\" tabSelected=\"1\"/></sheetViews><sheetData/></worksheet>";
        // Deselecting removes the attribute instead of writing 0, and the selection inside the
        // view stays.
        QTest::newRow("deselect") << "<worksheet" + ns + "><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"><selection activeCell=\"B2\"/></sheetView></sheetViews><sheetData/></worksheet>" << false
                                  << "<worksheet" + ns + "><sheetViews><sheetView workbookViewId=\"0\"><selection activeCell=\"B2\"/></sheetView></sheetViews><sheetData/></worksheet>";
        // XML booleans may be written "true" or "1". Both mean selected, so there is nothing to
        // change and the part keeps the producer's spelling.
        QTest::newRow("already") << "<worksheet" + ns + "><sheetViews><sheetView tabSelected=\"true\" workbookViewId=\"0\"/></sheetViews><sheetData/></worksheet>" << true << QString();
        // A sheet without views is not selected by default, so no views are created just to say
        // so.
        QTest::newRow("not selected, no views") << "<worksheet" + ns + "><sheetData/></worksheet>" << false << QString();
        // The schema fixes the order of a worksheet's children: new views belong after sheetPr and
        // dimension and before sheetFormatPr. Placed elsewhere, the part would no longer be valid.
        QTest::newRow("no views") << "<?xml version=\"1.0\"?>\n<worksheet" + ns + "><sheetPr><tabColor rgb=\"FFFF0000\"/></sheetPr><dimension ref=\"A1\"/><sheetFormatPr defaultRowHeight=\"15\"/><sheetData/></worksheet>" << true
                                  << "<?xml version=\"1.0\"?>\n<worksheet" + ns + "><sheetPr><tabColor rgb=\"FFFF0000\"/></sheetPr><dimension ref=\"A1\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/><sheetData/></worksheet>";
        // The empty element is opened up, and the inserted view takes the part's own prefix;
        // without it the view would be in no namespace.
        QTest::newRow("empty views, prefixed") << "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetViews/><x:sheetData/></x:worksheet>" << true
                                               << "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetViews><x:sheetView tabSelected=\"1\" workbookViewId=\"0\"/></x:sheetViews><x:sheetData/></x:worksheet>";
        // A chart sheet has another root element and no sheetData, so the place for the views has
        // to be found from sheetPr here.
        QTest::newRow("chartsheet") << "<chartsheet" + ns + "><sheetPr/><drawing r:id=\"rId1\" xmlns:r=\"r\"/></chartsheet>" << true
                                    << "<chartsheet" + ns + "><sheetPr/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews><drawing r:id=\"rId1\" xmlns:r=\"r\"/></chartsheet>";
    }
    void tabSelectedInSheetParts()
    {
        QFETCH(QString, xml);
        QFETCH(bool, selected);
        QFETCH(QString, expected);
        std::string bytes = xml.toStdString();
        // The string is edited in place and the return value says whether it changed. An empty
        // expected text therefore stands for two checks: false is returned, and the input is still
        // the same below.
        QCOMPARE(wb::ooxml::setTabSelected(bytes, selected), !expected.isEmpty());
        QCOMPARE(QString::fromStdString(bytes), expected.isEmpty() ? xml : expected);
    }

    void formulasLoseADeletedSheet_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("expected");
        // Just the sheet's name turns into #REF!; the cell address behind it stays.
        QTest::newRow("cell") << "Data!B2*2" << "#REF!B2*2";
        QTest::newRow("range") << "SUM(Data!B2:B4)" << "SUM(#REF!B2:B4)";
        QTest::newRow("quoted") << "'Data'!$B$3+1" << "#REF!$B$3+1";
        QTest::newRow("letter case") << "data!B2" << "#REF!B2";
        // Sheet names are compared whole: MyData ends in Data but is another sheet.
        QTest::newRow("other sheet") << "MyData!B2+Notes!A1" << "MyData!B2+Notes!A1";
        // Text inside quotes is no reference, even when it looks like one. The doubled quote in
        // "a""b" must not be taken for the literal's end.
        QTest::newRow("string literal") << "\"Data!B2\"&Data!A1&\"a\"\"b\"" << "\"Data!B2\"&#REF!A1&\"a\"\"b\"";
        // A 3-D range that loses an end shrinks to the neighbour inside it. Summary:Data loses its
        // last sheet, only Summary is left, and the colon goes as well.
        QTest::newRow("3-D ending there") << "SUM(Summary:Data!A1)" << "SUM(Summary!A1)";
        // Here the first sheet goes, so the range starts at the next one in the order, Hidden,
        // although that sheet is not visible.
        QTest::newRow("3-D starting there") << "SUM(Data:Notes!A1)" << "SUM(Hidden:Notes!A1)";
        // Data lies between the two ends, which both stay, so the text needs no change.
        QTest::newRow("3-D across") << "SUM(Summary:Notes!A1)" << "SUM(Summary:Notes!A1)";
        // The quotes cover both names and have to stay, because "Odd name" contains a blank.
        QTest::newRow("3-D quoted") << "SUM('Data:Odd name'!A1)" << "SUM('Hidden:Odd name'!A1)";
        // A number in brackets points to another workbook, whose Data sheet is not the one
        // deleted.
        QTest::newRow("other workbook") << "[1]Data!A1+'[2]Data'!A1" << "[1]Data!A1+'[2]Data'!A1";
        // The table stands on the deleted sheet, so the whole reference, brackets included,
        // becomes #REF!. Tables not listed in the removal keep theirs.
        QTest::newRow("table column") << "Prices[Price]+1" << "#REF!+1";
        QTest::newRow("table this row") << "SUM(Prices[[#This Row],[Price]])" << "SUM(#REF!)";
        QTest::newRow("other table") << "Costs[Price]" << "Costs[Price]";
        QTest::newRow("scoped name") << "Data!LocalRate*2" << "#REF!LocalRate*2";
    }
    void formulasLoseADeletedSheet()
    {
        QFETCH(QString, formula);
        QFETCH(QString, expected);
        wb::ooxml::SheetRemoval removal;
        // The sheets as they stood before the deletion; removed is an index into this list, from
        // 0. The 3-D cases find the neighbouring sheet through it.
        removal.order = {"Summary", "Data", "Hidden", "Notes", "Odd name"};
        removal.removed = 1;
        removal.tables = {"Prices"};
        QCOMPARE(QString::fromStdString(wb::ooxml::withoutSheet(formula.toStdString(), removal)), expected);
    }

    void deleteSheet_data()
    {
        QTest::addColumn<int>("sheet");      // from 0
        QTest::addColumn<QString>("active"); // the active sheet's name afterwards
        // Without Data the order is Summary, Hidden, Notes. The sheet that takes its place is
        // hidden and cannot be active, so the choice moves on to Notes.
        QTest::newRow("the active one, with its table, chart and comment") << 1 << "Notes";
        QTest::newRow("one after the active one") << 3 << "Data";
        // Data stays active but moves from index 1 to 0. An index kept as it was would now point
        // to Hidden.
        QTest::newRow("one before the active one") << 0 << "Data";
        QTest::newRow("a hidden one") << 2 << "Data";
    }
    void deleteSheet()
    {
        QFETCH(int, sheet);
        QFETCH(QString, active);
        const QString path = copy(QStringLiteral("sheet_ops.xlsx"), QStringLiteral("delete_%1.xlsx").arg(sheet));
        {
            const auto book = Workbook::open(path);
            const QString name = book->sheetName(sheet);
            // Later sheets move down by one at once, so the loop below can go through indexes 0 to
            // 2 before anything is saved.
            book->deleteSheet(sheet);
            QCOMPARE(book->sheetCount(), 3);
            for (int i = 0; i < 3; ++i)
                QVERIFY(book->sheetName(i) != name);
            QCOMPARE(book->sheetName(book->activeSheet()), active);
            book->save();
        }
        const QJsonObject views = sheetops::views(path);
        // The active index is looked up in the file's own list of names, which shows that the
        // index was adjusted together with the list.
        QCOMPARE(views[QStringLiteral("names")].toArray()[views[QStringLiteral("active")].toInt()].toString(), active);
        int selected = 0;
        // Each flag adds 0 or 1. The sum has to be 1: a deleted active sheet must hand its
        // selection on, and no second sheet may gain one.
        for (const QJsonValue v : views[QStringLiteral("selected")].toArray())
            selected += v.toBool();
        QCOMPARE(selected, 1);
        QVERIFY(probe::layoutProblems(path).isEmpty());
        const probe::Entries entries = probe::entries(path);
        const QString contentTypes = probe::part(path, QStringLiteral("[Content_Types].xml"));
        const QString workbook = probe::part(path, QStringLiteral("xl/workbook.xml"));
        // Only this row deletes the sheet that owns a table, a comment, a chart and drawings, so
        // only here do further parts have to go.
        if (sheet == 1) {
            // Everything that belonged to Data went with it, and its name.
            for (const char *part : {"xl/worksheets/sheet2.xml", "xl/tables/table1.xml", "xl/comments1.xml", "xl/charts/chart1.xml",
                                     "xl/drawings/drawing1.xml", "xl/drawings/vmlDrawing1.vml", "xl/worksheets/_rels/sheet2.xml.rels",
                                     "xl/drawings/_rels/drawing1.xml.rels"}) {
                QVERIFY2(!entries.order.contains(QLatin1String(part)), part);
                // A content type entry for a part that is no longer in the package would make the
                // package invalid, so both lists are checked.
                QVERIFY2(!contentTypes.contains(QLatin1String(part)), part);
            }
            QVERIFY(!workbook.contains(QLatin1String("LocalRate")));
            QVERIFY(!workbook.contains(QLatin1String("Print_Area")));
            // A formula in workbook.xml that summed Data's cells stays and reads #REF!; only the
            // names belonging to Data itself are dropped.
            QVERIFY(workbook.contains(QLatin1String("SUM(#REF!$B$2:$B$4)")));
        }
        // Part names count from 1 and the sheets left are not renumbered: after deleting index 0,
        // no relationship may mention sheet1.xml although three sheets remain.
        QVERIFY(!probe::part(path, QStringLiteral("xl/_rels/workbook.xml.rels")).contains(QLatin1String("sheet") + QString::number(sheet + 1) + ".xml"));
        m_applied << Applied{path, probe::fixturePath(QStringLiteral("sheet_ops.xlsx")), QJsonArray{QJsonArray{"deleteSheet", sheet + 1}}};
    }

    void deletionsThatCannotBeCarriedAreRefused()
    {
        // A chart on another sheet reads the sheet: refused, naming the chart.
        const QString chart = copy(QStringLiteral("sheet_ops_chart.xlsx"), QStringLiteral("refuse_chart.xlsx"));
        // Taken before opening, so that the comparison at the end covers opening, the refused
        // deletion and the save.
        const QByteArray chartHash = probe::fileHash(chart);
        {
            const auto book = Workbook::open(chart);
            try {
                book->deleteSheet(1);
                // QFAIL records the failure and leaves the test, so reaching this line can't pass
                // for a refusal.
                QFAIL("deleting a sheet a chart reads was not refused");
            } catch (const wb::WriteRefused &e) {
                QVERIFY2(e.message().contains(QLatin1String("xl/charts/chart1.xml")), qPrintable(e.message()));
                QVERIFY(e.message().contains(QLatin1String("\"Back\"")));
            }
            // The refusal has to come before anything is changed: both sheets are still there, and
            // the save below has nothing to write.
            QCOMPARE(book->sheetCount(), 2);
            QVERIFY(!book->isModified());
            book->save();
        }
        QCOMPARE(probe::fileHash(chart), chartHash);

        // The last visible sheet stays, whatever else was deleted before.
        const QString path = copy(QStringLiteral("sheet_ops.xlsx"), QStringLiteral("refuse_last.xlsx"));
        const auto book = Workbook::open(path);
        // Deleted from the back: index 3 goes first, so 0 still means Summary on the next line.
        // What is left is Data at 0 and Hidden at 1.
        book->deleteSheet(3); // Notes
        book->deleteSheet(0); // Summary
        QCOMPARE(book->sheetName(0), QStringLiteral("Data"));
        // Two sheets remain, but Data is the only visible one, so the rule counts visible sheets
        // and not all of them.
        QVERIFY_EXCEPTION_THROWN(book->deleteSheet(0), wb::WriteRefused);
        // Two sheets are left, so index 2 is now one past the end, though it was valid when the
        // workbook was opened.
        QVERIFY_EXCEPTION_THROWN(book->deleteSheet(2), wb::Error);
        book->deleteSheet(1); // Hidden may go
        book->save();
        QCOMPARE(sheetops::views(path)[QStringLiteral("names")].toArray(), (QJsonArray{"Data"}));
    }

    // .xls: the sheet references lose the sheet, later sheets move down; LibreOffice deleting
    // the same sheet of the same fixture is the judge (see libreOfficeReadsEveryResult).
    void xlsDeleteSheet_data()
    {
        QTest::addColumn<int>("activate"); // made active first (-1: none)
        QTest::addColumn<int>("sheet");    // from 0
        QTest::addColumn<QString>("active");
        QTest::newRow("one before the active one") << -1 << 0 << "Data";
        QTest::newRow("a hidden one") << -1 << 2 << "Data";
        // Notes is last, so no sheet follows it. The search goes back instead, passes over Hidden
        // and ends at Data.
        QTest::newRow("the active one, made active just before") << 3 << 3 << "Data";
    }
    void xlsDeleteSheet()
    {
        QFETCH(int, activate);
        QFETCH(int, sheet);
        QFETCH(QString, active);
        const QString fixture = QStringLiteral("../xls/sheet_ops.xls");
        // Each row deletes another sheet, so the index is enough to keep the file names apart.
        const QString path = copy(fixture, QStringLiteral("delete_%1.xls").arg(sheet));
        QStringList names;
        {
            const auto book = Workbook::open(path);
            if (activate >= 0)
                book->setActiveSheet(activate);
            book->deleteSheet(sheet);
            // Collected from the open workbook and compared with the saved file below, so that the
            // state in memory and on disk have to agree.
            for (int i = 0; i < book->sheetCount(); ++i)
                names << book->sheetName(i);
            QCOMPARE(names.size(), 3);
            QCOMPARE(book->sheetName(book->activeSheet()), active);
            book->save();
        }
        const QJsonObject views = sheetops::views(path);
        QCOMPARE(views[QStringLiteral("names")].toArray(), QJsonArray::fromStringList(names));
        QCOMPARE(views[QStringLiteral("names")].toArray()[views[QStringLiteral("active")].toInt()].toString(), active);
        const auto book = Workbook::open(path);
        // Rows and columns count from 1. All rows of this test end with Data active, so its A1
        // shows that the name still leads to Data's own cells after the sheets moved.
        QCOMPARE(book->cellText(book->activeSheet(), 1, 1), QStringLiteral("Data sheet"));
        m_applied << Applied{path, probe::fixturePath(fixture), QJsonArray{QJsonArray{"deleteSheet", sheet + 1}}};
    }

    void xlsDeleteSheetWithItsOwnNames_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QJsonArray>("sheetsLeft");
        // Data's own names (a print area, LocalRate) go; Summary!A6 =NoteCell names the second
        // name, the first afterwards; Summary!A5 =Total read Data: #REF!.
        QTest::newRow("print area and a local name") << "../xls/sheet_ops.xls" << QJsonArray{"Summary", "Hidden", "Notes"};
        // Formulas and a name of the workbook naming Data's names read #REF! (PtgName, and
        // PtgNameX through the workbook's own sheets); AfterAll moves from the third place to
        // the first.
        QTest::newRow("names used elsewhere") << "../xls/sheet_names.xls" << QJsonArray{"Summary", "Notes"};
    }
    void xlsDeleteSheetWithItsOwnNames()
    {
        // LibreOffice deleting the same sheet judges every cell's formula and value and the
        // names left (libreOfficeReadsEveryResult).
        QFETCH(QString, fixture);
        QFETCH(QJsonArray, sheetsLeft);
        const QString path = copy(fixture, QStringLiteral("delete_named_") + QFileInfo(fixture).fileName());
        {
            const auto book = Workbook::open(path);
            book->deleteSheet(1);
            book->save();
        }
        QCOMPARE(sheetops::views(path)[QStringLiteral("names")].toArray(), sheetsLeft);
        // Has to run before the append on the next line: the current size is the index the new
        // entry is about to get.
        m_namesJudged << m_applied.size();
        m_applied << Applied{path, probe::fixturePath(fixture), QJsonArray{QJsonArray{"deleteSheet", 2}}};
    }

    void xlsDeletionKeepsPendingEdits()
    {
        const QString path = copy(QStringLiteral("../xls/sheet_ops.xls"), QStringLiteral("delete_pending.xls"));
        {
            const auto book = Workbook::open(path);
            book->setCellText(0, 10, 1, QStringLiteral("written before"));
            // This edit waits for a sheet that is deleted before the save. It has to vanish with
            // the sheet and must not turn up on another one.
            book->setCellText(3, 5, 1, QStringLiteral("goes with Notes"));
            book->deleteSheet(3);
            // Read before saving, so the edit has to survive the deletion in memory and not just
            // in the file.
            QCOMPARE(book->cellText(0, 10, 1), QStringLiteral("written before"));
            book->setCellText(1, 10, 1, QStringLiteral("written after"));
            book->save();
        }
        const auto book = Workbook::open(path);
        QCOMPARE(book->sheetCount(), 3);
        QCOMPARE(book->cellText(0, 10, 1), QStringLiteral("written before"));
        QCOMPARE(book->cellText(1, 10, 1), QStringLiteral("written after"));
        // B2 of Data was never edited. It shows that the sheet's own content is still there beside
        // the edits around it.
        QCOMPARE(book->cellText(1, 2, 2), QStringLiteral("10"));
    }

    void xlsDeletionsThatCannotBeCarriedAreRefused_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("sheet");
        QTest::addColumn<QString>("reason");
        QTest::newRow("Excel 95") << "../xls/biff5_latin.xls" << 0 << "not supported";
    }
    void xlsDeletionsThatCannotBeCarriedAreRefused()
    {
        QFETCH(QString, fixture);
        QFETCH(int, sheet);
        QFETCH(QString, reason);
        const QString path = copy(fixture, QStringLiteral("refuse_delete.xls"));
        const QByteArray hash = probe::fileHash(path);
        {
            const auto book = Workbook::open(path);
            try {
                book->deleteSheet(sheet);
                QFAIL("the deletion was not refused");
            } catch (const wb::WriteRefused &e) {
                QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
            }
            // The workbook stays usable after a refusal, and saving it must not touch the file.
            book->save();
        }
        QCOMPARE(probe::fileHash(path), hash);
    }

    // Merging and unmerging: the merged ranges as we read them back, and LibreOffice's own
    // merge of the same fixture as the judge of every value (the formulas on Summary read
    // the cells a merge clears).
    void mergeCells_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("sheet"); // from 0
        QTest::addColumn<QString>("range");
        QTest::addColumn<bool>("merge");
        QTest::addColumn<QStringList>("merged"); // the sheet's merged ranges afterwards
        QTest::addColumn<QStringList>("cleared");
        QTest::addColumn<bool>("unchanged"); // the file stays as it was
        // Both formats get the same rows. The suffix in front keeps the row names apart, and the
        // file names made from them as well.
        for (const char *f : {"sheet_ops.xlsx", "../xls/sheet_ops.xls"}) {
            const QString fixture = QLatin1String(f), kind = QFileInfo(fixture).suffix() + ": ";
            // Data already has A6:B7 merged; the new range is listed after it. Of B3:C4 only B3
            // keeps its content.
            QTest::newRow(qPrintable(kind + "values and formulas of the other cells go"))
                << fixture << 1 << "B3:C4" << true << QStringList{"A6:B7", "B3:C4"} << QStringList{"B4"} << false;
            // A5:C8 encloses A6:B7, so one range is left. A6 held the old range's value, but the
            // new top left cell is A5, so A6 is cleared.
            QTest::newRow(qPrintable(kind + "a merged range inside is absorbed"))
                << fixture << 1 << "A5:C8" << true << QStringList{"A5:C8"} << QStringList{"A6"} << false;
            QTest::newRow(qPrintable(kind + "the first merged range of a sheet"))
                << fixture << 0 << "A6:B7" << true << QStringList{"A6:B7"} << QStringList{"A7"} << false;
            QTest::newRow(qPrintable(kind + "one cell is merged with nothing"))
                << fixture << 0 << "B2" << true << QStringList{} << QStringList{} << true;
            // B7:C9 shares only B7 with A6:B7, and that is enough to take the whole merged range
            // apart.
            QTest::newRow(qPrintable(kind + "unmerge: any range that meets it"))
                << fixture << 1 << "B7:C9" << false << QStringList{} << QStringList{} << false;
            QTest::newRow(qPrintable(kind + "unmerge: nothing there"))
                << fixture << 1 << "C9" << false << QStringList{"A6:B7"} << QStringList{} << true;
        }
    }
    void mergeCells()
    {
        QFETCH(QString, fixture);
        QFETCH(int, sheet);
        QFETCH(QString, range);
        QFETCH(bool, merge);
        QFETCH(QStringList, merged);
        QFETCH(QStringList, cleared);
        QFETCH(bool, unchanged);
        // Row names contain blanks and colons, which don't belong in a file name, so each run of
        // such characters becomes one underscore.
        const QString path = copy(fixture, QStringLiteral("merge_%1_").arg(QTest::currentDataTag()).replace(QRegularExpression("\\W+"), "_")
                                               + QFileInfo(fixture).fileName());
        const QByteArray hash = probe::fileHash(path);
        // Turns "B3:C4" into {3, 2, 4, 3}: top, left, bottom, right, all from 1. A single cell
        // such as "B2" has one part after the split, which then serves as both ends.
        const auto box = [](const QString &ref) {
            const QStringList ends = ref.split(QLatin1Char(':'));
            const auto cell = [](const QString &a) {
                // Column letters are digits of base 26 from A = 1 to Z = 26, so AB gives 1 * 26 +
                // 2 = 28. The letters have to be capitals with a row number behind them; the first
                // digit ends the loop.
                int column = 0, i = 0;
                for (; a[i].isLetter(); ++i)
                    column = column * 26 + (a[i].unicode() - 'A' + 1);
                return std::make_pair(a.mid(i).toInt(), column);
            };
            const auto [top, left] = cell(ends.first());
            const auto [bottom, right] = cell(ends.last());
            return wb::CellRange{top, left, bottom, right};
        };
        const wb::CellRange target = box(range);
        QString kept;
        {
            const auto book = Workbook::open(path);
            // Read before the change, because the top left cell is the one whose content has to
            // survive.
            kept = book->cellText(sheet, target.top, target.left);
            // A cell that was empty from the start would pass the check for cleared cells without
            // proving anything, so the fixture is checked first.
            for (const QString &ref : cleared)
                QVERIFY2(!book->cellText(sheet, box(ref).top, box(ref).left).isEmpty(), qPrintable(ref + " is empty already"));
            if (merge)
                book->mergeCells(sheet, target);
            else
                book->unmergeCells(sheet, target);
            book->save();
        }
        // Returns before the result is recorded, as there is no change for LibreOffice to repeat.
        if (unchanged) {
            QCOMPARE(probe::fileHash(path), hash); // nothing to do: nothing is written
            return;
        }
        const auto book = Workbook::open(path);
        QStringList read;
        for (const wb::CellRange &r : book->mergedRanges(sheet))
            read << wb::rangeText(r);
        QCOMPARE(read, merged);
        QCOMPARE(book->cellText(sheet, target.top, target.left), kept);
        for (const QString &ref : cleared)
            QCOMPARE(book->cellText(sheet, box(ref).top, box(ref).left), QString());
        // For an unmerge LibreOffice is given A6:B7, the range that was merged, and not the B7:C9
        // that merely touches it.
        m_applied << Applied{path, probe::fixturePath(fixture), QJsonArray{QJsonArray{merge ? "merge" : "unmerge", sheet + 1,
                                                                                     merge ? range : QStringLiteral("A6:B7")}}};
    }

    // What a merge cannot carry is refused, naming what blocks it, and the file stays as it was.
    void mergesThatSplitSomethingAreRefused_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("sheet");
        // A CellRange can be a test data column because it is declared as a metatype at the top of
        // the file.
        QTest::addColumn<wb::CellRange>("range");
        QTest::addColumn<QString>("reason");
        // The numbers are top, left, bottom, right: B7:C8 overlaps A6:B7 in B7 only. The message
        // has to name the merged range and not the one asked for.
        QTest::newRow("xlsx: part of a merged range") << "sheet_ops.xlsx" << 1 << wb::CellRange{7, 2, 8, 3} << "merged range A6:B7";
        QTest::newRow("xlsx: inside a merged range") << "sheet_ops.xlsx" << 1 << wb::CellRange{6, 1, 6, 2} << "merged range A6:B7";
        QTest::newRow("xlsx: a table") << "sheet_ops.xlsx" << 1 << wb::CellRange{2, 3, 2, 4} << "table in D1:E3";
        // B3:B4 would take the last cell of the array formula in B1:B3 and leave its other two.
        QTest::newRow("xlsx: an array formula") << "arrays.xlsx" << 0 << wb::CellRange{3, 2, 4, 2} << "array formula in B1:B3";
        QTest::newRow("xlsx: a protected sheet") << "protected.xlsx" << 0 << wb::CellRange{1, 1, 2, 1} << "protected";
        QTest::newRow("xls: part of a merged range") << "../xls/sheet_ops.xls" << 1 << wb::CellRange{7, 2, 8, 3} << "merged range A6:B7";
        // An .xls sheet ends at row 65536, so the range starts on the last row and ends one beyond
        // it.
        QTest::newRow("xls: past the sheet's end") << "../xls/sheet_ops.xls" << 1 << wb::CellRange{65536, 1, 65537, 1} << "65536";
        QTest::newRow("Excel 95") << "../xls/biff5_latin.xls" << 0 << wb::CellRange{1, 1, 2, 2} << "Excel 5.0/95";
    }
    void mergesThatSplitSomethingAreRefused()
    {
        QFETCH(QString, fixture);
        QFETCH(int, sheet);
        QFETCH(wb::CellRange, range);
        QFETCH(QString, reason);
        const QString path = copy(fixture, QStringLiteral("refuse_merge_") + QFileInfo(fixture).fileName());
        const QByteArray hash = probe::fileHash(path);
        {
            const auto book = Workbook::open(path);
            try {
                book->mergeCells(sheet, range);
                QFAIL("the merge was not refused");
            } catch (const wb::WriteRefused &e) {
                QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
            }
            // Nothing is saved in this test: the refusal must not leave the workbook modified, and
            // the hash shows that the attempt did not write to the file either.
            QVERIFY(!book->isModified());
        }
        QCOMPARE(probe::fileHash(path), hash);
    }

    void libreOfficeReadsEveryResult()
    {
        // Fails when this slot is run by itself, since the lists are filled by the tests before
        // it.
        QVERIFY(!m_activated.isEmpty());
        QJsonArray files;
        for (const QString &path : m_activated.keys())
            files << path;
        QJsonArray applied;
        for (const Applied &a : m_applied) {
            // Each operation is sent twice: our saved file to be read, and the untouched fixture
            // for LibreOffice to apply the same operation to.
            files << a.path;
            applied << QJsonObject{{"file", a.fixture}, {"ops", a.ops}};
        }
        files << probe::fixturePath(QStringLiteral("sheet_ops.xlsx"));
        const QJsonObject result = sheetops::libreOffice(QJsonObject{{"dump", files}, {"apply", applied}});
        const QJsonObject read = result[QStringLiteral("dump")].toObject();
        // The unchanged .xlsx fixture is the baseline for the activated .xls files too, so the two
        // fixtures have to hold the same cells.
        const QJsonObject fixture = read[probe::fixturePath(QStringLiteral("sheet_ops.xlsx"))].toObject();
        // Two empty objects would compare as equal, so an unread file has to fail here and in the
        // similar checks below.
        QVERIFY(!fixture.isEmpty());
        for (const QString &path : m_activated.keys()) {
            const QJsonObject book = read[path].toObject();
            QVERIFY2(!book.isEmpty(), qPrintable(path + " was not read"));
            // LibreOffice's .xls import opens hidden documents on their first sheet whatever the
            // file says (its own .xls files too): the views probe judges those.
            if (path.endsWith(QLatin1String(".xlsx")))
                QCOMPARE(book[QStringLiteral("active")].toString(), m_activated[path]);
            // Every cell computes as in the fixture.
            QCOMPARE(book[QStringLiteral("cells")].toObject(), fixture[QStringLiteral("cells")].toObject());
        }
        // An operation computes what LibreOffice computes when it does the same itself.
        const QJsonArray theirs = result[QStringLiteral("apply")].toArray();
        // The answers carry no file name here and are matched by position, so the counts have to
        // agree before the loop uses the index.
        QCOMPARE(theirs.size(), m_applied.size());
        for (int i = 0; i < m_applied.size(); ++i) {
            const QJsonObject ours = read[m_applied[i].path].toObject(), expected = theirs[i].toObject();
            QVERIFY2(!ours.isEmpty(), qPrintable(m_applied[i].path + " was not read"));
            // A formula naming a name that went with its sheet: #REF! as in Excel, where
            // LibreOffice gives #NAME?.
            const auto lostName = [&](const QJsonArray &x, const QJsonArray &y) {
                // x is our cell and y LibreOffice's. The exception is narrow: only deletions
                // listed in m_namesJudged, only #REF! in our text against #NAME? in theirs, and
                // only if our value is an error too. A plain number on our side remains a
                // difference.
                return m_namesJudged.contains(i) && y[0].toString().contains(QLatin1String("#NAME?"))
                       && x[0].toString().contains(QLatin1String("#REF!")) && y[1].toString() == QLatin1String("#NAME?")
                       && (x[1].toString().startsWith(QLatin1Char('#')) || x[1].toString().startsWith(QLatin1String("Err:")));
            };
            const QStringList differences = sheetops::differences(ours, expected, QFileInfo(m_applied[i].path).fileName(), lostName);
            QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1String("; "))));
            // The names left are compared only for deletions that took names with them.
            if (m_namesJudged.contains(i))
                QCOMPARE(ours[QStringLiteral("names")].toArray(), expected[QStringLiteral("names")].toArray());
        }
    }
};

// Starts a core application, so no display is needed. The moc file is included because a class
// with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(SheetOpsTest)
#include "tst_wb_sheet_ops.moc"
