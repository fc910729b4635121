// Writing and saving: values land with the right type, everything else stays as it was,
// checked with openpyxl and by the raw bytes of the zip entries.
#include "probe.h"
#include "workbook.h"
#include "../tools/hostprocess.h"

#include <QFileInfo>
#include <QStandardPaths>

using namespace wb;

namespace {

// Both numbers count from 1, as the workbook's calls take them, while sheets count from 0.
struct Ref
{
    int row, column;
};
// Reads the letters as a base-26 number with digits A=1 to Z=26 and the rest as the row: "J12"
// gives column 10 and row 12, "AB3" gives 1*26 + 2 = 28 and row 3. The letters must be capitals,
// since 'A' is subtracted without folding case, and a text with no digits after the letters yields
// row 0.
Ref ref(const QString &a1)
{
    int column = 0, i = 0;
    for (; i < a1.size() && a1[i].isLetter(); ++i)
        column = column * 26 + (a1[i].unicode() - 'A' + 1);
    return {a1.mid(i).toInt(), column};
}

// QProcess::execute returns a negative number when the program cannot be started or crashes, so a
// system without chattr gives false just as a refused flag does, and the caller can skip.
bool chattr(const QString &flag, const QString &path)
{
    return QProcess::execute(QStringLiteral("chattr"), {flag, path}) == 0;
}

} // namespace

// Each test edits its own copy of a fixture in a temporary folder, so the tests share no state and
// may run in any order. The usual path is a snapshot of the cells through openpyxl, edits and a
// save through Workbook, then a second snapshot compared with the first plus the expected edits,
// so a cell that changed without being asked to shows up too. In values.xlsx the sheet written is
// index 1, "Main", stored as sheet2.xml.
class WriteTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row edits a fresh copy, so several rows can use the same cell. The text must come back
    // from cellText exactly as written, and that decides how it is stored: as a number or date
    // where that form reads back the same, as a string otherwise.
    void typedValues_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind"); // as openpyxl sees the result; "" for now empty
        QTest::addColumn<QString>("seen");
        // A1 holds the string "plain", so the cell has to change its type and not only its value.
        QTest::newRow("number over string") << "A1" << "5" << "n" << "5";
        QTest::newRow("negative decimal") << "A2" << "-2.5" << "n" << "-2.5";
        QTest::newRow("big integer") << "A3" << "1000000" << "n" << "1000000";
        // The difference between text and seen is only Python's spelling of the same number.
        QTest::newRow("exponent form") << "A4" << "1e-7" << "n" << "1e-07";
        // Each of these parses as a number but is not how that number would be shown: 007 would
        // come back as 7, 1.50 as 1.5 and 1e3 as 1000. Stored as strings they keep what was typed.
        for (const char *t : {"007", "1.50", "1e3", "+5", " 5", "-0"})
            QTest::newRow(t) << "A5" << t << "s" << t;
        // setCellText does not make formulas; that is left to setCellFormula.
        QTest::newRow("equals sign stays text") << "A6" << "=SUM(A1:A3)" << "s" << "=SUM(A1:A3)";
        QTest::newRow("text format keeps digits text") << "E1" << "5" << "s" << "5";
        QTest::newRow("date cell takes a date") << "B1" << "2024-03-01" << "d" << "2024-03-01T00:00:00";
        QTest::newRow("date cell takes other text") << "B2" << "soon" << "s" << "soon";
        // 45352 is the serial number of 2024-03-01. Stored as a number in a date cell it would
        // read back as that date and not as the digits typed.
        QTest::newRow("date cell keeps a plain number text") << "B3" << "45352" << "s" << "45352";
        QTest::newRow("boolean stays boolean") << "C1" << "false" << "b" << "False";
        QTest::newRow("formula cell overwritten") << "C3" << "fixed" << "s" << "fixed";
        QTest::newRow("leading and trailing blanks") << "D1" << "  both  " << "s" << "  both  ";
        // openpyxl shows _xHHHH_ escapes undecoded (it only drops _x005F_); we read it back below.
        QTest::newRow("control character") << "D2" << QString::fromUtf8("bell\x07!") << "s" << "bell_x0007_!";
        // Written as it stands, this would be decoded as the letter A on reading. Its first
        // underscore has to be escaped itself, giving _x005F_x0041_, which openpyxl shows as
        // _x0041_ and cellText turns back into the typed text.
        QTest::newRow("literal escape") << "D3" << "_x0041_" << "s" << "_x0041_";
        QTest::newRow("emoji and CJK") << "D4" << QString::fromUtf8("😀 中文") << "s" << QString::fromUtf8("😀 中文");
        QTest::newRow("markup characters") << "D5" << "<a & \"b\">" << "s" << "<a & \"b\">";
        // Longer than the room kept for editing in place: the sheet is rebuilt in a new buffer.
        QTest::newRow("very long text") << "D7" << QString(20000, QLatin1Char('x')) << "s" << QString(20000, QLatin1Char('x'));
        // The string table already has "plain" from A1. This row checks the value alone; the
        // table's counts and indexes are checked in inlineStringsAndCounts and
        // onlyPlainEntriesAreReused.
        QTest::newRow("existing string reused") << "D6" << "plain" << "s" << "plain";
        // With an empty kind the seen column is not used: the expected edit is then a null.
        QTest::newRow("empty unstyled cell") << "A7" << "" << "" << "";
        QTest::newRow("empty styled cell") << "E1" << "" << "" << "";
        QTest::newRow("new cell in new row") << "J12" << "far" << "s" << "far";
        QTest::newRow("new cell in existing row") << "F2" << "7" << "n" << "7";
        QTest::newRow("new cell before a row") << "A1" << "x" << "s" << "x"; // A1 exists: replaced
        // The cell is absent before and after, so this write must not bring a cell or a row into
        // being.
        QTest::newRow("empty where nothing is") << "Z30" << "" << "" << "";
    }
    // Compares the text at three stages: as a pending edit, after the save in the same object, and
    // in a workbook opened anew. Between them openpyxl judges the stored type, which cellText
    // alone would not reveal.
    void typedValues()
    {
        QFETCH(QString, cell);
        QFETCH(QString, text);
        QFETCH(QString, kind);
        QFETCH(QString, seen);
        QTemporaryDir dir;
        const QString path = probe::copyFixture(dir, QStringLiteral("values.xlsx"));
        const QJsonObject before = probe::cells(path);
        const probe::Entries entriesBefore = probe::entries(path);
        const Ref r = ref(cell);
        {
            // The block ends this workbook before the file is opened again below, so the last
            // comparison rests on the file and not on anything this object kept.
            const auto book = Workbook::open(path);
            book->setCellText(1, r.row, r.column, text);
            QCOMPARE(book->cellText(1, r.row, r.column), text);
            book->save();
            QCOMPARE(book->cellText(1, r.row, r.column), text); // read back from the saved file
        }
        QJsonObject main;
        // A null in the expected edits stands for a cell without a value, as opposed to a cell
        // left out, which must be as it was before.
        main[cell] = kind.isEmpty() ? QJsonValue() : QJsonValue(probe::cell(kind.toLatin1().constData(), seen));
        probe::compareCells(before, probe::cells(path), QJsonObject{{QStringLiteral("Main"), main}});
        QCOMPARE(probe::layoutProblems(path), QStringList());

        // Only the sheet and the string table may change; the rest is copied raw, in order.
        const probe::Entries after = probe::entries(path);
        // The fixture has both parts that may change, so no entry may be added, dropped or moved.
        QCOMPARE(after.order, entriesBefore.order);
        for (const QString &name : after.order) {
            // Raw entries are compared as stored in the zip, so an entry unpacked and compressed
            // again could differ here even with the same content.
            if (name != QLatin1String("xl/worksheets/sheet2.xml") && name != QLatin1String("xl/sharedStrings.xml"))
                QVERIFY2(after.raw[name] == entriesBefore.raw[name], qPrintable(name));
        }
        const auto reopened = Workbook::open(path);
        QCOMPARE(reopened->cellText(1, r.row, r.column), text);
    }

    // The part name is needed beside the sheet name because the sheet's place differs: "Main" is
    // in sheet2.xml, "Inline" in sheet1.xml. It tells the test which entry is allowed to change.
    void otherProducers_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("sheetName");
        QTest::addColumn<QString>("sheetPart");
        // LibreOffice: data descriptors after every entry, t="n" s="0" on every cell.
        QTest::newRow("LibreOffice") << "libreoffice.xlsx" << "Main" << "xl/worksheets/sheet2.xml";
        // Python's zipfile with zip64 extra fields in every local header.
        QTest::newRow("zip64 local headers") << "zip64.xlsx" << "Main" << "xl/worksheets/sheet2.xml";
        // xlsxwriter's constant-memory mode: inline strings and no shared string table.
        QTest::newRow("inline strings") << "inline.xlsx" << "Inline" << "xl/worksheets/sheet1.xml";
    }
    // Makes the same four edits in each producer's file: strings in A1, C3 and B40 and a number in
    // A2, with row 40 written last and text outside Latin among them.
    void otherProducers()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, sheetName);
        QFETCH(QString, sheetPart);
        QTemporaryDir dir;
        const QString path = probe::copyFixture(dir, fixture);
        const QJsonObject before = probe::cells(path);
        const probe::Entries entriesBefore = probe::entries(path);
        {
            const auto book = Workbook::open(path);
            int sheet = 0;
            // The search has no upper bound, so the fixture must contain a sheet of this name.
            while (book->sheetName(sheet) != sheetName)
                ++sheet;
            book->setCellText(sheet, 1, 1, QStringLiteral("rewritten"));
            book->setCellText(sheet, 2, 1, QStringLiteral("8"));
            book->setCellText(sheet, 3, 3, QStringLiteral("between"));
            book->setCellText(sheet, 40, 2, QString::fromUtf8("新しい"));
            book->save();
        }
        const QJsonObject edits{{QStringLiteral("A1"), probe::cell("s", QStringLiteral("rewritten"))},
                                {QStringLiteral("A2"), probe::cell("n", QStringLiteral("8"))},
                                {QStringLiteral("C3"), probe::cell("s", QStringLiteral("between"))},
                                {QStringLiteral("B40"), probe::cell("s", QString::fromUtf8("新しい"))}};
        probe::compareCells(before, probe::cells(path), QJsonObject{{sheetName, edits}});
        QCOMPARE(probe::layoutProblems(path), QStringList());
        const probe::Entries after = probe::entries(path);
        // The content types and the workbook's relationships are on the list because a file
        // without a string table gains one, and the new part has to be declared in both.
        const QStringList mayChange{sheetPart, QStringLiteral("xl/sharedStrings.xml"), QStringLiteral("[Content_Types].xml"),
                                    QStringLiteral("xl/_rels/workbook.xml.rels")};
        // Goes through the entries from before, since a newly made string table has no earlier
        // bytes to compare with. An entry lost in the save yields an empty default from value()
        // and fails the comparison.
        for (const QString &name : entriesBefore.order)
            if (!mayChange.contains(name))
                QVERIFY2(after.raw.value(name) == entriesBefore.raw[name], qPrintable(name));
    }

    void everyTenthCellOfAGrid()
    {
        // The replace tool's shape: scan every cell, rewrite a tenth of them, save. Thousands of
        // edits of every size in one splice, on a sheet made by xlsxwriter.
        QTemporaryDir dir;
        const QString path = probe::copyFixture(dir, QStringLiteral("grid.xlsx"));
        const QJsonObject before = probe::cells(path);
        QJsonObject grid;
        {
            const auto book = Workbook::open(path);
            struct Write { int row, column; QString text; };
            // Collects the writes during the scan and applies them after it, so the sheet does not
            // change underneath forEachCell.
            std::vector<Write> writes;
            int i = 0;
            book->forEachCell(0, book->usedRange(0), [&](int row, int column, const QString &text) {
                // Lets through the cells numbered 0, 10, 20 and so on. With 20000 cells that makes
                // 2000 edits.
                if (i++ % 10)
                    return;
                // One letter is enough as long as the grid stays within columns A to Z.
                const QString a1 = QString(QChar('A' + column - 1)) + QString::number(row);
                bool number = false;
                const double v = text.toDouble(&number);
                // The counter has already moved on, so it is 1, 11, 21, 31 here. The remainder is
                // 1 for 1, 21, 41 and 11 for the others: every second chosen cell is emptied, 1000
                // in all.
                if (i % 20 == 1) {
                    writes.push_back({row, column, QString()}); // some emptied
                    grid[a1] = QJsonValue();
                } else if (number) {
                    // The 'g' format drops trailing zeros, so 12.25 becomes "36.75". The text must
                    // have the form in which the number is shown, or it would be stored as a
                    // string, as "1.50" is in typedValues.
                    const QString next = QString::number(v * 3, 'g', 17);
                    writes.push_back({row, column, next});
                    grid[a1] = probe::cell("n", next); // quarters: 17 digits print exactly

                } else {
                    writes.push_back({row, column, text + QStringLiteral(" and more")});
                    grid[a1] = probe::cell("s", text + QStringLiteral(" and more"));
                }
            });
            // Guards the test itself: a scan that skipped cells would leave fewer edits and could
            // still pass the comparison below.
            QCOMPARE(i, 20000);
            for (const Write &w : writes)
                book->setCellText(0, w.row, w.column, w.text);
            book->save();
        }
        probe::compareCells(before, probe::cells(path), QJsonObject{{QStringLiteral("Grid"), grid}});
        QCOMPARE(probe::layoutProblems(path), QStringList());
    }

    // The cells written here take their format from the row or column they land in: row 5 is
    // formatted as a date, column C as Text. The expected value for D5 follows from openpyxl's day
    // zero, 1899-12-30, less seven days.
    void newCellsTakeRowAndColumnFormats_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("seen");
        QTest::newRow("Text column keeps digits text") << "C3" << "5" << "s" << "5";
        QTest::newRow("date row takes a date") << "B5" << "2024-03-01" << "d" << "2024-03-01T00:00:00";
        // A plain number in a date-formatted place would read back as a date: it stays text.
        QTest::newRow("row format wins over column") << "C5" << "7" << "s" << "7";
        // -7 is no date (Excel shows ####), so it reads back as "-7" and is stored as the number;
        // openpyxl still turns it into a datetime by the cell's format.
        QTest::newRow("negative number in a date row") << "D5" << "-7" << "d" << "1899-12-23T00:00:00";
        QTest::newRow("unformatted place") << "D3" << "5" << "n" << "5";
    }
    // Works like typedValues, but on the sheet "Lines", where the format that decides the stored
    // type does not come from the cell itself.
    void newCellsTakeRowAndColumnFormats()
    {
        QFETCH(QString, cell);
        QFETCH(QString, text);
        QFETCH(QString, kind);
        QFETCH(QString, seen);
        QTemporaryDir dir;
        const QString path = probe::copyFixture(dir, QStringLiteral("formatted_lines.xlsx"));
        const QJsonObject before = probe::cells(path);
        const Ref r = ref(cell);
        {
            const auto book = Workbook::open(path);
            book->setCellText(0, r.row, r.column, text);
            QCOMPARE(book->cellText(0, r.row, r.column), text);
            book->save();
        }
        probe::compareCells(before, probe::cells(path),
                            QJsonObject{{QStringLiteral("Lines"), QJsonObject{{cell, probe::cell(kind.toLatin1().constData(), seen)}}}});
    }

    // The same nine texts go into both sheets, so one list covers insertion between existing cells
    // and the building of rows from nothing.
    void manyCellsInOrder()
    {
        // Cells written in scrambled order into an empty sheet and around existing ones come
        // out sorted, with a dimension that covers them.
        QTemporaryDir dir;
        const QString path = probe::copyFixture(dir, QStringLiteral("offset.xlsx"));
        const QJsonObject before = probe::cells(path);
        QJsonObject offset, empty;
        {
            const auto book = Workbook::open(path);
            // The largest row, 9, and the largest column, 7, belong to different cells, {9, 2} and
            // {4, 7}, and neither is the last written. The used range therefore has to be kept as
            // a maximum of each side on its own.
            const QList<Ref> cells{{9, 2}, {1, 1}, {4, 7}, {3, 1}, {3, 4}, {6, 4}, {6, 6}, {2, 3}, {7, 3}};
            for (const Ref &c : cells) {
                const QString text = QStringLiteral("r%1c%2").arg(c.row).arg(c.column);
                book->setCellText(0, c.row, c.column, text);
                book->setCellText(1, c.row, c.column, text);
                const QString a1 = QString(QChar('A' + c.column - 1)) + QString::number(c.row);
                offset[a1] = probe::cell("s", text);
                empty[a1] = probe::cell("s", text);
            }
            // Asked before the save: the range must already take in the pending cells.
            QCOMPARE(book->usedRange(1).bottom, 9);
            QCOMPARE(book->usedRange(0).right, 7);
            book->save();
        }
        probe::compareCells(before, probe::cells(path),
                            QJsonObject{{QStringLiteral("Offset"), offset}, {QStringLiteral("Empty"), empty}});
        QCOMPARE(probe::layoutProblems(path), QStringList());
    }

    // Covers rows 1 to 12 and columns A to I, less the skipped cells: 108 - 12 - 4 = 92 edits in a
    // single save.
    void mixedEditsAcrossASheet()
    {
        // Growing, shrinking and removed cells side by side: the sheet is edited in place, with
        // stretches moving both ways.
        QTemporaryDir dir;
        const QString path = probe::copyFixture(dir, QStringLiteral("values.xlsx"));
        const QJsonObject before = probe::cells(path);
        QJsonObject main;
        {
            const auto book = Workbook::open(path);
            int i = 0;
            for (int row = 1; row <= 12; ++row) {
                for (int column = 1; column <= 9; ++column) {
                    if (column == 2 || (column >= 7 && column <= 8 && row <= 2))
                        continue; // dates and the merged range have their own tests
                    const QString a1 = QString(QChar('A' + column - 1)) + QString::number(row);
                    // The three operations take turns over the cells not skipped. In row 1, A1 is
                    // emptied, C1 gets the long text, D1 gets "t", and E1 starts again with
                    // emptying. Neighbours therefore differ in how their size changes.
                    const int op = i++ % 3;
                    const QString text = op == 0 ? QString() : op == 1 ? QStringLiteral("a much longer text than before, %1").arg(a1) : QStringLiteral("t");
                    book->setCellText(1, row, column, text);
                    main[a1] = text.isEmpty() ? QJsonValue() : QJsonValue(probe::cell("s", text));
                }
            }
            // Scans see the edits before saving, in order, without the emptied cells.
            QStringList scanned, expected;
            // Reads the pending edits in two ways, by a scan and by asking for each cell of the
            // used range in row order. Equal lists show that both see the same texts and that the
            // scan goes row by row, left to right.
            book->forEachCell(1, book->usedRange(1), [&](int row, int column, const QString &text) {
                scanned << QStringLiteral("%1,%2=%3").arg(row).arg(column).arg(text);
            });
            const CellRange used = book->usedRange(1);
            for (int row = used.top; row <= used.bottom; ++row)
                for (int column = used.left; column <= used.right; ++column)
                    if (!book->cellText(1, row, column).isEmpty())
                        expected << QStringLiteral("%1,%2=%3").arg(row).arg(column).arg(book->cellText(1, row, column));
            QCOMPARE(scanned, expected);
            QCOMPARE(used.bottom, 12); // grown by the writes, never shrunk by the removals
            QCOMPARE(used.right, 9);
            book->save();
        }
        probe::compareCells(before, probe::cells(path), QJsonObject{{QStringLiteral("Main"), main}});
        QCOMPARE(probe::layoutProblems(path), QStringList());
    }

    // The expected markup is checked as text because the prefix and the Strict names are the point
    // here, and a reader that resolves namespaces would hide them.
    void strictPackageGainsStringTable()
    {
        // No shared string table and prefixed elements: the table is created with its
        // relationship (Strict type) and content type, and new cells use the sheet's prefix.
        QTemporaryDir dir;
        const QString path = probe::copyFixture(dir, QStringLiteral("strict_prefixed.xlsx"));
        {
            const auto book = Workbook::open(path);
            // B1 goes into a row near the top and A2 into a row that has to be made ahead of the
            // existing row 3. Their order also fixes the string indexes: "two" becomes 0 and "new
            // row" becomes 1.
            book->setCellText(0, 1, 2, QStringLiteral("two"));
            book->setCellText(0, 2, 1, QStringLiteral("new row"));
            book->save();
        }
        QVERIFY(probe::part(path, QStringLiteral("[Content_Types].xml")).contains(QLatin1String("/xl/sharedStrings.xml")));
        QVERIFY(probe::part(path, QStringLiteral("xl/_rels/workbook.xml.rels"))
                    .contains(QLatin1String("http://purl.oclc.org/ooxml/officeDocument/relationships/sharedStrings")));
        const QString sst = probe::part(path, QStringLiteral("xl/sharedStrings.xml"));
        QVERIFY(sst.contains(QLatin1String("purl.oclc.org/ooxml/spreadsheetml/main")));
        QVERIFY(sst.contains(QLatin1String("<t>two</t>")) && sst.contains(QLatin1String("<t>new row</t>")));
        const QString sheet = probe::part(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        // The value 1 is the index of "new row" in the new table, not a number. The row, cell and
        // value elements all need the prefix x, or they would fall outside the sheet's namespace.
        QVERIFY(sheet.contains(QLatin1String("<x:row r=\"2\"><x:c r=\"A2\" t=\"s\"><x:v>1</x:v></x:c></x:row>")));
        QCOMPARE(probe::layoutProblems(path), QStringList());
        const auto reopened = Workbook::open(path);
        QCOMPARE(reopened->cellText(0, 1, 2), QStringLiteral("two"));
        QCOMPARE(reopened->cellText(0, 2, 1), QStringLiteral("new row"));
        // A cell not written, to show that the one after the inserted row still reads correctly.
        QCOMPARE(reopened->cellText(0, 3, 2), QStringLiteral("3.5"));
    }

    // Two cells get the same new text in one save, so the second must find the entry that the
    // first has just added.
    void inlineStringsAndCounts()
    {
        QTemporaryDir dir;
        const QString path = probe::copyFixture(dir, QStringLiteral("values.xlsx"));
        const QString sstBefore = probe::part(path, QStringLiteral("xl/sharedStrings.xml"));
        {
            const auto book = Workbook::open(path);
            book->setCellText(1, 1, 1, QStringLiteral("same new"));  // replaces a string
            book->setCellText(1, 2, 1, QStringLiteral("same new"));  // replaces a number
            book->save();
        }
        // Appended once, old entries untouched, count and uniqueCount right.
        const QString sst = probe::part(path, QStringLiteral("xl/sharedStrings.xml"));
        QCOMPARE(sst.count(QLatin1String("same new")), 1);
        // The space at the start of each name makes the match begin at an attribute. If the
        // attribute is missing, the capture is empty and the result is 0.
        const auto number = [](const QString &xml, const char *attr) {
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("%1=\"(\\d+)\"").arg(QLatin1String(attr))).match(xml);
            return m.captured(1).toInt();
        };
        // One entry is added for two writes. The entry A1 used before is not removed, so the total
        // does not go down for it.
        QCOMPARE(number(sst, " uniqueCount"), number(sstBefore, " uniqueCount") + 1);
        // This attribute counts the cells that use strings. A1 was one already and adds nothing;
        // A2 was a number and adds one.
        QCOMPARE(number(sst, " count"), number(sstBefore, " count") + 1);
        // The declared number must match the entries really there, which are counted by their
        // opening tags.
        QCOMPARE(sst.count(QLatin1String("<si>")), number(sst, " uniqueCount"));
    }

    void onlyPlainEntriesAreReused()
    {
        // An entry with a phonetic reading or runs carries more than its text: a write of the
        // same text gets a plain entry of its own. A plain entry (even in CDATA) is reused.
        QTemporaryDir dir;
        const QString path = probe::copyFixture(dir, QStringLiteral("phonetic.xlsx"));
        {
            const auto book = Workbook::open(path);
            book->setCellText(0, 1, 2, QString::fromUtf8("漢字"));
            book->setCellText(0, 2, 2, QStringLiteral("bold and & plain"));
            book->setCellText(0, 3, 2, QStringLiteral("<cdata>"));
            book->save();
        }
        const QString sheet = probe::part(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        // The table starts with entries 0 to 4, so the two texts that need plain entries of their
        // own become 5 and 6, while B3 points to the existing entry 2.
        QVERIFY(sheet.contains(QLatin1String("<c r=\"B1\" t=\"s\"><v>5</v></c>")));
        QVERIFY(sheet.contains(QLatin1String("<c r=\"B2\" t=\"s\"><v>6</v></c>")));
        QVERIFY(sheet.contains(QLatin1String("<c r=\"B3\" t=\"s\"><v>2</v></c>")));
        const QString sst = probe::part(path, QStringLiteral("xl/sharedStrings.xml"));
        // Seven different entries are the five from before and the two added.
        QVERIFY(sst.contains(QLatin1String("count=\"8\" uniqueCount=\"7\"")));
        // New entries stand at the end in the order of the writes. Placed anywhere else they would
        // shift the indexes that existing cells hold.
        QVERIFY(sst.endsWith(QString::fromUtf8("<si><t>漢字</t></si><si><t>bold and &amp; plain</t></si></sst>")));
    }

    // Setting what a cell already shows is not an edit, so the save has nothing to do and must
    // leave the file alone.
    void unchangedWorkbookIsNotWritten()
    {
        QTemporaryDir dir;
        const QString path = probe::copyFixture(dir, QStringLiteral("values.xlsx"));
        const QByteArray hash = probe::fileHash(path);
        const QDateTime modified = QFileInfo(path).lastModified();
        const auto book = Workbook::open(path);
        book->setCellText(1, 1, 1, QStringLiteral("plain"));  // same text
        book->setCellText(1, 2, 1, QStringLiteral("5"));      // same number
        book->setCellText(1, 30, 30, QString());             // nothing into nothing
        QVERIFY(!book->isModified());
        book->save();
        // The hash shows that the bytes are the same, the time below that they were not written
        // again with the same content.
        QCOMPARE(probe::fileHash(path), hash);
        QCOMPARE(QFileInfo(path).lastModified(), modified);
    }

    // Follows one workbook through a change of file. The original's hash is taken once at the
    // start and compared after each save that must not reach it.
    void saveAsLeavesOriginal()
    {
        QTemporaryDir dir;
        const QString path = probe::copyFixture(dir, QStringLiteral("values.xlsx"));
        const QByteArray hash = probe::fileHash(path);
        const QString copy = dir.filePath(QStringLiteral("copy.xlsx"));
        const auto book = Workbook::open(path);
        book->setCellText(1, 1, 1, QStringLiteral("changed"));
        book->saveAs(copy);
        QCOMPARE(probe::fileHash(path), hash);
        // A cell comes back from the probe as an array with its value in second place.
        QCOMPARE(probe::cells(copy)[QStringLiteral("Main")].toObject()[QStringLiteral("A1")].toArray()[1].toString(),
                 QStringLiteral("changed"));
        // The workbook now belongs to the copy: nothing is pending, and later saves go there.
        QCOMPARE(book->path(), copy);
        QVERIFY(!book->isModified());
        // Nothing is pending at this point; the save with an edit to write follows below.
        book->save();
        QCOMPARE(probe::fileHash(path), hash);
        book->setCellText(1, 1, 2, QStringLiteral("later"));
        book->save();
        QCOMPARE(probe::fileHash(path), hash);
        // Both edits must be in the copy: the one made before it existed and the one made after
        // the workbook moved to it.
        const QJsonObject main = probe::cells(copy)[QStringLiteral("Main")].toObject();
        QCOMPARE(main[QStringLiteral("A1")].toArray()[1].toString(), QStringLiteral("changed"));
        QCOMPARE(main[QStringLiteral("B1")].toArray()[1].toString(), QStringLiteral("later"));
        // Save As onto its own file is a save.
        book->setCellText(1, 1, 3, QStringLiteral("own"));
        book->saveAs(copy);
        // A second workbook reads the file, so the pending state of the first cannot stand in for
        // what was saved.
        QCOMPARE(Workbook::open(copy)->cellText(1, 1, 3), QStringLiteral("own"));
    }

    void keepsPermissions()
    {
        QTemporaryDir dir;
        const QString path = probe::copyFixture(dir, QStringLiteral("values.xlsx"));
        // Read and write for the owner and read for the group, a set that a newly created file
        // would not usually have by default, so a save that puts a new file in place has to carry
        // it over.
        const auto perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QFile::setPermissions(path, perms);
        // Qt also reports the current user's own rights as ReadUser and WriteUser, which depend on
        // who runs the test. They are masked out on both sides so that only the owner, group and
        // other bits count.
        if ((QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser)) != (perms & ~(QFile::ReadUser | QFile::WriteUser)))
            QSKIP("this file system has no group permissions to keep (Windows: only the read-only attribute)");
        const auto book = Workbook::open(path);
        book->setCellText(1, 1, 1, QStringLiteral("changed"));
        book->save();
        QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser), perms & ~(QFile::ReadUser | QFile::WriteUser));
    }

    // The immutable flag on the file forbids replacing it but still lets other files appear in the
    // folder. On the folder it forbids creating or renaming anything inside, so the save fails at
    // an earlier step.
    void failedSaveLeavesEverything_data()
    {
        QTest::addColumn<bool>("lockFolder");
        QTest::newRow("file cannot be replaced") << false;
        QTest::newRow("folder is not writable") << true;
    }
    void failedSaveLeavesEverything()
    {
        QFETCH(bool, lockFolder);
        QTemporaryDir dir;
        const QString path = probe::copyFixture(dir, QStringLiteral("values.xlsx"));
        const QByteArray hash = probe::fileHash(path);
        const QString locked = lockFolder ? dir.path() : path;
        // The flag is used because it also stops root, whom ordinary permissions would not.
        if (!chattr(QStringLiteral("+i"), locked))
            QSKIP("chattr +i is not available here (needs root on a file system with attributes)");
        const auto book = Workbook::open(path);
        book->setCellText(1, 1, 1, QStringLiteral("changed"));
        // Stays empty if save() does not throw, and the check of the message then fails.
        QString message;
        try {
            book->save();
        } catch (const Error &e) {
            message = e.message();
        }
        // The flag is cleared before the first check, because a failing check leaves the function
        // at once and the temporary folder could not be removed while the flag is set.
        chattr(QStringLiteral("-i"), locked);
        QVERIFY2(message.contains(path) && message.contains(QLatin1String("cannot be saved")), qPrintable(message));
        QCOMPARE(probe::fileHash(path), hash);
        // Hidden files are listed too, so a half-written file left beside the workbook would be
        // found.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("values.xlsx")});
        QVERIFY(book->isModified()); // the edit is still there to retry
        // With the flag gone the same object must be able to save, so the failed attempt may not
        // have spoiled its state.
        book->save();
        QCOMPARE(Workbook::open(path)->cellText(1, 1, 1), QStringLiteral("changed"));
    }

    // Lets a second application load the saved file and write the sheet out as CSV, where the
    // edits can be checked as plain text.
    void libreOfficeReadsTheResult()
    {
        const QString soffice = HostProcess::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        QTemporaryDir dir;
        const QString path = probe::copyFixture(dir, QStringLiteral("values.xlsx"));
        {
            const auto book = Workbook::open(path);
            book->setCellText(1, 1, 1, QStringLiteral("42"));
            book->setCellText(1, 1, 4, QString::fromUtf8("  中文 😀"));
            book->setCellText(1, 12, 10, QStringLiteral("far"));
            book->setCellFormula(1, 13, 1, QStringLiteral("=A1*2"));
            book->save();
        }
        // The separate profile folder keeps the conversion apart from the user's settings and from
        // an instance already running.
        HostProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("lo-profile")),
                          QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                          QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,2"),
                          QStringLiteral("--outdir"), dir.path(), path});
        // Allows three minutes, since a first start also has to build the new profile.
        QVERIFY(p.waitForFinished(180000));
        QFile csv(dir.filePath(QStringLiteral("values-Main.csv")));
        // A failed conversion shows up here as a missing file, so the program's error output
        // serves as the message.
        QVERIFY2(csv.open(QIODevice::ReadOnly), qPrintable(QString::fromUtf8(p.readAllStandardError())));
        const QString text = QString::fromUtf8(csv.readAll());
        // A1 is the edit; the date in B1 and the boolean in C1 were not touched and must still be
        // read with their types.
        QVERIFY2(text.startsWith(QLatin1String("42,2024-02-29,TRUE,")), qPrintable(text));
        QVERIFY(text.contains(QString::fromUtf8(",  中文 😀,")));
        // Nine commas put the text in the tenth column, J, with the rest of row 12 empty.
        QVERIFY(text.contains(QLatin1String("\n,,,,,,,,,far\n")));
        QVERIFY(text.contains(QLatin1String("\n84,"))); // the formula, recalculated on load
    }
};

// The tests need no window, so they run without a display.
QTEST_GUILESS_MAIN(WriteTest)
#include "tst_wb_write.moc"
