// The parts beside a worksheet that place things on its cells, carried along when cells are
// inserted: drawings' anchors, VML boxes and form controls, comments, pivot tables and caches.
// Parts come from xlsxwriter, openpyxl and LibreOffice (make_part_fixtures.py), or are written
// out by hand where a producer's variant matters (Excel's VML with <br>, mc:AlternateContent).
// Results are read back with regular expressions, not with the scanner under test.
#include "probe.h"
#include "sheet_ops.h"
#include "workbook.h"
#include "ooxml/moves/part_moves.h"
#include "zip/zip_archive.h"

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using wb::CellMove;
using wb::CellRange;
using wb::InsertShift;
using wb::kMaxRows;

// The data tables below have columns of these two types, and QVariant can carry them only once
// they are declared here.
Q_DECLARE_METATYPE(wb::CellMove)
Q_DECLARE_METATYPE(std::string)

namespace {

// Gives one part of a fixture's zip package as text. A file that cannot be opened and a name that
// is not in the package both give an empty string, so callers check the text before they rely on
// it.
std::string fixturePart(const QString &fixture, const std::string &name)
{
    const QString path = QStringLiteral(WB_FIXTURES_DIR "/") + fixture;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    // The length is passed along because the package is binary: built from the pointer alone, the
    // string would end at the first zero byte.
    const wb::zip::Archive zip(path, std::string(bytes.constData(), std::size_t(bytes.size())));
    const wb::zip::Entry *e = zip.find(name);
    return e ? zip.read(*e) : std::string();
}

QString text(const std::string &s) { return QString::fromStdString(s); }

// Every match's captured numbers, joined: "2,1 3,2; …".
QString numbers(const QString &xml, const QString &pattern)
{
    // Groups of one match are joined with commas and the matches with "; ", in document order, so
    // one string comparison covers the positions of a whole part.
    QStringList out;
    QRegularExpressionMatchIterator it = QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption).globalMatch(xml);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QStringList parts;
        // Stops at the last group that took part in the match. Earlier groups that did not take
        // part still give empty strings, which leaves leading commas when the pattern has
        // alternatives; vmlValues strips them.
        for (int i = 1; i <= m.lastCapturedIndex(); ++i)
            parts << m.captured(i);
        out << parts.join(',');
    }
    return out.join(QStringLiteral("; "));
}

// The from and to cells (row,column 0-based) of each anchor of an xlsxwriter drawing.
QString anchors(const std::string &xml)
{
    // Each pair comes out as column,row, both counted from 0: a picture whose corner is in B3
    // gives 1,2. The offsets are matched but not captured.
    return numbers(text(xml), QStringLiteral("<xdr:(?:from|to)><xdr:col>(\\d+)</xdr:col><xdr:colOff>-?\\d+</xdr:colOff><xdr:row>(\\d+)</xdr:row>"));
}

// The part with the values of the given elements or attributes blanked: what must stay byte for byte.
QString withoutValues(const std::string &xml, const QString &pattern)
{
    // The pattern's first group must hold the text in front of the value and the value must lie
    // outside it: <xdr:row>12 becomes <xdr:row>#. Two parts equal after this differ at most in
    // those values.
    return text(xml).replace(QRegularExpression(pattern), QStringLiteral("\\1#"));
}

// Names the part to read from the fixture, and is also passed to movedDrawing, whose refusals must
// mention it.
const std::string kPart = "xl/drawings/drawing1.xml";

// Parts written out by hand (tests/data/parts) where a producer's variant matters: Excel's VML
// (loose markup with <br>, values on lines of their own, a note, a check box linked to a cell,
// a button that does not move), prefixes and mc:AlternateContent in drawings, threaded comments.
std::string handWritten(const char *name)
{
    // The folder is found relative to the fixtures' one. A file that cannot be opened gives an
    // empty string.
    QFile f(QStringLiteral(WB_FIXTURES_DIR "/../parts/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}


// Lists anchors, note rows and columns, and linked cells in document order. Runs of white space
// are collapsed first, because Excel puts values on lines of their own and the pattern allows one
// space at most.
QString vmlValues(const std::string &vml)
{
    QString v = text(vml);
    v.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    // One alternative matches at a time, so a column comes out as ",,1" and a link as ",,,$D$7".
    // The last step removes such runs of commas at either end of an item, and the step before it
    // closes up the anchor's "2, 15, 0" to "2,15,0".
    return numbers(v, QStringLiteral("<x:Anchor> ?([\\d, ]+)</x:Anchor>|<x:Row>(\\d+)</x:Row>|<x:Column>(\\d+)</x:Column>|<x:FmlaLink>([^<]*)</x:FmlaLink>"))
        .replace(QStringLiteral(", "), QStringLiteral(","))
        .remove(QRegularExpression(QStringLiteral(",+(?=;|$)|(?<=; |^),+")));
}

} // namespace

// Most tests hand the XML of one part straight to a function in wb::ooxml. Those functions return
// an optional that is empty when nothing had to change, so value_or(xml) gives the text to judge
// in either case. A move that cannot be done throws WriteRefused. The last test runs whole
// workbooks through the engine instead.
class PartMovesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Pictures "move and size" (B3), "move" (D3), "don't move" (F3), a large picture B8:D12,
    // a chart from H10, a text box H2:J7 whose corner lies on the edge of column K and row 8.
    void drawing_data()
    {
        QTest::addColumn<CellMove>("move");
        QTest::addColumn<QString>("expected");
        // Two pairs for each object, its from and to corners, in the order of the pictures, the
        // chart and the text box: "1,2; 2,3" is the picture at B3. Moves count rows and columns
        // from 1, these pairs from 0.
        const QString before = QStringLiteral("1,2; 2,3; 3,2; 4,3; 5,2; 6,3; 1,7; 4,11; 7,9; 14,23; 7,1; 10,7");
        // Every row goes up by two except in the pair "5,2; 6,3", the picture that is set not to
        // move with cells.
        QTest::newRow("rows above all") << CellMove::rows(1, 2)
                                        << QStringLiteral("1,4; 2,5; 3,4; 4,5; 5,2; 6,3; 1,9; 4,13; 7,11; 14,25; 7,3; 10,9");
        // Row 10 is 9 when counted from 0. The large picture starts above it and ends at 11, so
        // only its lower corner moves and it stretches; the chart starts exactly at 9 and moves
        // whole.
        QTest::newRow("rows through the large picture and the chart's top")
            << CellMove::rows(10, 1) << QStringLiteral("1,2; 2,3; 3,2; 4,3; 5,2; 6,3; 1,7; 4,12; 7,10; 14,24; 7,1; 10,7");
        // The text box ends at 7 counted from 0, just where the new row comes in. A lower corner
        // on the edge belongs to the row above, so the box does not stretch, while the large
        // picture that starts in that row moves down.
        QTest::newRow("rows at the text box's bottom edge") << CellMove::rows(8, 1)
                                                            << QStringLiteral("1,2; 2,3; 3,2; 4,3; 5,2; 6,3; 1,8; 4,12; 7,10; 14,24; 7,1; 10,7");
        // Nothing lies at row 30 or below, so the function must return an empty optional, not an
        // unchanged copy.
        QTest::newRow("rows below all") << CellMove::rows(30, 5) << before;
        // The corners are judged one by one. The picture at B3 ends on the right edge of column B,
        // so its end at column 2 counts as B's and moves as well. The large picture starts in B
        // but ends further right, so only its upper corner goes down.
        QTest::newRow("cells down in column B: the corners in it move")
            << CellMove::cells(CellRange{1, 2, 1, 2}, InsertShift::Down)
            << QStringLiteral("1,3; 2,4; 3,2; 4,3; 5,2; 6,3; 1,8; 4,11; 7,9; 14,23; 7,1; 10,7");
        // Column C is 2 counted from 0. The first picture's end at 2 is the edge of B and stays;
        // the large picture runs from 1 to 4 and is stretched to 5.
        QTest::newRow("columns at C: the edge of B stays, what covers C stretches")
            << CellMove::columns(3, 1) << QStringLiteral("1,2; 2,3; 4,2; 5,3; 5,2; 6,3; 1,7; 5,11; 8,9; 15,23; 8,1; 11,7");
        // Only rows 20 to 30 shift. The chart starts in row 10 and ends in row 24, so its upper
        // corner stays at column 7 and its lower one goes from 14 to 15.
        QTest::newRow("cells right in rows 20-30: the chart's bottom corner moves")
            << CellMove::cells(CellRange{20, 1, 30, 1}, InsertShift::Right)
            << QStringLiteral("1,2; 2,3; 3,2; 4,3; 5,2; 6,3; 1,7; 4,11; 7,9; 15,23; 7,1; 10,7");
    }
    void drawing()
    {
        QFETCH(CellMove, move);
        QFETCH(QString, expected);
        const std::string xml = fixturePart(QStringLiteral("parts_objects.xlsx"), kPart);
        QVERIFY(!xml.empty());
        const auto out = wb::ooxml::movedDrawing(xml, move, QStringLiteral("book.xlsx"), kPart);
        QCOMPARE(anchors(out.value_or(xml)), expected);
        // A result must be present exactly when an anchor changed, so a move that touches nothing
        // does not cause the part to be rewritten.
        QCOMPARE(out.has_value(), anchors(xml) != expected);
        if (out) {
            // Column and row numbers may differ; everything else, offsets included, has to be the
            // same text as before.
            const QString values = QStringLiteral("(<xdr:(?:col|row)>)\\d+");
            QCOMPARE(withoutValues(*out, values), withoutValues(xml, values));
        }
    }

    // Prefixes and namespaces as other producers write them: a default namespace, an anchor
    // inside mc:AlternateContent (both branches), a group of shapes and a connector, a one-cell
    // anchor, an absolute anchor, and same-named elements of another vocabulary.
    void drawingVariants()
    {
        const std::string xml = handWritten("drawing_variants.xml");
        // Rows inserted at 7: inside the one-cell objects (they stay, keeping their size), at
        // the one-cell anchor (it moves), through the group (it stretches).
        const auto out = wb::ooxml::movedDrawing(xml, CellMove::rows(7, 2), QStringLiteral("book.xlsx"), kPart);
        // Ends the test when there is no result, since the optional is dereferenced below.
        QVERIFY(out);
        // Accepts any prefix or none at all, because the hand-written drawing mixes the two.
        const QString pattern = QStringLiteral("<(?:\\w+:)?(?:from|to)><(?:\\w+:)?col>(\\d+)</(?:\\w+:)?col><(?:\\w+:)?colOff>\\d+</(?:\\w+:)?colOff><(?:\\w+:)?row>(\\d+)<");
        // The first two pairs appear twice, once for each branch of the alternate content, and
        // both branches must agree. They span the insertion and keep their rows 4 and 9. The
        // one-cell anchor has a from corner alone and goes from 6 to 8. The group keeps its top at
        // 1 while its bottom goes from 8 to 10.
        QCOMPARE(numbers(text(*out), pattern), QStringLiteral("2,4; 3,9; 2,4; 3,9; 0,8; 5,1; 7,10; 1,1; 1,2"));
        // Rows at 3: the small shape over B2:B3 stretches, the rest moves.
        const auto top = wb::ooxml::movedDrawing(xml, CellMove::rows(3, 1), QStringLiteral("book.xlsx"), kPart);
        QVERIFY(top);
        // The new row now lies above the first objects, so 4 and 9 become 5 and 10 and their size
        // stays the same. The last shape starts at 1, above the insertion, and only its end goes
        // from 2 to 3.
        QCOMPARE(numbers(text(*top), pattern), QStringLiteral("2,5; 3,10; 2,5; 3,10; 0,7; 5,1; 7,9; 1,1; 1,3"));
        QVERIFY(text(*top).contains(QStringLiteral("<o:row>1</o:row>")));
        const QString values = QStringLiteral("(<(?:\\w+:)?(?:col|row)>)\\d+");
        QCOMPARE(withoutValues(*top, values), withoutValues(xml, values));
    }

    // Pushed off the sheet: refused as Excel refuses ("cannot shift objects off sheet"), naming
    // the file and the part; damaged positions refuse too.
    void drawingRefusals()
    {
        const std::string xml = fixturePart(QStringLiteral("parts_objects.xlsx"), kPart);
        try {
            // The chart ends in row 24, and 24 + 1048576 - 20 = 1048580 is past the last row. Its
            // top would still fit, so the lower corner alone must be enough for a refusal.
            wb::ooxml::movedDrawing(xml, CellMove::rows(1, kMaxRows - 20), QStringLiteral("/tmp/book.xlsx"), kPart);
            QFAIL("pushed a chart off the sheet");
        } catch (const wb::WriteRefused &e) {
            QVERIFY(e.message().contains(QStringLiteral("book.xlsx")));
            QVERIFY(e.message().contains(QString::fromStdString(kPart)));
        }
        std::string damaged = xml;
        // The 20 is the length of the text being replaced. A row that is not a number must lead to
        // a refusal and not be read as 0 or skipped.
        damaged.replace(damaged.find("<xdr:row>2</xdr:row>"), 20, "<xdr:row>x</xdr:row>");
        QVERIFY_EXCEPTION_THROWN(wb::ooxml::movedDrawing(damaged, CellMove::rows(1, 1), QStringLiteral("b.xlsx"), kPart), wb::WriteRefused);
        // Half a part is markup that breaks off in the middle; it must be refused rather than
        // rewritten as far as it goes.
        QVERIFY_EXCEPTION_THROWN(wb::ooxml::movedDrawing(xml.substr(0, xml.size() / 2), CellMove::rows(1, 1), QStringLiteral("b.xlsx"), kPart),
                                 wb::WriteRefused);
    }

    void vml_data()
    {
        QTest::addColumn<QString>("fixture"); // empty: Excel's VML above
        QTest::addColumn<CellMove>("move");
        QTest::addColumn<QString>("expected"); // anchors; note rows and columns; links
        // An anchor is eight numbers: left column, offset, top row, offset, right column, offset,
        // bottom row, offset, with rows and columns counted from 0. Then follow the note's row and
        // column, the check box's anchor and linked cell, and the button's anchor.
        const QString excel = QStringLiteral("2,15,0,10,4,15,4,4; 1; 1; 4,0,5,0,6,0,6,5; $D$7; 1,0,9,0,2,0,10,0");
        // The note's box goes from rows 0 and 4 to 2 and 6, its cell from row 1 to 3, and the link
        // from $D$7 to $D$9. The button's anchor at the end stays, because it is set not to move.
        QTest::newRow("Excel: rows above") << QString() << CellMove::rows(1, 2)
                                           << QStringLiteral("2,15,2,10,4,15,6,4; 3; 1; 4,0,7,0,6,0,8,5; $D$9; 1,0,9,0,2,0,10,0");
        QTest::newRow("Excel: a column at B") << QString() << CellMove::columns(2, 1)
                                              << QStringLiteral("3,15,0,10,5,15,4,4; 1; 2; 5,0,5,0,7,0,6,5; $E$7; 1,0,9,0,2,0,10,0");
        // None of the objects or cells listed is tied to column A, so the values have to come out
        // as they were.
        QTest::newRow("Excel: cells down in column A") << QString() << CellMove::cells(CellRange{1, 1, 1, 1}, InsertShift::Down) << excel;
        // The note's cell moves from row 4 to 1048575, the last one counted from 0. Its box, rows
        // 3 to 7, would end at 1048578, so it is moved back to end at 1048575 and start at
        // 1048571, keeping its height of four rows. A box may be held at the edge like this; a
        // note's cell may not, as vmlRefusals shows.
        QTest::newRow("xlsxwriter: a note's box stops at the sheet's edge")
            << QStringLiteral("parts_objects.xlsx") << CellMove::rows(1, kMaxRows - 5)
            << QStringLiteral("3,15,1048571,10,5,15,1048575,4; 1048575; 2");
        // Two cells go in at C2:C3. The box lies in columns D to F, outside the band, and still
        // moves from row 3 to 5, because it follows the note in C5 and not the cells under it.
        QTest::newRow("xlsxwriter: cells down in column C") << QStringLiteral("parts_objects.xlsx")
                                                            << CellMove::cells(CellRange{2, 3, 3, 3}, InsertShift::Down)
                                                            << QStringLiteral("3,15,5,10,5,15,9,4; 6; 2");
        // The two notes sit at rows 1 and 3 counted from 0, and three rows above take them to 4
        // and 6. The columns 1 and 3 stay.
        QTest::newRow("openpyxl: rows above") << QStringLiteral("parts_openpyxl.xlsx") << CellMove::rows(1, 3) << QStringLiteral("4; 1; 6; 3");
    }
    void vml()
    {
        QFETCH(QString, fixture);
        QFETCH(CellMove, move);
        QFETCH(QString, expected);
        // An empty fixture means the hand-written part, which still needs a part name to pass on;
        // openpyxl stores its VML under a different name.
        const std::string part = fixture.isEmpty() ? "xl/drawings/vmlDrawing1.vml"
            : fixture.contains(QStringLiteral("openpyxl")) ? "xl/drawings/commentsDrawing1.vml"
                                                          : "xl/drawings/vmlDrawing1.vml";
        std::string xml = fixture.isEmpty() ? handWritten("excel_controls.vml") : fixturePart(fixture, part);
        QVERIFY(!xml.empty());
        const auto out = wb::ooxml::movedVmlDrawing(xml, move, QStringLiteral("book.xlsx"), part);
        std::string result = out.value_or(xml);
        if (fixture.contains(QStringLiteral("openpyxl"))) // its prefixes are ns0, ns1, …: read it as x:
            result = text(result).replace(QStringLiteral("ns2:"), QStringLiteral("x:")).toStdString();
        QCOMPARE(vmlValues(result), expected);
        if (out) {
            // Blanks the values of rows, columns and links and the eight numbers of an anchor. The
            // anchor's numbers are found by the opening tag or by the comma and space before them,
            // so line breaks around the values must be kept too.
            const QString values = QStringLiteral("(<\\w+:(?:Row|Column|FmlaLink)>|, |<\\w+:Anchor>\\s*)[$\\w]+");
            QCOMPARE(withoutValues(*out, values), withoutValues(xml, values));
        }
    }

    void vmlRefusals()
    {
        // The two pushes below differ in what falls off. With kMaxRows - 1 the note in row 2 would
        // land on 1048577. With kMaxRows - 6 the note still fits, at 1048572, but the linked cell
        // goes from row 7 to 1048577, so the link alone must cause the refusal.
        const std::string kExcelVml = handWritten("excel_controls.vml");
        const std::string part = "xl/drawings/vmlDrawing1.vml";
        // The note on B2 pushed off; the check box's cell pushed off.
        QVERIFY_EXCEPTION_THROWN(wb::ooxml::movedVmlDrawing(kExcelVml, CellMove::rows(1, kMaxRows - 1), QStringLiteral("b.xlsx"), part),
                                 wb::WriteRefused);
        QVERIFY_EXCEPTION_THROWN(wb::ooxml::movedVmlDrawing(kExcelVml, CellMove::rows(1, kMaxRows - 6), QStringLiteral("b.xlsx"), part),
                                 wb::WriteRefused);
        // A link to another sheet's cells cannot be told apart from one to this sheet's: refused, naming it.
        std::string other = kExcelVml;
        // Replaces the four characters of the check box's link with a range on another sheet.
        other.replace(other.find("$D$7"), 4, "Lists!$A$1:$A$3");
        try {
            wb::ooxml::movedVmlDrawing(other, CellMove::rows(1, 1), QStringLiteral("b.xlsx"), part);
            QFAIL("moved a link it cannot read");
        } catch (const wb::WriteRefused &e) {
            QVERIFY(e.message().contains(QStringLiteral("Lists!$A$1:$A$3")));
        }
    }

    // A form control's properties (Excel 2010 on): its linked cell and list range, $ signs kept.
    void controlProperties()
    {
        const std::string part = "xl/ctrlProps/ctrlProp1.xml";
        const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<formControlPr "
                                "xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\" objectType=\"Drop\" "
                                "dropStyle=\"combo\" dx=\"16\" fmlaLink=\"$B$1\" fmlaRange=\"$A$2:A5\" sel=\"1\"/>";
        // Falls back on the original text when the function reports no change, so that the checks
        // can treat both outcomes alike.
        const auto moved = [&](const CellMove &move) {
            return text(wb::ooxml::movedControlProperties(xml, move, QStringLiteral("b.xlsx"), part).value_or(xml));
        };
        // A row at 2 leaves the link in row 1 alone and moves both ends of the list. The mixed
        // form survives: $A$2:A5 becomes $A$3:A6, with $ signs on the first end and none on the
        // second.
        QVERIFY(moved(CellMove::rows(2, 1)).endsWith(QStringLiteral("fmlaLink=\"$B$1\" fmlaRange=\"$A$3:A6\" sel=\"1\"/>")));
        QVERIFY(moved(CellMove::columns(1, 2)).endsWith(QStringLiteral("fmlaLink=\"$D$1\" fmlaRange=\"$C$2:C5\" sel=\"1\"/>")));
        // Both the link and the list end above row 9, so the part must stay as it is.
        QCOMPARE(moved(CellMove::rows(9, 1)), text(xml));
        std::string other = xml;
        // The 7 is the length of the list range being replaced. A list on another sheet is
        // refused, like a check box's link to one in vmlRefusals.
        other.replace(other.find("$A$2:A5"), 7, "Lists!$A$2:$A$5");
        QVERIFY_EXCEPTION_THROWN(wb::ooxml::movedControlProperties(other, CellMove::rows(1, 1), QStringLiteral("b.xlsx"), part),
                                 wb::WriteRefused);
        // The link in row 1 would just fit, at 1 + 1048575 = 1048576, but the list starts in row 2
        // and would pass the last row, so the whole part is refused.
        QVERIFY_EXCEPTION_THROWN(wb::ooxml::movedControlProperties(xml, CellMove::rows(1, kMaxRows - 1), QStringLiteral("b.xlsx"), part),
                                 wb::WriteRefused);
    }

    void comments_data()
    {
        QTest::addColumn<QString>("fixture"); // empty: threaded comments written by hand
        QTest::addColumn<std::string>("part");
        QTest::addColumn<CellMove>("move");
        QTest::addColumn<QString>("expected");
        // The note from xlsxwriter is on C5; the two from openpyxl are on B2 and D4.
        const std::string xlsxwriter = "xl/comments1.xml", openpyxl = "xl/comments/comment1.xml";
        const QString objects = QStringLiteral("parts_objects.xlsx"), op = QStringLiteral("parts_openpyxl.xlsx");
        QTest::newRow("xlsxwriter: rows above") << objects << xlsxwriter << CellMove::rows(1, 1) << QStringLiteral("C6");
        QTest::newRow("xlsxwriter: columns before") << objects << xlsxwriter << CellMove::columns(3, 2) << QStringLiteral("E5");
        // The new cell goes in at C1, four rows above the note, which moves all the same since
        // everything below in that column shifts.
        QTest::newRow("xlsxwriter: cells down in C") << objects << xlsxwriter << CellMove::cells(CellRange{1, 3, 1, 3}, InsertShift::Down)
                                                     << QStringLiteral("C6");
        QTest::newRow("xlsxwriter: cells down in B") << objects << xlsxwriter << CellMove::cells(CellRange{1, 2, 1, 2}, InsertShift::Down)
                                                     << QStringLiteral("C5");
        QTest::newRow("xlsxwriter: rows below") << objects << xlsxwriter << CellMove::rows(6, 1) << QStringLiteral("C5");
        // Only row 2 moves, so B2 becomes C2 while the note on D4 stays.
        QTest::newRow("openpyxl: cells right in row 2") << op << openpyxl << CellMove::cells(CellRange{2, 1, 2, 1}, InsertShift::Right)
                                                        << QStringLiteral("C2; D4");
        // A1 lies above the insertion and stays. The cell B2 appears twice, and both entries must
        // go to B5 together; D6 becomes D9.
        QTest::newRow("threaded: rows at 2") << QString() << std::string("xl/threadedComments/threadedComment1.xml") << CellMove::rows(2, 3)
                                             << QStringLiteral("A1; B5; B5; D9");
    }
    void comments()
    {
        QFETCH(QString, fixture);
        QFETCH(std::string, part);
        QFETCH(CellMove, move);
        QFETCH(QString, expected);
        const std::string xml = fixture.isEmpty() ? handWritten("threaded_comments.xml")
                                                      : fixturePart(fixture, part);
        QVERIFY(!xml.empty());
        const auto out = wb::ooxml::movedComments(xml, move, QStringLiteral("book.xlsx"), part);
        // The pattern fits both kinds of element, comment and threadedComment, with or without a
        // prefix, so one check serves all the parts.
        QCOMPARE(numbers(text(out.value_or(xml)), QStringLiteral("<(?:\\w+:)?(?:c|threadedC)omment ref=\"(\\w+)\"")), expected);
        if (out) {
            // Beyond the cell addresses nothing may change: the authors, the texts and their
            // formatting have to stay as they were.
            const QString values = QStringLiteral("(omment ref=\")\\w+");
            QCOMPARE(withoutValues(*out, values), withoutValues(xml, values));
            QVERIFY(!text(*out).contains(QStringLiteral("ref=\"D9\" in")));
        }
    }

    void commentRefusals()
    {
        const std::string part = "xl/comments1.xml";
        const std::string xml = fixturePart(QStringLiteral("parts_objects.xlsx"), part);
        try {
            // Row 5 plus kMaxRows - 4 is 1048577, one past the last row. The message must give the
            // address the comment has now, C5, which a user can look up.
            wb::ooxml::movedComments(xml, CellMove::rows(2, kMaxRows - 4), QStringLiteral("book.xlsx"), part);
            QFAIL("pushed a comment off the sheet");
        } catch (const wb::WriteRefused &e) {
            QVERIFY(e.message().contains(QStringLiteral("C5")));
            QVERIFY(e.message().contains(QStringLiteral("xl/comments1.xml")));
        }
        std::string damaged = xml;
        // The digits come before the letter, which is no cell address. The 8 is the length of the
        // attribute being replaced.
        damaged.replace(damaged.find("ref=\"C5\""), 8, "ref=\"5C\"");
        QVERIFY_EXCEPTION_THROWN(wb::ooxml::movedComments(damaged, CellMove::rows(1, 1), QStringLiteral("b.xlsx"), part), wb::WriteRefused);
    }

    // LibreOffice's pivot table of Data!A1:C7 at F13:G17, its report filter at F11:G11.
    void pivotTable_data()
    {
        // A pivot table can move only as a whole. An insertion that would cut through it, or part
        // it from its filter two rows above the body, is refused instead of stretching it.
        QTest::addColumn<CellMove>("move");
        QTest::addColumn<QString>("expected"); // the location, or "refused"
        QTest::newRow("rows above") << CellMove::rows(1, 2) << QStringLiteral("F15:G19");
        // The table ends in row 17, so 18 is the first position that leaves it alone.
        QTest::newRow("rows below") << CellMove::rows(18, 2) << QStringLiteral("F13:G17");
        QTest::newRow("columns before") << CellMove::columns(1, 1) << QStringLiteral("G13:H17");
        QTest::newRow("columns after") << CellMove::columns(8, 1) << QStringLiteral("F13:G17");
        // The band covers columns A to H and so both of the table's columns, F and G; everything
        // goes down by one row.
        QTest::newRow("cells down across all its columns") << CellMove::cells(CellRange{5, 1, 5, 8}, InsertShift::Down)
                                                           << QStringLiteral("F14:G18");
        QTest::newRow("cells down beside it") << CellMove::cells(CellRange{5, 1, 5, 5}, InsertShift::Down) << QStringLiteral("F13:G17");
        QTest::newRow("rows inside") << CellMove::rows(15, 1) << QStringLiteral("refused");
        QTest::newRow("rows between the filter and the body") << CellMove::rows(12, 1) << QStringLiteral("refused");
        // The band covers F but not G, which would shift the two columns of the table against each
        // other.
        QTest::newRow("cells down through one of its columns") << CellMove::cells(CellRange{5, 6, 5, 6}, InsertShift::Down)
                                                               << QStringLiteral("refused");
        // The last row would be 17 + 1048576 - 15 = 1048578, although the first one would still
        // fit.
        QTest::newRow("pushed off the sheet") << CellMove::rows(1, kMaxRows - 15) << QStringLiteral("refused");
    }
    void pivotTable()
    {
        QFETCH(CellMove, move);
        QFETCH(QString, expected);
        const std::string part = "xl/pivotTables/pivotTable1.xml";
        const std::string xml = fixturePart(QStringLiteral("parts_pivot.xlsx"), part);
        // Makes sure the fixture still has the location from which all the expected values are
        // counted.
        QVERIFY(text(xml).contains(QStringLiteral("<location ref=\"F13:G17\"")));
        // One table serves both outcomes. Without an exception the location is compared, so a row
        // that expects a refusal fails there; with one, the row must expect a refusal.
        try {
            const auto out = wb::ooxml::movedPivotTable(xml, move, QStringLiteral("book.xlsx"), part);
            const QString result = text(out.value_or(xml));
            QCOMPARE(numbers(result, QStringLiteral("<location ref=\"([A-Z0-9:]+)\"")), expected);
            // No result may be returned when the table stays where it is.
            QCOMPARE(out.has_value(), expected != QStringLiteral("F13:G17"));
            // With the location cut out of both texts, the rest has to be identical.
            QCOMPARE(QString(result).remove(expected), text(xml).remove(QStringLiteral("F13:G17")));
        } catch (const wb::WriteRefused &e) {
            QCOMPARE(QStringLiteral("refused"), expected);
            QVERIFY(e.message().contains(QString::fromStdString(part)));
        }
    }

    void pivotCache()
    {
        const std::string part = "xl/pivotCache/pivotCacheDefinition1.xml";
        const std::string xml = fixturePart(QStringLiteral("parts_pivot.xlsx"), part);
        // The sheet passed here is the one on which cells are inserted. The cache's source is
        // moved only when it names that sheet.
        const auto source = [&](const std::string &in, const std::string &sheet, const CellMove &move) {
            return numbers(text(wb::ooxml::movedPivotCacheSource(in, sheet, move, QStringLiteral("b.xlsx"), part).value_or(in)),
                           QStringLiteral("<worksheetSource ref=\"([A-Z0-9:]+)\""));
        };
        QCOMPARE(source(xml, "Data", CellMove::rows(1, 1)), QStringLiteral("A2:C8"));
        // Row 4 lies inside A1:C7, so the source keeps its start and ends two rows lower, taking
        // in the new rows.
        QCOMPARE(source(xml, "DATA", CellMove::rows(4, 2)), QStringLiteral("A1:C9")); // grows; any letter case
        QCOMPARE(source(xml, "Data", CellMove::columns(5, 1)), QStringLiteral("A1:C7"));
        QCOMPARE(source(xml, "Other", CellMove::rows(1, 1)), QStringLiteral("A1:C7"));
        // The check above would also pass for an unchanged copy; this one asks for no result at
        // all.
        QVERIFY(!wb::ooxml::movedPivotCacheSource(xml, "Other", CellMove::rows(1, 1), QStringLiteral("b.xlsx"), part));
        // Given by a table's name: nothing to do here.
        std::string named = xml;
        // The 12 is the length of the attribute being replaced. The range's address now has no
        // sheet, so it must not be moved on the strength of the remaining ref.
        named.replace(named.find("sheet=\"Data\""), 12, "name=\"Sales\"");
        QVERIFY(!wb::ooxml::movedPivotCacheSource(named, "Data", CellMove::rows(1, 1), QStringLiteral("b.xlsx"), part));
        // A sheet name with an entity in it.
        std::string escaped = xml;
        // The attribute has to be decoded before it is compared with the sheet's name, again
        // without regard to letter case.
        escaped.replace(escaped.find("sheet=\"Data\""), 12, "sheet=\"R&amp;D\"");
        QCOMPARE(source(escaped, "r&d", CellMove::rows(1, 1)), QStringLiteral("A2:C8"));
        QVERIFY_EXCEPTION_THROWN(wb::ooxml::movedPivotCacheSource(xml, "Data", CellMove::rows(1, kMaxRows), QStringLiteral("b.xlsx"), part),
                                 wb::WriteRefused);
    }

    // Whole insertions through the engine, judged by LibreOffice: it reads our result, and applies
    // the same insertion to the fixture itself; the notes' cells, each object's anchor cell and
    // size, and every cell (the pivot table's output included) must agree.
    void throughTheEngine()
    {
        // The same insertion written twice: as the array LibreOffice gets, with sheets from 1, and
        // as a call to our engine, with sheets from 0. The two must agree, or the comparison means
        // nothing.
        struct Case
        {
            QString fixture;
            QJsonArray op; // as the oracle names it, sheets from 1
            std::function<void(wb::Workbook &)> apply;
        };
        const QVector<Case> cases{
            {QStringLiteral("parts_objects.xlsx"), QJsonArray{"insertRows", 1, 2, 2}, [](wb::Workbook &b) { b.insertRows(0, 2, 2); }},
            {QStringLiteral("parts_objects.xlsx"), QJsonArray{"insertRows", 1, 10, 1}, [](wb::Workbook &b) { b.insertRows(0, 10, 1); }},
            {QStringLiteral("parts_objects.xlsx"), QJsonArray{"insertColumns", 1, 3, 1}, [](wb::Workbook &b) { b.insertColumns(0, 3, 1); }},
            {QStringLiteral("parts_objects.xlsx"), QJsonArray{"insertCells", 1, "B1:C1", "down"},
             [](wb::Workbook &b) { b.insertCells(0, CellRange{1, 2, 1, 3}, InsertShift::Down); }},
            {QStringLiteral("parts_openpyxl.xlsx"), QJsonArray{"insertCells", 1, "A2:A2", "right"},
             [](wb::Workbook &b) { b.insertCells(0, CellRange{2, 1, 2, 1}, InsertShift::Right); }},
            {QStringLiteral("parts_pivot.xlsx"), QJsonArray{"insertRows", 1, 9, 2}, [](wb::Workbook &b) { b.insertRows(0, 9, 2); }},
            {QStringLiteral("parts_pivot.xlsx"), QJsonArray{"insertColumns", 1, 5, 1}, [](wb::Workbook &b) { b.insertColumns(0, 5, 1); }},
        };
        // Collects the work for both sides first, so that a single LibreOffice run can judge all
        // the cases.
        QJsonArray dump, apply;
        QStringList saved;
        for (int i = 0; i < cases.size(); ++i) {
            // The index makes the names unique, since several cases use the same fixture.
            const QString path = probe::copyFixture(m_dir, cases[i].fixture, QStringLiteral("engine%1.xlsx").arg(i));
            {
                const auto book = wb::Workbook::open(path);
                cases[i].apply(*book);
                book->save();
            }
            saved << path;
            dump << path;
            // LibreOffice gets the untouched fixture here, not our copy, and does the insertion
            // itself.
            apply << QJsonObject{{"file", probe::fixturePath(cases[i].fixture)}, {"ops", QJsonArray{cases[i].op}}};
        }
        const QJsonObject judged = sheetops::libreOffice(QJsonObject{{"dump", dump}, {"apply", apply}});
        QVERIFY(!judged.isEmpty());
        QStringList differences;
        for (int i = 0; i < cases.size(); ++i) {
            const QString label = cases[i].fixture + QLatin1Char(' ') + QString::fromUtf8(QJsonDocument(cases[i].op).toJson(QJsonDocument::Compact));
            // Our results are looked up by file path, but LibreOffice's by position, so the apply
            // list must keep the order of the cases.
            const QJsonObject ours = judged[QStringLiteral("dump")].toObject()[saved[i]].toObject();
            const QJsonObject theirs = judged[QStringLiteral("apply")].toArray()[i].toObject();
            differences << sheetops::differences(ours, theirs, label);
            if (ours[QStringLiteral("notes")] != theirs[QStringLiteral("notes")])
                differences << label + QStringLiteral(": notes ours %1, LibreOffice's %2")
                                           .arg(QString::fromUtf8(QJsonDocument(ours[QStringLiteral("notes")].toObject()).toJson(QJsonDocument::Compact)),
                                                QString::fromUtf8(QJsonDocument(theirs[QStringLiteral("notes")].toObject()).toJson(QJsonDocument::Compact)));
            const QJsonArray a = ours[QStringLiteral("objects")].toObject()[QStringLiteral("Data")].toArray();
            const QJsonArray b = theirs[QStringLiteral("objects")].toObject()[QStringLiteral("Data")].toArray();
            if (a.size() != b.size())
                differences << label + QStringLiteral(": %1 objects, LibreOffice's %2").arg(a.size()).arg(b.size());
            // Stops at the shorter list, because a difference in number has already been reported
            // and the extra objects have no partner.
            for (int k = 0; k < std::min(a.size(), b.size()); ++k) {
                const QJsonArray x = a[k].toArray(), y = b[k].toArray();
                // The length along the move within a tenth: LibreOffice's own insertion sets
                // rows' heights anew (so across the move sizes are not compared).
                const int along = cases[i].op[0] == QStringLiteral("insertColumns") || cases[i].op[3] == QStringLiteral("right") ? 2 : 3;
                // Stays in whole numbers: a length of 1000 allows 900 to 1100. Where LibreOffice
                // gives 0, ours has to be 0 too.
                const bool same = x[0] == y[0] && x[1] == y[1] && std::abs(x[along].toInt() - y[along].toInt()) * 10 <= y[along].toInt();
                if (!same)
                    differences << label + QStringLiteral(": object ours %1, LibreOffice's %2")
                                               .arg(QString::fromUtf8(QJsonDocument(x).toJson(QJsonDocument::Compact)),
                                                    QString::fromUtf8(QJsonDocument(y).toJson(QJsonDocument::Compact)));
            }
        }
        // The check below would report no more than a false condition, so the differences are
        // printed first, one to a line.
        if (!differences.isEmpty())
            qWarning().noquote() << differences.join(QLatin1Char('\n'));
        QVERIFY(differences.isEmpty());
    }
};

QTEST_GUILESS_MAIN(PartMovesTest)
#include "tst_wb_part_moves.moc"
