// XML Spreadsheet 2003 workbooks: read as any workbook, written in place, recognised by their
// content whatever their name. Fixtures from LibreOffice and written by hand in Excel's form
// (make_xmlss_fixtures.py); results read again by LibreOffice.
#include "probe.h"
#include "sheet_ops.h"
#include "workbook.h"

#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

using wb::Workbook;

// Opens XML Spreadsheet files through wb::Workbook, reads and writes cells, saves, and judges the
// outcome by reopening the file, by its raw bytes and by what LibreOffice shows for it. Tests that
// write work on files in one temporary directory that lasts as long as the test object, so they
// must not depend on a file name another test has used. Tests that only read open the fixture
// itself. Sheet indexes count from 0, rows and columns from 1: sheet 0, row 2, column 4 is D2 of
// the first sheet.
class XmlSsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Fixtures are addressed relative to the folder probe uses, hence the step up into xmlss.
    // Giving `as` a different extension tests that the name does not decide the format.
    QString copy(const QString &name, const QString &as = QString())
    {
        return probe::copyFixture(m_dir, QStringLiteral("../xmlss/") + name, as);
    }
    // Opened without the Text flag, so line ends arrive as stored and byte comparisons stay exact
    // on every platform.
    static QByteArray bytes(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // WriteOnly truncates an existing file, so a data-driven test can reuse one name for each of
    // its rows. The QFile closes on return, which flushes the content before the caller opens the
    // path.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

private slots:
    void readsEveryKindOfValue_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("sheet");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("formula");
        // The streamed values must follow the order and the exact types of the columns added
        // above, which is why the tag's fixture name is turned into a QString first. A row without
        // the last argument also asserts that the cell has no formula.
        const auto row = [](const char *tag, const char *fixture, int sheet, int r, int c, const QString &text, bool formula = false) {
            QTest::newRow(tag) << QString::fromLatin1(fixture) << sheet << r << c << text << formula;
        };
        row("LibreOffice: text", "lo_export.xls", 0, 1, 1, "text");
        row("LibreOffice: number", "lo_export.xls", 0, 1, 3, "2.5");
        row("LibreOffice: truth value", "lo_export.xls", 0, 1, 4, "true");
        row("LibreOffice: date", "lo_export.xls", 0, 2, 1, "2024-03-01");
        row("LibreOffice: formula value", "lo_export.xls", 0, 2, 2, "10", true);
        row("LibreOffice: CJK", "lo_export.xls", 0, 2, 4, "北京");
        row("LibreOffice: after an index gap", "lo_export.xls", 0, 4, 3, "x");
        // A cell the file skips over reads as empty text without a formula; it is not an error.
        row("LibreOffice: in the gap", "lo_export.xls", 0, 4, 2, "");
        row("Excel: entity", "excel_style.xml", 1, 2, 1, "pen & ink");
        row("Excel: after a cell index", "excel_style.xml", 1, 1, 4, "Date");
        row("Excel: R1C1 formula value", "excel_style.xml", 1, 2, 3, "6", true);
        row("Excel: short date", "excel_style.xml", 1, 2, 4, "2024-03-01");
        // The leading zeros must survive: a reader that went through a number would give 7.
        row("Excel: text format", "excel_style.xml", 1, 2, 5, "007");
        row("Excel: after a row index", "excel_style.xml", 1, 4, 1, "merged");
        // The merge A4:B5 covers columns 1 and 2 of this row. A reader that counted the merged
        // cell as one column would put a following cell without its own index one column too far
        // left.
        row("Excel: after a merged range", "excel_style.xml", 1, 4, 4, "true");
        row("Excel: error", "excel_style.xml", 1, 4, 5, "#N/A");
        row("Excel: rich text", "excel_style.xml", 1, 6, 4, "rich text");
        // Hidden sheets take part in the numbering: this one is index 0 and Orders is index 1.
        row("Excel: hidden sheet", "excel_style.xml", 0, 1, 1, "secret");
    }
    void readsEveryKindOfValue()
    {
        QFETCH(QString, fixture);
        QFETCH(int, sheet);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(bool, formula);
        // Nothing is written here, so the fixture is opened where it lies, once for each data row.
        const auto book = Workbook::open(probe::fixturePath(QStringLiteral("../xmlss/") + fixture));
        QCOMPARE(book->cellText(sheet, row, column), text);
        QCOMPARE(book->hasFormula(sheet, row, column), formula);
    }

    void readsTheWorkbookAroundTheCells()
    {
        const auto book = Workbook::open(probe::fixturePath(QStringLiteral("../xmlss/excel_style.xml")));
        QCOMPARE(book->sheetCount(), 3);
        QCOMPARE(book->sheetName(1), QStringLiteral("Orders"));
        // Differs from 0 on purpose of the check: a reader that ignored the stored active sheet
        // and answered with the first one would fail here.
        QCOMPARE(book->activeSheet(), 1);
        QCOMPARE(book->sheetState(0), wb::SheetState::Hidden);
        QCOMPARE(book->sheetState(1), wb::SheetState::Visible);
        const wb::CellRange used = book->usedRange(1);
        // Row 6 and column 5 make the range A1:E6. The extra parentheses keep the preprocessor
        // from splitting the braced lists at their commas.
        QCOMPARE((QList<int>{used.top, used.left, used.bottom, used.right}), (QList<int>{1, 1, 6, 5}));
        QCOMPARE(book->usedRange(2).rowCount(), 1); // an empty sheet: A1
        QCOMPARE(book->mergedRanges(1).size(), std::size_t(1));
        QCOMPARE(wb::rangeText(book->mergedRanges(1).front()), QStringLiteral("A4:B5"));
        // The formula comes back in the file's R1C1 notation, not translated to A1. In C2, RC[-1]
        // is B2, so the value 6 read in the data test above belongs to a B2 of 3.
        QCOMPARE(book->cellFormula(1, 2, 3), QStringLiteral("=RC[-1]*2"));
    }

    // Writes land in the same XML; LibreOffice reads the result; the bytes before the first
    // change stay as they were.
    void writesInPlace()
    {
        const QString path = copy(QStringLiteral("excel_style.xml"), QStringLiteral("written.xls"));
        QFile original(path);
        original.open(QIODevice::ReadOnly);
        // Must be read before the workbook saves over the same path; it is the reference for the
        // prefix comparison below. Closing the file then leaves no handle open on it during the
        // save.
        const QByteArray before = original.readAll();
        original.close();
        // `text` is both what is written and what cellText must return. `expected` differs from it
        // only for the date, which LibreOffice shows in the cell's own format.
        struct Write
        {
            int sheet, row, column;
            QString text, expected; // expected: as LibreOffice shows it
        };
        // The cells are all different, so each can still be checked after the last write. G9 lies
        // outside the used range A1:E6 and makes the table grow in both directions.
        const QVector<Write> writes{
            {1, 2, 1, QStringLiteral("纸 & <墨>"), QStringLiteral("纸 & <墨>")}, // a cell with a comment
            {1, 2, 2, QStringLiteral("12"), QStringLiteral("12")},               // a number stays one
            {1, 2, 3, QStringLiteral("was a formula"), QStringLiteral("was a formula")},
            {1, 2, 4, QStringLiteral("2025-12-31"), QStringLiteral("12/31/2025")}, // a date in a date cell
            {1, 2, 5, QStringLiteral("42"), QStringLiteral("42")},              // text format: stays text
            {1, 1, 3, QStringLiteral("between"), QStringLiteral("between")},    // a new cell before an implicit index
            {1, 3, 2, QStringLiteral("new row"), QStringLiteral("new row")},    // a new row before an explicit index
            {1, 9, 7, QStringLiteral("beyond"), QStringLiteral("beyond")},      // past the declared table size
            {2, 2, 2, QStringLiteral("first"), QStringLiteral("first")},        // a sheet without a table
            {1, 4, 5, QString(), QString()},                                    // emptied
        };
        {
            // The inner scope ends the first book's life before the path is opened again, so the
            // checks after it can only see what save() put into the file.
            const auto book = Workbook::open(path);
            for (const Write &w : writes)
                book->setCellText(w.sheet, w.row, w.column, w.text);
            // A separate loop after all writes, because an inserted cell or row could shift one
            // written earlier; checking right after each write would miss that.
            for (const Write &w : writes)
                QCOMPARE(book->cellText(w.sheet, w.row, w.column), w.text);
            QCOMPARE(book->cellText(1, 1, 4), QStringLiteral("Date")); // kept its place
            book->save();
        }
        const auto book = Workbook::open(path);
        for (const Write &w : writes)
            QCOMPARE(book->cellText(w.sheet, w.row, w.column), w.text);
        QCOMPARE(book->cellText(1, 1, 4), QStringLiteral("Date"));
        QCOMPARE(book->cellText(1, 4, 4), QStringLiteral("true"));
        // Plain text written over C2 must remove the formula, not just replace its cached value.
        QVERIFY(!book->hasFormula(1, 2, 3));

        QFile saved(path);
        saved.open(QIODevice::ReadOnly);
        const QByteArray after = saved.readAll();
        // Orders is the second sheet, so the prefix up to this tag takes in the whole hidden
        // sheet. The write to column 7 changes the count of 5, making this tag the first place
        // where the bytes may differ.
        const int firstChange = before.indexOf("<Table ss:ExpandedColumnCount=\"5\""); // its size grows
        // indexOf gives -1 when the marker is absent, and the prefix comparison would then prove
        // nothing.
        QVERIFY(firstChange > 0);
        QCOMPARE(after.left(firstChange), before.left(firstChange));
        QVERIFY(after.contains("<Comment ss:Author=\"A\">")); // the comment stayed with its cell

        // The reply is nested as dump, then path, then the file's content. A missing level turns
        // into an empty object, so one check for emptiness covers a failure at each of them.
        const QJsonObject read = sheetops::libreOffice(QJsonObject{{"dump", QJsonArray{path}}})[QStringLiteral("dump")].toObject()[path].toObject();
        QVERIFY2(!read.isEmpty(), "LibreOffice did not read the result");
        const QJsonObject cells = read[QStringLiteral("cells")].toObject();
        // The order must match the sheet indexes used in `writes`, since w.sheet selects the name.
        const QStringList names{QStringLiteral("Hidden"), QStringLiteral("Orders"), QStringLiteral("Empty")};
        for (const Write &w : writes) {
            // Cells are keyed by address, so row 2, column 1 becomes A2, and element 1 of the
            // entry is the shown text. An emptied cell may be absent from the dump, so a missing
            // entry counts as empty text.
            const QJsonArray cell = cells[names[w.sheet]].toObject()[wb::rangeText(wb::CellRange{w.row, w.column, w.row, w.column})].toArray();
            QCOMPARE(cell.isEmpty() ? QString() : cell[1].toString(), w.expected);
        }
        QCOMPARE(cells[QStringLiteral("Orders")].toObject()[QStringLiteral("D1")].toArray()[1].toString(), QStringLiteral("Date"));
        QCOMPARE(read[QStringLiteral("merged")].toObject()[QStringLiteral("Orders")].toArray(), QJsonArray{"A4:B5"});
    }

    // Each refused call must throw before it changes anything: the book stays unmodified, and the
    // save that follows must leave the file byte for byte as it was.
    void refusesWhatItCannotCarry()
    {
        const QString path = copy(QStringLiteral("excel_style.xml"), QStringLiteral("refused.xml"));
        const QByteArray hash = probe::fileHash(path);
        {
            const auto book = Workbook::open(path);
            QVERIFY_EXCEPTION_THROWN(book->setCellText(1, 6, 2, QStringLiteral("x")), wb::WriteRefused); // inside an array
            QVERIFY_EXCEPTION_THROWN(book->setCellFormula(1, 1, 1, QStringLiteral("=1+1")), wb::WriteRefused);
            QVERIFY_EXCEPTION_THROWN(book->mergeCells(1, wb::CellRange{1, 1, 2, 2}), wb::WriteRefused);
            QVERIFY(!book->isModified());
            // Called although nothing changed, so that the hash comparison also covers a save that
            // would rewrite an unmodified file.
            book->save();
        }
        QCOMPARE(probe::fileHash(path), hash);
    }

    // Excel's named number formats are read by their meaning, format codes as Excel reads them
    // (quoted words and escaped letters are no date codes), a style without a format takes its
    // parent's; LibreOffice shows a date exactly where the text form is one.
    void readsNamedFormatsByTheirMeaning()
    {
        const QString path = copy(QStringLiteral("excel_formats.xml"));
        // Keys are the format names in column A, values the text expected beside them in column B.
        // That text is the plain value, not the formatted one: Percent gives 0.25 and Yes/No gives
        // 1.
        const QMap<QString, QString> expected{
            {"Fixed", "3.14"}, {"Standard", "1234.5"}, {"Scientific", "0.00012"}, {"Percent", "0.25"},
            {"Currency", "3.14"}, {"Euro Currency", "3.14"}, {"Yes/No", "1"}, {"True/False", "0"}, {"On/Off", "1"},
            {"General Number", "3.14"}, {"General", "3.14"}, {"General Date", "2023-03-15 12:00:00"},
            {"Long Date", "2023-03-15"}, {"Medium Date", "2023-03-15"}, {"Short Date", "2023-03-15"},
            {"Long Time", "12:00:00"}, {"Medium Time", "12:00:00"}, {"Short Time", "12:00:00"},
            {"0.00\"days\"", "3.14"}, {"0.0\\ \\h\\o\\u\\r\\s", "3.14"},
            {"#,##0.00\\ \"€\";[Red]\\-#,##0.00\\ \"€\"", "3.14"}, {"[$-409]d\\-mmm\\-yy;@", "2023-03-15"},
            {"yyyy\"年\"m\"月\"d\"日\"", "2023-03-15"}, {"@", "0042"}, {"inherited", "2023-03-15"}};
        const QJsonObject shown = sheetops::libreOffice(QJsonObject{{"dump", QJsonArray{path}}})[QStringLiteral("dump")]
                                      .toObject()[path].toObject()[QStringLiteral("cells")].toObject()[QStringLiteral("Formats")].toObject();
        QVERIFY2(!shown.isEmpty(), "LibreOffice did not read the fixture");
        const auto book = Workbook::open(path);
        // With the lookup of each name in the loop, this makes a fixture row added without an
        // expectation fail instead of passing unchecked.
        QCOMPARE(book->usedRange(0).rowCount(), expected.size());
        for (int row = 1; row <= expected.size(); ++row) {
            const QString name = book->cellText(0, row, 1);
            QVERIFY2(expected.contains(name), qPrintable(name));
            QCOMPARE(book->cellText(0, row, 2), expected[name]);
            const QString lo = shown[QStringLiteral("B%1").arg(row)].toArray()[1].toString();
            // Matches a slash or colon, the year, or a month name as in 15-Mar-23. On the other
            // side a dash or colon marks a date or time, which works only while no expected number
            // is negative.
            const bool loDate = lo.contains(QRegularExpression(QStringLiteral("[/:]|2023|-[A-Z][a-z]")));
            QVERIFY2(loDate == (expected[name].contains(QLatin1Char('-')) || expected[name].contains(QLatin1Char(':'))),
                     qPrintable(name + ": LibreOffice shows " + lo));
        }
        // A number written into a Fixed cell stays a number in that format.
        book->setCellText(0, 1, 2, QStringLiteral("2.5"));
        book->save();
        // Checks the whole element: the style s62 must stay on the cell and the type must stay
        // Number, otherwise the format would no longer apply.
        QVERIFY(bytes(path).contains("<Cell ss:StyleID=\"s62\"><Data ss:Type=\"Number\">2.5</Data></Cell>"));
        QCOMPARE(Workbook::open(path)->cellText(0, 1, 2), QStringLiteral("2.5"));
    }

    // A write into a row that stands for several (ss:Span) splits the repeat as Excel saves it:
    // the rows before and after keep their repeat and attributes; the table's declared size grows
    // with a write past it. LibreOffice reads every cell where it was written.
    void splitsRepeatedRows()
    {
        const QString path = copy(QStringLiteral("excel_spans.xml"));
        struct Write
        {
            int row, column;
            const char *text;
        };
        // The order matters. Row 2 is split off a repeat first, then row 5 off the remainder 3..5,
        // which leaves 3..4; the second write thus works on XML the first one has already
        // rewritten.
        const QVector<Write> writes{
            {2, 1, "first of a repeat"}, {5, 2, "last of what is left of it"}, {9, 3, "middle of a styled repeat"},
            {7, 1, "in a gap"}, {11, 2, "beside"}, {13, 2, "top of the last repeat"}, {19, 1, "past the table"},
            {1, 1, "Label"}, {6, 2, "7"}}; // cells of the print area, one a formula
        {
            const auto book = Workbook::open(path);
            for (const Write &w : writes)
                book->setCellText(0, w.row, w.column, QString::fromUtf8(w.text));
            book->save();
        }
        // Starts with the cells the fixture holds and the writes leave alone; the loop then lays
        // the written ones over them.
        QMap<QString, QString> expected{{"B1", "Qty"}, {"A6", "total"}, {"A11", "after"}, {"A17", "end"}};
        for (const Write &w : writes)
            expected[wb::rangeText(wb::CellRange{w.row, w.column, w.row, w.column})] = QString::fromUtf8(w.text);
        const auto book = Workbook::open(path);
        const QJsonObject read = sheetops::libreOffice(QJsonObject{{"dump", QJsonArray{path}}})[QStringLiteral("dump")].toObject()[path].toObject();
        const QJsonObject cells = read[QStringLiteral("cells")].toObject()[QStringLiteral("List")].toObject();
        // Whole maps are compared, so a cell that appears where none belongs fails just like a
        // missing or wrong one. An empty cell handed to the callback would add a key and fail too.
        QMap<QString, QString> byLibreOffice, byUs;
        for (auto it = cells.begin(); it != cells.end(); ++it)
            byLibreOffice[it.key()] = it.value().toArray()[1].toString();
        book->forEachCell(0, book->usedRange(0), [&](int r, int c, const QString &text) {
            byUs[wb::rangeText(wb::CellRange{r, c, r, c})] = text;
        });
        QCOMPARE(byLibreOffice, expected);
        QCOMPARE(byUs, expected);
        const QByteArray xml = bytes(path);
        // The lowest write is in row 19, so the declared count must be exactly that.
        QVERIFY(xml.contains("ss:ExpandedRowCount=\"19\""));
        // The write to row 9 leaves one row before it and one after it. Each of the three needs
        // the height written out, since no repeat carries it any more.
        QCOMPARE(xml.count("ss:Height=\"20.25\""), 3); // rows 8, 9 and 10, each its own now
        // The cells keep their place in the print area, written as they were.
        QVERIFY(xml.contains("<Cell><Data ss:Type=\"String\">Label</Data><NamedCell ss:Name=\"Print_Area\"/></Cell>"));
        // The line break inside the NamedCell tag must survive, which shows that the child is kept
        // as it stood and not written anew. The Cell tag has no formula left after the 7 was
        // written.
        QVERIFY(xml.contains("<Cell><Data ss:Type=\"Number\">7</Data><NamedCell\n      ss:Name=\"Print_Area\"/></Cell>"));
        // ss:Span counts the further rows, so a span of 1 after row 2 stands for rows 3 and 4. The
        // written row then names its index, 5.
        QVERIFY(xml.contains("<Row ss:AutoFitHeight=\"0\" ss:Span=\"1\"/>\n   <Row ss:AutoFitHeight=\"0\" ss:Index=\"5\"><Cell ss:Index=\"2\">")); // 3..4, 5

        // A repeated row that holds cells is refused (LibreOffice cannot read one either).
        const QByteArray withCells("<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">"
                                   "<Worksheet ss:Name=\"S\"><Table><Row ss:Span=\"2\"><Cell><Data ss:Type=\"String\">a</Data></Cell></Row>"
                                   "</Table></Worksheet></Workbook>");
        const QString refused = write(QStringLiteral("span_cells.xml"), withCells);
        {
            const auto book = Workbook::open(refused);
            // A span of 2 on the first row stands for rows 1 to 3, so B2 falls inside the repeat.
            QVERIFY_EXCEPTION_THROWN(book->setCellText(0, 2, 2, QStringLiteral("x")), wb::WriteRefused);
            book->save();
        }
        QCOMPARE(bytes(refused), withCells);
    }

    // Recognised by content: any name; other XML refused with a reason.
    void opensByContent_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Otherwise a fragment that the error message must contain, not the full message.
        QTest::addColumn<QString>("reason"); // empty: opens
        QTest::newRow("prefixed, any name") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- export --><ss:Workbook xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><ss:Worksheet ss:Name=\"S\"><ss:Table><ss:Row><ss:Cell><ss:Data ss:Type=\"String\">a</ss:Data></ss:Cell></ss:Row></ss:Table></ss:Worksheet></ss:Workbook>")
                                            << QString();
        QTest::newRow("other XML") << QByteArray("<?xml version=\"1.0\"?><html><body>table</body></html>") << "not an Excel workbook (XML Spreadsheet 2003)";
        // The element name alone is not enough; the namespace must match as well.
        QTest::newRow("Workbook of another namespace") << QByteArray("<Workbook xmlns=\"urn:example\"/>") << "not an Excel workbook (XML Spreadsheet 2003)";
        QTest::newRow("unknown encoding") << QByteArray("<?xml version=\"1.0\" encoding=\"x-no-such-code\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"/>") << "encoding";
        // 0x81 can open a two-byte character in GBK, but 0x20 cannot complete one, so the content
        // does not decode although the encoding itself is known.
        QTest::newRow("bytes the encoding lacks") << (QByteArray("<?xml version=\"1.0\" encoding=\"GB2312\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\">") + QByteArray("\x81\x20") + "</Workbook>") << "encoding";
        QTest::newRow("cut short") << QByteArray("<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"S\">") << "not well-formed";
        // Well-formed and in the right namespace, yet refused because there is nothing to show.
        QTest::newRow("no sheets") << QByteArray("<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"/>") << "no sheets";
    }
    void opensByContent()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString path = write(QStringLiteral("content.txt"), content);
        if (reason.isEmpty()) {
            const auto book = Workbook::open(path);
            QCOMPARE(book->cellText(0, 1, 1), QStringLiteral("a"));
            // B1 does not exist yet, so this adds a cell to a document whose elements all carry a
            // prefix. Reading it back after the save shows that the new element ended up in the
            // same namespace.
            book->setCellText(0, 1, 2, QStringLiteral("b"));
            book->save();
            QCOMPARE(Workbook::open(path)->cellText(0, 1, 2), QStringLiteral("b"));
            return;
        }
        // Written out as try and catch because the message matters, not just the exception: it
        // must give the reason and name the file.
        try {
            Workbook::open(path);
            QFAIL("opened");
        } catch (const wb::Error &e) {
            QVERIFY2(e.message().contains(reason) && e.message().contains(QStringLiteral("content.txt")), qPrintable(e.message()));
        }
    }

    // An export in a Chinese code page, as business systems write them: the written cell goes in
    // that code page and every other byte stays; a text the code page cannot hold is refused.
    void keepsItsOwnEncoding()
    {
        QTextCodec *gbk = QTextCodec::codecForName("GBK");
        // codecForName returns null for a codec Qt does not have, and the next statement uses the
        // pointer.
        QVERIFY(gbk);
        const QByteArray original = gbk->fromUnicode(QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
            "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"销售\"><Table>"
            "<Row><Cell><Data ss:Type=\"String\">北京分公司</Data></Cell><Cell><Data ss:Type=\"String\">备注：旧</Data></Cell></Row>"
            "</Table></Worksheet></Workbook>"));
        const QString path = write(QStringLiteral("gbk_export.xls"), original);
        {
            const auto book = Workbook::open(path);
            QCOMPARE(book->sheetName(0), QStringLiteral("销售"));
            QCOMPARE(book->cellText(0, 1, 1), QStringLiteral("北京分公司"));
            // The emoji has no place in GBK. The refusal must leave the old text in B1, as the
            // byte comparison at the end confirms, and must not stop the next write from working.
            QVERIFY_EXCEPTION_THROWN(book->setCellText(0, 1, 2, QStringLiteral("旧 \U0001F600")), wb::WriteRefused);
            book->setCellText(0, 1, 1, QStringLiteral("上海分公司"));
            book->save();
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray expected = original;
        // The pair 北京 occurs once in the document, in the cell that was written. At two bytes a
        // character, exactly four bytes may differ; the declaration, its CRLF and the sheet name
        // stay.
        expected.replace(gbk->fromUnicode(QStringLiteral("北京")), gbk->fromUnicode(QStringLiteral("上海")));
        QCOMPARE(f.readAll(), expected);
    }

    // The command-line tool replaces in such a file like in any workbook, and keeps its format.
    void commandLineReplaces()
    {
        const QString path = copy(QStringLiteral("lo_export.xls"), QStringLiteral("export.xls"));
        QProcess cli;
        cli.start(QStringLiteral(VELMO_CLI), {QStringLiteral("--pair"), QStringLiteral("北京"), QStringLiteral("上海"), path});
        // False if the tool did not start or ran longer than a minute; the exit code means
        // something only after the process has finished.
        QVERIFY(cli.waitForFinished(60000));
        QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        // Searching the raw bytes shows that the file is still XML, which reopening it as a
        // workbook would not prove.
        QVERIFY(f.readAll().contains("<Data ss:Type=\"String\">上海</Data>"));
        QCOMPARE(Workbook::open(path)->cellText(0, 2, 4), QStringLiteral("上海"));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include below has to
// stay because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(XmlSsTest)
#include "tst_wb_xmlss.moc"
