// Packages as real producers write them, each written part by part here (Python's zipfile
// packs them): prefixed SpreadsheetML, cells whose value means nothing, CDATA sections, XML
// line ends, a shared string table found only through its relationship, duplicate part names
// and Strict namespaces. Results are checked with openpyxl, and every saved file at the end by
// LibreOffice in one run.
#include "probe.h"
#include "workbook.h"
#include "../tools/hostprocess.h"

using namespace wb;

namespace {

// Builds small xlsx packages from hand-written XML, edits them through Workbook and checks the
// saved files with other readers. A Book yields its parts, a test bends them to one variant, and
// writePackage zips them through a Python script. The test then opens the file, compares cell
// texts, replaces some and saves. Files whose content LibreOffice must confirm are queued in
// members of the test class, and the last slot reads them in one run. That slot therefore has to
// stay behind the ones that fill the queues.
const QByteArray kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const QByteArray kStrictMain = "http://purl.oclc.org/ooxml/spreadsheetml/main";
const QByteArray kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const QByteArray kStrictRel = "http://purl.oclc.org/ooxml/officeDocument/relationships";
const QByteArray kPackageRel = "http://schemas.openxmlformats.org/package/2006/relationships";
const QByteArray kTypes = "http://schemas.openxmlformats.org/package/2006/content-types";
// The common start of the content types; a use adds the rest, such as "worksheet+xml" or
// "sharedStrings+xml".
const QByteArray kTypePrefix = "application/vnd.openxmlformats-officedocument.spreadsheetml.";

// The script's path comes from the build as a macro. Its first argument picks the job: "make" zips
// parts, "soffice" reads files back.
QString tool() { return QStringLiteral(VELMO_PACKAGE_TOOL); }

using Parts = QList<QPair<QString, QByteArray>>;

// Zips the parts in order with Python's zipfile (a name may repeat).
bool writePackage(const QString &path, const Parts &parts)
{
    // An array of pairs, not an object, because an object would merge repeated names and lose the
    // order. The bytes travel as text, so a part has to be valid UTF-8.
    QJsonArray list;
    for (const auto &[name, bytes] : parts)
        list.append(QJsonArray{name, QString::fromUtf8(bytes)});
    HostProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {tool(), QStringLiteral("make"), path});
    p.write(QJsonDocument(list).toJson(QJsonDocument::Compact));
    // Closing the channel marks the end of the JSON; a script that reads to the end of its input
    // would otherwise wait until the time limit.
    p.closeWriteChannel();
    // The exit code means something only after a normal exit, so the checks run in this order. The
    // script's own message is logged on failure, since the caller sees just false.
    const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok)
        qWarning("package_tool failed: %s", p.readAllStandardError().constData());
    return ok;
}

// Every element of xml (and its default namespace declaration) with prefix p, as the .NET
// Open XML SDK writes its parts.
QByteArray withPrefix(const QByteArray &xml, const QByteArray &p)
{
    // Works on bytes, not on parsed XML: <row r="1"> becomes <x:row r="1"> and </row> becomes
    // </x:row>. It expects elements without a prefix and no "<" inside CDATA or comments, because
    // such a character would get a prefix too.
    QByteArray out;
    for (int i = 0; i < xml.size(); ++i) {
        out += xml[i];
        // XML declarations, comments and CDATA openings are copied as they are, as is a "<" at the
        // very end.
        if (xml[i] != '<' || i + 1 >= xml.size() || xml[i + 1] == '?' || xml[i + 1] == '!')
            continue;
        // The slash is copied here and skipped in the loop, so the prefix lands behind it and the
        // slash is not written twice.
        if (xml[i + 1] == '/') {
            out += '/';
            ++i;
        }
        out += p + ':';
    }
    // Only the default declaration matches, since xmlns:r has no "=" right after xmlns. Attributes
    // keep their names: unprefixed ones belong to no namespace.
    return out.replace("xmlns=\"", "xmlns:" + p + "=\"");
}

// A workbook of two sheets, "First" and "Data" (active), written by hand. Options change the
// namespaces, the parts and where the shared string table lies.
struct Book
{
    // Both are replaced together for Strict packages. The namespaces of the package's own
    // relationships and content types are not options and stay the same.
    QByteArray main = kMain, rel = kRel;
    QByteArray rows;                // sheetData content of "Data"
    QByteArray strings;             // <si> items; null: no shared string table
    QString stringsPart = QStringLiteral("xl/sharedStrings.xml");
    bool stringsRelated = true;     // the workbook's relationship names the table
    bool stringsListed = true;      // [Content_Types].xml has its override

    // The string table, when there is one, comes last in the list. The test for a missing table
    // relies on that when it drops the last part.
    Parts parts() const
    {
        // Null and empty differ: a null array means no table at all, while an empty one still
        // gives a table without items. The target starts with a slash, so it counts from the
        // package root and stringsPart may lie in any folder.
        const QByteArray relsStrings = strings.isNull() || !stringsRelated ? QByteArray()
            : "<Relationship Id=\"rId4\" Type=\"" + rel + "/sharedStrings\" Target=\"/" + stringsPart.toUtf8() + "\"/>";
        const QByteArray ctStrings = strings.isNull() || !stringsListed ? QByteArray()
            : "<Override PartName=\"/" + stringsPart.toUtf8() + "\" ContentType=\"" + kTypePrefix + "sharedStrings+xml\"/>";
        Parts p;
        p << qMakePair(QStringLiteral("[Content_Types].xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Types xmlns=\"" + kTypes + "\">"
                       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                       "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + kTypePrefix + "sheet.main+xml\"/>"
                       "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" + kTypePrefix + "worksheet+xml\"/>"
                       "<Override PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\"" + kTypePrefix + "worksheet+xml\"/>"
                       "<Override PartName=\"/xl/styles.xml\" ContentType=\"" + kTypePrefix + "styles+xml\"/>"
                       + ctStrings + "</Types>");
        p << qMakePair(QStringLiteral("_rels/.rels"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships xmlns=\"" + kPackageRel + "\">"
                       "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
        // The tab index counts from 0, so 1 makes "Data" the active sheet. This is also the sheet
        // index the tests pass to Workbook.
        p << qMakePair(QStringLiteral("xl/workbook.xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\">"
                       "<bookViews><workbookView activeTab=\"1\"/></bookViews><sheets>"
                       "<sheet name=\"First\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Data\" sheetId=\"2\" r:id=\"rId2\"/>"
                       "</sheets></workbook>");
        // The ids rId1 to rId3 are taken in each package; rId4 is used only when a table is
        // related, which leaves it free for a table made later.
        p << qMakePair(QStringLiteral("xl/_rels/workbook.xml.rels"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships xmlns=\"" + kPackageRel + "\">"
                       "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                       "<Relationship Id=\"rId2\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet2.xml\"/>"
                       "<Relationship Id=\"rId3\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>"
                       + relsStrings + "</Relationships>");
        // A cell with s="1" uses the second cellXfs entry, whose format 164 is the yyyy-mm-dd
        // declared above. That is what makes 45351 read as a date; cells without s use entry 0.
        p << qMakePair(QStringLiteral("xl/styles.xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<styleSheet xmlns=\"" + main + "\">"
                       "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/></numFmts>"
                       "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
                       "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
                       "<borders count=\"1\"><border/></borders>"
                       "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
                       "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
                       "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/></cellXfs>"
                       "</styleSheet>");
        // An inline string, so this sheet reads the same whether or not the package has a string
        // table.
        p << qMakePair(QStringLiteral("xl/worksheets/sheet1.xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet xmlns=\"" + main + "\"><sheetData>"
                       "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>first</t></is></c></row></sheetData></worksheet>");
        // The rows go in unchecked, so a test can place malformed cells or a finished run of XML
        // here.
        p << qMakePair(QStringLiteral("xl/worksheets/sheet2.xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet xmlns=\"" + main + "\"><sheetData>" + rows
                           + "</sheetData></worksheet>");
        if (!strings.isNull())
            p << qMakePair(stringsPart, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sst xmlns=\"" + main + "\">" + strings + "</sst>");
        return p;
    }
};

// Gives access to the first part of that name, to be edited in place. The reference points into
// the list and must not be used after parts are added or removed. A wrong name ends the whole test
// program at once.
QByteArray &partOf(Parts &parts, const QString &name)
{
    for (auto &p : parts)
        if (p.first == name)
            return p.second;
    qFatal("no part %s", qPrintable(name));
}

// Row and column both count from 1, as the cell methods of Workbook take them.
struct Cell
{
    int row, column;
};
// Reads the letters as a number in base 26 with digits 1 to 26: "C1" gives column 3, and "AA1"
// gives 1 * 26 + 1 = 27. Only capital letters work, and without digits the row is 0.
Cell at(const QString &a1)
{
    int column = 0, i = 0;
    for (; i < a1.size() && a1[i].isLetter(); ++i)
        column = column * 26 + (a1[i].unicode() - 'A' + 1);
    return {a1.mid(i).toInt(), column};
}

// What a run does: every cell of the active sheet whose text equals a find text gets its
// replacement. Returns the cells changed.
int replaceAll(Workbook &book, const QMap<QString, QString> &pairs)
{
    const int sheet = book.activeSheet();
    // Hits are gathered first and written afterwards. With the pairs alpha to gamma and beta to
    // alpha, a cell that has just become alpha must not be found again and turned into gamma.
    QList<QPair<Cell, QString>> hits;
    book.forEachCell(sheet, book.usedRange(sheet), [&](int row, int column, const QString &text) {
        if (pairs.contains(text))
            hits.append({Cell{row, column}, pairs[text]});
    });
    for (const auto &[cell, text] : hits)
        book.setCellText(sheet, cell.row, cell.column, text);
    return int(hits.size());
}

// {ref: text} of a sheet as openpyxl reads it.
QMap<QString, QString> openpyxlTexts(const QString &path, const QString &sheet)
{
    QMap<QString, QString> out;
    // An unknown sheet gives an empty map and no error, so the comparison with the expected cells
    // is what reports it. The text is the second element of a cell's array.
    const QJsonObject cells = probe::cells(path)[sheet].toObject();
    for (auto it = cells.begin(); it != cells.end(); ++it)
        out[it.key()] = it.value().toArray()[1].toString();
    return out;
}

QString zipPart(const QString &path, const QString &name) { return probe::part(path, name); }

} // namespace

// Qt Test runs the slots in the order they are declared, and the queues below are filled along the
// way. The temporary folder lives as long as the test object, so the files are still there when
// the last slot opens them. Results come back by file name without the folder, so a queued file
// needs a name of its own.
class VariantsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Saved files and what LibreOffice must show on "Data" (every cell), checked in one run.
    QList<QPair<QString, QMap<QString, QString>>> m_forLibreOffice;

private slots:
    void prefixedSpreadsheetMl_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::newRow("every SpreadsheetML part prefixed") << "sdk";
        QTest::newRow("relationships and content types prefixed too, no string table") << "all";
        QTest::newRow("two prefixes for one namespace") << "mixed";
        QTest::newRow("same local names in another namespace first") << "decoys";
    }
    void prefixedSpreadsheetMl()
    {
        QFETCH(QString, variant);
        Book b;
        // One cell of each kind: two shared strings, a number, a styled date and an inline string.
        b.rows = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\"><v>42</v></c></row>"
                 "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>45351</v></c><c r=\"B2\" t=\"inlineStr\"><is><t>inline</t></is></c></row>";
        // The second item is split into two runs, "be" and "ta", and must read as the single text
        // beta.
        b.strings = "<si><t>alpha</t></si><si><r><rPr><b/></rPr><t>be</t></r><r><t>ta</t></r></si>";
        // The null array leaves the package without a table, so the two shared cells have to carry
        // their text inline. Saving must then create the table and register it.
        if (variant == QLatin1String("all")) {
            b.strings = QByteArray();
            b.rows.replace("t=\"s\"><v>0</v>", "t=\"inlineStr\"><is><t>alpha</t></is>")
                .replace("t=\"s\"><v>1</v>", "t=\"inlineStr\"><is><t>beta</t></is>");
        }
        Parts parts = b.parts();
        const QString sheet = QStringLiteral("xl/worksheets/sheet2.xml");
        for (auto &[name, xml] : parts) {
            // Relationship parts lie under xl/ too, but belong to another namespace, so they are
            // kept apart by their folder.
            const bool spreadsheetMl = name.startsWith(QLatin1String("xl/")) && !name.contains(QLatin1String("_rels"));
            if (variant == QLatin1String("sdk") && spreadsheetMl)
                xml = withPrefix(xml, "x");
            // Each kind of part gets a prefix of its own, so a prefix learned from one part cannot
            // happen to fit another.
            if (variant == QLatin1String("all"))
                xml = withPrefix(xml, spreadsheetMl ? "x" : name.endsWith(QLatin1String(".rels")) ? "pr" : "ct");
        }
        if (variant == QLatin1String("mixed")) {
            // Both the default namespace and s: name SpreadsheetML; elements use either.
            QByteArray &ws = partOf(parts, sheet);
            // The steps build on each other: the end tag of row 2 is found by the </s:sheetData>
            // behind it, so sheetData must be renamed first. A start tag and its end tag have to
            // change together, or the part is no longer well formed.
            ws.replace("<worksheet xmlns=\"" + kMain + "\">", "<worksheet xmlns=\"" + kMain + "\" xmlns:s=\"" + kMain + "\">")
                .replace("<sheetData>", "<s:sheetData>").replace("</sheetData>", "</s:sheetData>")
                .replace("<c r=\"B1\" t=\"s\"><v>1</v></c>", "<s:c r=\"B1\" t=\"s\"><v>1</v></s:c>")
                .replace("<row r=\"2\">", "<s:row r=\"2\">").replace("</c></row></s:sheetData>", "</c></s:row></s:sheetData>");
            QByteArray &wb = partOf(parts, QStringLiteral("xl/workbook.xml"));
            wb.replace("xmlns:r=", "xmlns:s=\"" + kMain + "\" xmlns:r=").replace("<sheets>", "<s:sheets>").replace("</sheets>", "</s:sheets>");
            // Here the root element itself has the s: prefix while its items do not, the reverse
            // of the worksheet, where the root stays unprefixed.
            partOf(parts, QStringLiteral("xl/sharedStrings.xml")).replace("<sst xmlns=\"" + kMain + "\">", "<s:sst xmlns:s=\"" + kMain + "\" xmlns=\"" + kMain + "\">").replace("</sst>", "</s:sst>");
        }
        if (variant == QLatin1String("decoys")) {
            // Elements named like SpreadsheetML's in an extension namespace come first: only
            // the namespace tells them apart. The relationship id is read by its namespace too.
            QByteArray &wb = partOf(parts, QStringLiteral("xl/workbook.xml"));
            // Read by local name alone, these would make the first sheet active and add one called
            // Decoy. The second replacement puts a foreign id in front of the real one on "Data";
            // taking it would open the other sheet. It matches only the real list, because the
            // decoy list ends with </o:sheets>.
            wb.replace("<bookViews>", "<o:bookViews xmlns:o=\"urn:other\"><o:workbookView activeTab=\"0\"/></o:bookViews>"
                                      "<o:sheets xmlns:o=\"urn:other\"><o:sheet name=\"Decoy\" r:id=\"rId2\"/></o:sheets><bookViews>")
                .replace("r:id=\"rId2\"/></sheets>", "o:id=\"rId1\" xmlns:o=\"urn:other\" r:id=\"rId2\"/></sheets>");
            // If the foreign element were taken for a text of the item, it would read alphanoise.
            partOf(parts, QStringLiteral("xl/sharedStrings.xml")).replace("<si><t>alpha</t></si>",
                "<si><t>alpha</t><o:t xmlns:o=\"urn:other\">noise</o:t></si>");
            // The decoy list has the two formats swapped, so using it would show A2 as a plain
            // number and the unstyled cells as dates.
            partOf(parts, QStringLiteral("xl/styles.xml")).replace("<cellXfs count=\"2\">",
                "<o:cellXfs xmlns:o=\"urn:other\"><o:xf numFmtId=\"164\"/><o:xf numFmtId=\"0\"/></o:cellXfs><cellXfs count=\"2\">");
        }
        const QString path = m_dir.filePath(QStringLiteral("prefixed-%1.xlsx").arg(variant));
        QVERIFY(writePackage(path, parts));

        {
            // The block ends the workbook's life before other programs look at the saved file.
            const auto book = Workbook::open(path);
            QCOMPARE(book->sheetCount(), 2);
            QCOMPARE(book->sheetName(1), QStringLiteral("Data"));
            QCOMPARE(book->activeSheet(), 1);
            const QMap<QString, QString> before{{"A1", "alpha"}, {"B1", "beta"}, {"C1", "42"}, {"A2", "2024-02-29"}, {"B2", "inline"}};
            for (auto it = before.begin(); it != before.end(); ++it)
                QCOMPARE(book->cellText(1, at(it.key()).row, at(it.key()).column), it.value());
            // Four cells change and the date does not. B1 becomes alpha and must stay so, although
            // alpha is itself a find text.
            QCOMPARE(replaceAll(*book, {{"alpha", "gamma"}, {"beta", "alpha"}, {"42", "43"}, {"inline", "在线"}}), 4);
            // Row 3 does not exist yet, so both the row and its cell have to be created. The
            // prefix check further down looks at exactly these elements.
            book->setCellText(1, 3, 1, QStringLiteral("new row"));
            book->save();
        }
        // The probe gives the date in ISO form with a T between day and time; LibreOffice's form
        // has a space there, hence the changed copy below.
        const QMap<QString, QString> after{{"A1", "gamma"}, {"B1", "alpha"}, {"C1", "43"}, {"A2", "2024-02-29T00:00:00"},
                                           {"B2", QStringLiteral("在线")}, {"A3", "new row"}};
        if (variant != QLatin1String("decoys")) { // openpyxl itself takes elements by local name
            QCOMPARE(openpyxlTexts(path, QStringLiteral("Data")), after);
            QCOMPARE(openpyxlTexts(path, QStringLiteral("First")), (QMap<QString, QString>{{"A1", "first"}}));
        }
        QCOMPARE(probe::layoutProblems(path), QStringList());
        QMap<QString, QString> shown = after;
        shown[QStringLiteral("A2")] = QStringLiteral("2024-02-29 00:00:00");
        m_forLibreOffice.append({path, shown});

        // New elements take the prefix their part already uses.
        const QString ws = zipPart(path, sheet);
        // In the mixed variant a plain row is expected even though sheetData is written with s:.
        // The new elements go by the prefix of the part's root, and the worksheet's root has none.
        const QString rowPrefix = variant == QLatin1String("sdk") || variant == QLatin1String("all") ? QStringLiteral("x:") : QString();
        QVERIFY2(ws.contains(QStringLiteral("<%1row r=\"3\"><%1c r=\"A3\" t=\"s\"><%1v>").arg(rowPrefix)), qPrintable(ws));
        const QString sst = zipPart(path, QStringLiteral("xl/sharedStrings.xml"));
        // The table is new in this variant. It declares the default namespace, whereas the entries
        // that register it go into existing parts and must take pr: and ct:. Its relationship gets
        // rId4, the first free id.
        if (variant == QLatin1String("all")) {
            QVERIFY2(sst.contains(QLatin1String("<sst xmlns=\"" + kMain + "\"")), qPrintable(sst));
            const QString rels = zipPart(path, QStringLiteral("xl/_rels/workbook.xml.rels"));
            QVERIFY2(rels.contains(QLatin1String("<pr:Relationship Id=\"rId4\" Type=\"" + kRel + "/sharedStrings\"")), qPrintable(rels));
            const QString types = zipPart(path, QStringLiteral("[Content_Types].xml"));
            QVERIFY2(types.contains(QLatin1String("<ct:Override PartName=\"/xl/sharedStrings.xml\"")), qPrintable(types));
        } else {
            // An appended item follows the root of the table: x: for sdk, s: for mixed, no prefix
            // for decoys.
            const QString siPrefix = variant == QLatin1String("sdk") ? QStringLiteral("x:") : variant == QLatin1String("mixed") ? QStringLiteral("s:") : QString();
            QVERIFY2(sst.contains(QStringLiteral("<%1si><%1t>gamma</%1t></%1si>").arg(siPrefix)), qPrintable(sst));
        }
    }

    void valueWithoutMeaningReadsEmpty()
    {
        // A shared-string cell whose index is empty, missing, garbled or out of range, and a
        // boolean or number cell whose value is none: each reads empty, so a pair whose find
        // text is the first shared string changes only the cell that really holds it.
        Book b;
        b.strings = "<si><t>zero</t></si><si><t>one</t></si>";
        // Blanks around an index are allowed, so " 1 " in row 6 reads "one"; "1x" is not an index,
        // and 7 lies beyond the two items. The boolean "true" in the last row is valid and keeps
        // its meaning.
        b.rows = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                 "<row r=\"2\"><c r=\"A2\" t=\"s\"><v/></c></row>"
                 "<row r=\"3\"><c r=\"A3\" t=\"s\"><v></v></c></row>"
                 "<row r=\"4\"><c r=\"A4\" t=\"s\"/></row>"
                 "<row r=\"5\"><c r=\"A5\" t=\"s\"><v>7</v></c></row>"
                 "<row r=\"6\"><c r=\"A6\" t=\"s\"><v> 1 </v></c></row>"
                 "<row r=\"7\"><c r=\"A7\" t=\"s\"><v>x</v></c></row>"
                 "<row r=\"8\"><c r=\"A8\" t=\"s\"><v>1x</v></c></row>"
                 "<row r=\"9\"><c r=\"A9\" t=\"b\"><v>maybe</v></c></row>"
                 "<row r=\"10\"><c r=\"A10\"><v>abc</v></c></row>"
                 "<row r=\"11\"><c r=\"A11\" t=\"b\"><v>true</v></c></row>";
        const QString path = m_dir.filePath(QStringLiteral("no-meaning.xlsx"));
        QVERIFY(writePackage(path, b.parts()));
        const QString original = m_dir.filePath(QStringLiteral("no-meaning-original.xlsx"));
        // The copy is taken before the file is opened for editing, as it is the reference for the
        // comparison with LibreOffice.
        QVERIFY(QFile::copy(path, original));
        {
            const auto book = Workbook::open(path);
            // Entry n of the list belongs to row n + 1, because rows count from 1.
            const QStringList texts{"zero", "", "", "", "", "one", "", "", "", "", "true"};
            for (int row = 1; row <= texts.size(); ++row)
                QVERIFY2(book->cellText(1, row, 1) == texts[row - 1], qPrintable(QString::number(row)));
            // Were an unreadable index taken as 0, the rows holding one would read "zero" as well
            // and the count would be higher.
            QCOMPARE(replaceAll(*book, {{"zero", "ZERO"}}), 1);
            book->save();
            // The workbook stays usable after saving and shows the new text.
            QCOMPARE(book->cellText(1, 1, 1), QStringLiteral("ZERO"));
        }
        // LibreOffice must show every other cell as it showed it before the run.
        m_forLibreOfficeOriginals.append({original, path});
    }

    void cdataAndLineEnds_data()
    {
        QTest::addColumn<QByteArray>("cell");   // a <c> element of A1
        QTest::addColumn<QByteArray>("item");   // the shared string item 0
        QTest::addColumn<QString>("text");
        const QByteArray s0 = "<c r=\"A1\" t=\"s\"><v>0</v></c>";
        // A table item that no cell uses, for the rows whose text is in the cell itself.
        const QByteArray plain = "<si><t>unused</t></si>";
        QTest::newRow("inline CDATA") << QByteArray("<c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[a<b & \"c\"]]></t></is></c>") << plain << "a<b & \"c\"";
        // The text contains the very end tags that close a cell and a row. A search for those
        // bytes that ignored CDATA would end the cell too early and lose its place for the cells
        // behind it.
        QTest::newRow("inline CDATA holding end tags") << QByteArray("<c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[</t></c></row>]]></t></is></c>") << plain << "</t></c></row>";
        QTest::newRow("inline runs, CDATA and text") << QByteArray("<c r=\"A1\" t=\"inlineStr\"><is><r><t><![CDATA[x&]]></t></r><r><t>y</t></r></is></c>") << plain << "x&y";
        QTest::newRow("string in CDATA") << QByteArray("<c r=\"A1\" t=\"str\"><v><![CDATA[cd]]></v></c>") << plain << "cd";
        QTest::newRow("shared string CDATA holding </t>") << s0 << QByteArray("<si><t><![CDATA[s</t>t]]></t></si>") << "s</t>t";
        // XML turns CR LF and a lone CR into one LF before the text is used, so a file with such
        // line ends must read with LF only.
        QTest::newRow("shared string CR LF") << s0 << QByteArray("<si><t>a\r\nb</t></si>") << "a\nb";
        QTest::newRow("shared string lone CR") << s0 << QByteArray("<si><t>a\rb</t></si>") << "a\nb";
        // Line ends are normalised before the escape is resolved: CR LF becomes LF, then _x000D_
        // becomes CR, and the result is CR LF. In the opposite order the CR from the escape would
        // be swallowed.
        QTest::newRow("shared string _x000D_ and CR LF") << s0 << QByteArray("<si><t>a_x000D_\r\nb</t></si>") << "a\r\nb";
        // The line end sits at the end of a run and must survive when the runs are joined.
        QTest::newRow("shared string runs with CR LF") << s0 << QByteArray("<si><r><t>a\r\n</t></r><r><t>b</t></r></si>") << "a\nb";
        // A character reference is not a literal line end, so normalising leaves its CR alone.
        QTest::newRow("character reference keeps CR") << s0 << QByteArray("<si><t>g&#13;\nh</t></si>") << "g\r\nh";
        QTest::newRow("CDATA with CR LF") << s0 << QByteArray("<si><t><![CDATA[c\r\nd]]></t></si>") << "c\nd";
        QTest::newRow("inline CR LF") << QByteArray("<c r=\"A1\" t=\"inlineStr\"><is><t>e\r\nf</t></is></c>") << plain << "e\nf";
        QTest::newRow("string lone CR") << QByteArray("<c r=\"A1\" t=\"str\"><v>e\rf</v></c>") << plain << "e\nf";
    }
    void cdataAndLineEnds()
    {
        QFETCH(QByteArray, cell);
        QFETCH(QByteArray, item);
        QFETCH(QString, text);
        Book b;
        b.strings = item;
        // B1 and A2 come after the cell under test, so they show whether reading went on at the
        // right place.
        b.rows = "<row r=\"1\">" + cell + "<c r=\"B1\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>after</t></is></c></row>";
        // The counter gives each row its own file. The row tags would not do as names, since some
        // contain a slash.
        const QString path = m_dir.filePath(QStringLiteral("text-%1.xlsx").arg(++m_texts));
        QVERIFY(writePackage(path, b.parts()));
        // openpyxl (expat) reads the text as XML says; it leaves _xHHHH_ escapes as they are.
        QString seen = openpyxlTexts(path, QStringLiteral("Data")).value(QStringLiteral("A1"));
        // The replacement changes seen itself, which is why it is not const. It brings
        // "a_x000D_\nb" to the form that Workbook must return.
        QCOMPARE(seen.replace(QLatin1String("_x000D_"), QLatin1String("\r")), text);
        {
            const auto book = Workbook::open(path);
            QCOMPARE(book->cellText(1, 1, 1), text);
            QCOMPARE(book->cellText(1, 2, 1), QStringLiteral("after")); // the scan kept its place
            // The find text is the decoded one, so a hit shows that replacing works on decoded
            // text as well. Afterwards neither CDATA nor escapes may be left around the new value.
            QCOMPARE(replaceAll(*book, {{text, "replaced"}}), 1);
            book->save();
        }
        const QMap<QString, QString> after{{"A1", "replaced"}, {"B1", "1"}, {"A2", "after"}};
        QCOMPARE(openpyxlTexts(path, QStringLiteral("Data")), after);
        // Two rows stand for all of them here, one with an inline string and one with a shared
        // string; openpyxl has already checked each row.
        if (QTest::currentDataTag() == QByteArray("inline CDATA holding end tags") || QTest::currentDataTag() == QByteArray("shared string CR LF"))
            m_forLibreOffice.append({path, after});
    }

    void sharedStringTableByRelationship_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("tablePart"); // where the workbook's table is after the run
        // A package holding a table that the workbook does not name: it stays as it was, and
        // a new one is made beside it.
        QTest::newRow("unnamed table in the package") << "stray" << "xl/sharedStrings1.xml";
        // The workbook names a table elsewhere; a stray one lies at the usual name.
        QTest::newRow("named table elsewhere") << "elsewhere" << "xl/strings/table.xml";
        // The workbook names a table that is missing: it is made there, named once.
        QTest::newRow("named table missing") << "missing" << "xl/sharedStrings.xml";
        // An empty table the package declares but the workbook does not name: related and
        // used, so the package declares one table.
        QTest::newRow("declared table unnamed") << "declared" << "xl/sharedStrings.xml";
    }
    void sharedStringTableByRelationship()
    {
        QFETCH(QString, variant);
        QFETCH(QString, tablePart);
        Book b;
        // The cell starts as an inline string, and its new text has to end up in a shared table.
        // Which table that is makes the difference between the variants.
        b.rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>old</t></is></c><c r=\"B1\"><v>5</v></c></row>";
        const QByteArray stray = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sst xmlns=\"" + kMain + "\" count=\"1\" uniqueCount=\"1\"><si><t>stray</t></si></sst>";
        Parts parts;
        // The extra part is neither related nor listed, and the book itself has no table.
        if (variant == QLatin1String("stray")) {
            parts = b.parts();
            parts << qMakePair(QStringLiteral("xl/sharedStrings.xml"), stray);
        } else if (variant == QLatin1String("elsewhere")) {
            // B1 points at item 0 of the named table, "kept". If the file at the usual name were
            // read instead, it would show "stray".
            b.strings = "<si><t>kept</t></si>";
            b.stringsPart = QStringLiteral("xl/strings/table.xml");
            b.rows.replace("<c r=\"B1\"><v>5</v></c>", "<c r=\"B1\" t=\"s\"><v>0</v></c>");
            parts = b.parts();
            parts << qMakePair(QStringLiteral("xl/sharedStrings.xml"), stray);
        } else if (variant == QLatin1String("declared")) {
            // An empty but not null array, so the table is written without items and only its
            // relationship is left out.
            b.strings = "";
            b.stringsRelated = false;
            parts = b.parts();
        } else {
            // The relationship is there, the content type is not, and removing the last part takes
            // the table itself away.
            b.strings = "";
            b.stringsListed = false;
            parts = b.parts();
            parts.removeLast();
        }
        const QString path = m_dir.filePath(QStringLiteral("table-%1.xlsx").arg(variant));
        QVERIFY(writePackage(path, parts));
        const probe::Entries before = probe::entries(path);
        {
            const auto book = Workbook::open(path);
            // Checked before the edit, so a wrong table is noticed as a reading error and not only
            // after saving.
            if (variant == QLatin1String("elsewhere"))
                QCOMPARE(book->cellText(1, 1, 2), QStringLiteral("kept"));
            QCOMPARE(replaceAll(*book, {{"old", "written"}}), 1);
            book->save();
        }
        QMap<QString, QString> after{{"A1", "written"}, {"B1", variant == QLatin1String("elsewhere") ? "kept" : "5"}};
        QCOMPARE(openpyxlTexts(path, QStringLiteral("Data")), after);
        m_forLibreOffice.append({path, after});
        QVERIFY(zipPart(path, tablePart).contains(QLatin1String("<si><t>written</t></si>")));
        const probe::Entries saved = probe::entries(path);
        // Applies to the stray and elsewhere variants, where the table at the usual name does not
        // belong to the workbook. Its stored entry must be the same after saving.
        if (before.raw.contains(QStringLiteral("xl/sharedStrings.xml")) && tablePart != QLatin1String("xl/sharedStrings.xml"))
            QCOMPARE(saved.raw[QStringLiteral("xl/sharedStrings.xml")], before.raw[QStringLiteral("xl/sharedStrings.xml")]);
        const QString rels = zipPart(path, QStringLiteral("xl/_rels/workbook.xml.rels"));
        // One relationship exactly: a missing one must be added, and one that was already there
        // must not be repeated.
        QCOMPARE(rels.count(QLatin1String("/sharedStrings\"")), 1);
        const QString types = zipPart(path, QStringLiteral("[Content_Types].xml"));
        QVERIFY2(types.contains(QStringLiteral("<Override PartName=\"/%1\" ContentType=\"%2sharedStrings+xml\"/>")
                                    .arg(tablePart, QLatin1String(kTypePrefix))), qPrintable(types));
        // The same holds for the content type, which must name the table in use and no second one.
        QCOMPARE(types.count(QLatin1String("sharedStrings+xml")), 1);
    }

    // A part whose name needs percent-encoding ("sheet 2.xml" stored as sheet%202.xml, as OPC
    // asks), named so by its relationship and its content type: found and written in place.
    void percentEncodedPartName()
    {
        Book b;
        b.rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>old</t></is></c></row>";
        Parts parts = b.parts();
        // The entry is renamed, and the same text is replaced in the bytes of all parts. This
        // reaches both the relative target in the relationships and the absolute name in the
        // content types, as each contains "worksheets/sheet2.xml".
        for (auto &part : parts) {
            if (part.first == QLatin1String("xl/worksheets/sheet2.xml"))
                part.first = QStringLiteral("xl/worksheets/sheet%202.xml");
            part.second.replace("worksheets/sheet2.xml", "worksheets/sheet%202.xml");
        }
        const QString path = m_dir.filePath(QStringLiteral("percent.xlsx"));
        QFile::remove(path);
        QVERIFY(writePackage(path, parts));
        {
            const auto book = Workbook::open(path);
            QCOMPARE(book->cellText(1, 1, 1), QStringLiteral("old"));
            QCOMPARE(replaceAll(*book, {{"old", "new"}}), 1);
            book->save();
        }
        const QMap<QString, QString> after{{"A1", "new"}};
        QCOMPARE(openpyxlTexts(path, QStringLiteral("Data")), after);
        // The entry keeps its encoded name; it is not stored again under a name with a real space.
        QVERIFY(probe::entries(path).order.contains(QStringLiteral("xl/worksheets/sheet%202.xml")));
        m_forLibreOffice.append({path, after});
    }

    // A workbook that names two string tables leaves it open which one holds its strings.
    void twoStringTablesAreRefused()
    {
        Book b;
        b.strings = "<si><t>one</t></si>";
        b.rows = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
        Parts parts = b.parts();
        // The second relationship is valid by itself and its target is added below, so the only
        // thing wrong with the package is that there are two.
        for (auto &part : parts)
            if (part.first == QLatin1String("xl/_rels/workbook.xml.rels"))
                part.second.replace("</Relationships>", "<Relationship Id=\"rId9\" Type=\"" + kRel + "/sharedStrings\" Target=\"strings2.xml\"/></Relationships>");
        parts << qMakePair(QStringLiteral("xl/strings2.xml"),
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sst xmlns=\"" + kMain + "\"><si><t>two</t></si></sst>");
        const QString path = m_dir.filePath(QStringLiteral("two_tables.xlsx"));
        QFile::remove(path);
        QVERIFY(writePackage(path, parts));
        const QByteArray hash = probe::fileHash(path);
        // The refusal may come from opening, editing or saving; the test does not fix which. It
        // fixes that an Error arrives, what it says, and that the file on disk stays as it was.
        try {
            const auto book = Workbook::open(path);
            book->setCellText(book->activeSheet(), 1, 1, QStringLiteral("x"));
            book->save();
            QFAIL("a workbook naming two string tables was edited");
        } catch (const Error &e) {
            // Both tables must be named, in the order of their relationships.
            QVERIFY2(e.message().contains(QLatin1String("names two shared string tables, xl/sharedStrings.xml and xl/strings2.xml")),
                     qPrintable(e.message()));
        }
        QCOMPARE(probe::fileHash(path), hash);
    }

    void duplicatePartNamesAreRefused_data()
    {
        QTest::addColumn<QString>("duplicate");
        QTest::addColumn<QString>("copy"); // its second name
        // Part names count as equal when they differ only in letter case or in percent-encoding:
        // %2E is a dot and %53 is a capital S. Each row therefore names one part twice, though
        // only the first repeats the entry name letter for letter.
        QTest::newRow("a sheet twice") << "xl/worksheets/sheet2.xml" << "xl/worksheets/sheet2.xml";
        QTest::newRow("names differing in case") << "xl/sharedStrings.xml" << "xl/SharedStrings.xml";
        QTest::newRow("content types twice") << "[Content_Types].xml" << "[CONTENT_TYPES].XML";
        QTest::newRow("folder and file in another case") << "xl/worksheets/sheet2.xml" << "xl/Worksheets/Sheet2.xml";
        QTest::newRow("a dot percent-encoded") << "xl/worksheets/sheet2.xml" << "xl/worksheets/sheet2%2Exml";
        QTest::newRow("a letter percent-encoded, in another case") << "xl/sharedStrings.xml" << "xl/shared%53trings.XML";
    }
    void duplicatePartNamesAreRefused()
    {
        QFETCH(QString, duplicate);
        QFETCH(QString, copy);
        Book b;
        b.strings = "<si><t>one</t></si>";
        b.rows = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
        Parts parts = b.parts();
        // A copy, not a reference: adding to the list below may move its elements.
        QByteArray second = partOf(parts, duplicate);
        // Changes only a copy of the string table, so its two entries differ in content and
        // picking either would be a guess. For the other parts nothing matches, and even identical
        // duplicates must be refused.
        second.replace("<si><t>one</t></si>", "<si><t>other</t></si>");
        parts << qMakePair(copy, second);
        const QString path = m_dir.filePath(QStringLiteral("duplicate.xlsx"));
        // The rows share one file name, so the file of the row before is removed first.
        QFile::remove(path);
        QVERIFY(writePackage(path, parts));
        const QByteArray hash = probe::fileHash(path);
        try {
            const auto book = Workbook::open(path);
            book->setCellText(book->activeSheet(), 1, 1, QStringLiteral("x"));
            book->save();
            QFAIL("a package with a duplicate part name was edited");
        } catch (const Error &e) {
            // The message opens with the file's path in the platform's form and then names both
            // entries as they are spelled in the package.
            QVERIFY2(e.message().startsWith(QDir::toNativeSeparators(path)), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("holds two entries for one part, %1 and %2").arg(duplicate, copy)),
                     qPrintable(e.message()));
        }
        QCOMPARE(probe::fileHash(path), hash);
    }

    void strictPackages_data()
    {
        QTest::addColumn<bool>("prefixed");
        QTest::newRow("Strict") << false;
        QTest::newRow("Strict, prefixed, no string table") << true;
    }
    void strictPackages()
    {
        // Strict namespaces (ISO/IEC 29500 Strict): read, written, and new parts made in them.
        QFETCH(bool, prefixed);
        Book b;
        b.main = kStrictMain;
        b.rel = kStrictRel;
        b.strings = "<si><t>alpha</t></si>";
        b.rows = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>2.5</v></c></row>"
                 "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>45351</v></c><c r=\"B2\" t=\"inlineStr\"><is><t>inline</t></is></c></row>";
        // Without a table, the save has to make a new one. It must be in the Strict namespace, and
        // so must the type of the relationship that names it.
        if (prefixed) {
            b.strings = QByteArray();
            b.rows.replace("t=\"s\"><v>0</v>", "t=\"inlineStr\"><is><t>alpha</t></is>");
        }
        Parts parts = b.parts();
        if (prefixed)
            for (auto &[name, xml] : parts)
                if (name.startsWith(QLatin1String("xl/")) && !name.contains(QLatin1String("_rels")))
                    xml = withPrefix(xml, "x");
        const QString path = m_dir.filePath(prefixed ? QStringLiteral("strict-prefixed.xlsx") : QStringLiteral("strict.xlsx"));
        QVERIFY(writePackage(path, parts));
        {
            const auto book = Workbook::open(path);
            QCOMPARE(book->activeSheet(), 1);
            QCOMPARE(book->cellText(1, 2, 1), QStringLiteral("2024-02-29"));
            // Alpha becomes omega while inline becomes alpha, so here too a written cell must not
            // be found again. The date is replaced by typing another date.
            QCOMPARE(replaceAll(*book, {{"alpha", "omega"}, {"2.5", "3.75"}, {"inline", "alpha"}, {"2024-02-29", "2024-03-01"}}), 4);
            book->setCellText(1, 3, 3, QStringLiteral("added"));
            book->save();
        }
        // The time part that LibreOffice shows for A2 tells that the new value was stored as a
        // date serial under the old style and not as text.
        m_forLibreOffice.append({path, {{"A1", "omega"}, {"B1", "3.75"}, {"A2", "2024-03-01 00:00:00"}, {"B2", "alpha"}, {"C3", "added"}}});
        // Opening the file again checks that what was written in Strict form is also read back
        // from it.
        const auto reopened = Workbook::open(path);
        QCOMPARE(reopened->cellText(1, 3, 3), QStringLiteral("added"));
        QCOMPARE(reopened->cellText(1, 2, 1), QStringLiteral("2024-03-01"));
        // Both variants share these checks: the existing table must keep the Strict namespace, and
        // a new one must be given it.
        const QString sst = zipPart(path, QStringLiteral("xl/sharedStrings.xml"));
        QVERIFY2(sst.contains(QLatin1String("xmlns=\"" + kStrictMain + "\"")), qPrintable(sst));
        const QString rels = zipPart(path, QStringLiteral("xl/_rels/workbook.xml.rels"));
        QVERIFY2(rels.contains(QLatin1String(kStrictRel + "/sharedStrings\"")), qPrintable(rels));
    }

    // Depends on the slots above having run in the same process, as they fill the two lists. A
    // file queued by a later slot would not be looked at.
    void libreOfficeReadsEveryResult()
    {
        // One LibreOffice run over every file saved above (and the originals that some are
        // compared with): it reads each as this suite expects.
        QStringList files;
        for (const auto &f : m_forLibreOffice)
            files << f.first;
        for (const auto &[original, saved] : m_forLibreOfficeOriginals)
            files << original << saved;
        HostProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), QStringList{tool(), QStringLiteral("soffice")} + files);
        // All files go through one process, so the limit of ten minutes covers the whole batch.
        QVERIFY(p.waitForFinished(600000));
        QCOMPARE(p.exitCode(), 0);
        // The answer is nested by file name, sheet name and cell reference. Only the last part of
        // the path is used as a key.
        const QJsonObject seen = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        // A file or sheet that is absent from the answer gives an empty map, which then fails the
        // comparison with the expected cells.
        const auto data = [&](const QString &file) {
            QMap<QString, QString> out;
            const QJsonObject cells = seen[QFileInfo(file).fileName()].toObject()[QStringLiteral("Data")].toObject();
            for (auto it = cells.begin(); it != cells.end(); ++it)
                out[it.key()] = it.value().toString();
            return out;
        };
        // Whole maps are compared, so an extra cell fails the test just like a wrong or missing
        // one. On failure the message holds all that was read from the file.
        for (const auto &[file, expected] : m_forLibreOffice)
            QVERIFY2(data(file) == expected, qPrintable(QFileInfo(file).fileName() + QLatin1String(": ")
                                                       + QString::fromUtf8(QJsonDocument(seen[QFileInfo(file).fileName()].toObject()).toJson(QJsonDocument::Compact))));
        // What LibreOffice shows for meaningless values is not fixed here. The original supplies
        // those texts, A1 is set to its new value, and the saved file must match in full.
        for (const auto &[original, saved] : m_forLibreOfficeOriginals) {
            QMap<QString, QString> expected = data(original);
            expected[QStringLiteral("A1")] = QStringLiteral("ZERO");
            QCOMPARE(data(saved), expected);
        }
    }

private:
    QList<QPair<QString, QString>> m_forLibreOfficeOriginals; // (before, after) of a run
    // Raised before it is used, so the first file is text-1.xlsx.
    int m_texts = 0;
};

QTEST_GUILESS_MAIN(VariantsTest)
#include "tst_wb_variants.moc"
