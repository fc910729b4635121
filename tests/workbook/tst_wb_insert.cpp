// Inserting rows, columns and cells in .xlsx workbooks. Fixtures from openpyxl and xlsxwriter
// (make_insert_fixtures.py); results judged by LibreOffice doing the same insertion itself, and
// read back by openpyxl.
#include "cell_move.h"
#include "probe.h"
#include "sheet_ops.h"
#include "workbook.h"
#include "ooxml/moves/formula_move.h"
#include "ooxml/moves/sheet_markup_move.h"
#include "../tools/hostprocess.h"

#include <QTemporaryDir>
#include <QtTest>

using wb::CellMove;
using wb::Workbook;

namespace {

// What openpyxl reads of the workbook's ranges (insert_probe.py).
QJsonObject ranges(const QString &path)
{
    // A probe that does not finish in time or exits with an error gives an empty object. The
    // comparisons in carriesRanges then meet null values and fail there, while the warning carries
    // the probe's own error text.
    HostProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(WB_INSERT_PROBE), path});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning("insert probe failed: %s", p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Compact JSON, for comparisons that show what differs.
QString text(const QJsonValue &v)
{
    // QJsonDocument takes an array or an object at its top, so the value goes into a one-element
    // array and the string A2 prints as ["A2"]. A missing value prints as [null], so an absent key
    // shows up in a failed comparison.
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
}

// A sheet name that is not there gives an empty object, and lookups in that give null in turn.
QJsonObject sheetOf(const QJsonObject &ranges, const char *sheet)
{
    return ranges[QStringLiteral("sheets")].toObject()[QLatin1String(sheet)].toObject();
}

// Turns an address or a range into 1-based numbers: E6:F6 gives top 6, left 5, bottom 6, right 6.
// The text must be plain, without $ signs or a sheet name, because the letters are expected at the
// very start of each end.
wb::CellRange rangeOf(const QString &a1)
{
    const auto cell = [](const QString &ref, int &row, int &column) {
        int i = 0;
        column = 0;
        // Letters are base-26 digits running from 1 to 26: AA is 1 * 26 + 1 = 27, and XFD is (24 *
        // 26 + 6) * 26 + 4 = 16384. What follows the letters is the row.
        while (i < ref.size() && ref.at(i).isLetter())
            column = column * 26 + (ref.at(i++).toUpper().unicode() - 'A' + 1);
        row = ref.mid(i).toInt();
    };
    // Without a colon there is one piece, which is both first and last, so G12 becomes a range of
    // a single cell.
    const QStringList ends = a1.split(QLatin1Char(':'));
    wb::CellRange r;
    cell(ends.first(), r.top, r.left);
    cell(ends.last(), r.bottom, r.right);
    return r;
}

// An insertion as the LibreOffice oracle names it, done by our engine.
void applyOperation(Workbook &book, const QJsonArray &op)
{
    // The array holds the name, the sheet and two arguments: position and count for rows and
    // columns, range and direction for cells. Sheets count from 1 here and from 0 in Workbook,
    // hence the subtraction. The last branch takes whatever is not insertRows or insertColumns, so
    // names must be spelt exactly.
    const QString name = op[0].toString();
    const int sheet = op[1].toInt() - 1;
    if (name == QLatin1String("insertRows"))
        book.insertRows(sheet, op[2].toInt(), op[3].toInt());
    else if (name == QLatin1String("insertColumns"))
        book.insertColumns(sheet, op[2].toInt(), op[3].toInt());
    else
        book.insertCells(sheet, rangeOf(op[2].toString()), op[3].toString() == QLatin1String("down") ? wb::InsertShift::Down
                                                                                                  : wb::InsertShift::Right);
}

// Builds the array that applyOperation reads. The same array is kept in m_applied for LibreOffice,
// so both engines work from one description.
QJsonArray op(const char *name, int sheet, const QJsonValue &a, const QJsonValue &b)
{
    return QJsonArray{QLatin1String(name), sheet, a, b};
}

} // namespace

// Lets QVariant carry a CellMove, which addColumn and QFETCH rely on; it must stand at global
// scope, ahead of their use.
Q_DECLARE_METATYPE(CellMove)

class InsertTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Goes into each copy's file name, since the same fixture is copied many times into one
    // directory. The applied and the refused copies share the counter.
    int m_copies = 0;
    QVector<sheetops::Applied> m_applied; // judged together by one LibreOffice run at the end

    // A copy of the fixture with the operation applied and saved.
    QString applied(const QString &fixture, const QJsonArray &operation)
    {
        const QString path = probe::copyFixture(m_dir, fixture, QStringLiteral("%1_%2").arg(++m_copies).arg(fixture));
        {
            // The inner block destroys the workbook before the saved file is recorded and handed
            // to other programs.
            const auto book = Workbook::open(path);
            applyOperation(*book, operation);
            book->save();
        }
        // The untouched fixture is kept beside our result, so that LibreOffice can start from the
        // same input. This comes after the save: an insertion that throws leaves no entry here.
        m_applied << sheetops::Applied{path, probe::fixturePath(fixture), QJsonArray{operation}};
        return path;
    }

private slots:
    // The first argument is the 1-based position and the second the count: rows3 puts two rows in
    // at row 3, so A3 becomes A5 and A2 stays. The band move inserts A4:A5 downwards, shifting
    // column A by two rows from row 4 on and leaving column B alone.
    void movesReferences_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<CellMove>("move");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("expected");
        const CellMove rows3 = CellMove::rows(3, 2), cols2 = CellMove::columns(2, 1);
        const CellMove down = CellMove::cells(wb::CellRange{4, 1, 5, 1}, wb::InsertShift::Down);
        QTest::newRow("relative, absolute, mixed") << "A3+$A$3+A$3+$A3+A2" << rows3 << "Data" << "A5+$A$5+A$5+$A5+A2";
        // The two ends of a range move on their own: row 1 lies above the insertion and stays, row
        // 10 becomes 12, so the range grows.
        QTest::newRow("range across") << "SUM(A1:B10)" << rows3 << "Data" << "SUM(A1:B12)";
        QTest::newRow("range ending before") << "SUM(A1:A2)" << rows3 << "Data" << "SUM(A1:A2)";
        // The ends keep the order in which they were written, even when the larger one comes
        // first.
        QTest::newRow("reversed range") << "SUM(A10:A1)" << rows3 << "Data" << "SUM(A12:A1)";
        QTest::newRow("entire rows") << "SUM(2:3)+SUM($4:$9)" << rows3 << "Data" << "SUM(2:5)+SUM($6:$11)";
        QTest::newRow("entire columns stay") << "SUM(A:B)" << rows3 << "Data" << "SUM(A:B)";
        QTest::newRow("entire columns move right") << "SUM(A:B)+SUM(C:C)" << cols2 << "Data" << "SUM(A:C)+SUM(D:D)";
        // A range end on the last row stays there instead of turning the whole reference into an
        // error, while its start still moves.
        QTest::newRow("last row kept") << "SUM(A5:A1048576)" << rows3 << "Data" << "SUM(A7:A1048576)";
        // 1048575 + 2 would be 1048577, one past the last row, so the end is held at 1048576.
        QTest::newRow("end past the edge stops there") << "SUM(A5:A1048575)" << rows3 << "Data" << "SUM(A7:A1048576)";
        // Single cells are not held at the edge as range ends are: both addresses would pass row
        // 1048576 and become #REF!, and the rest of the formula is kept.
        QTest::newRow("pushed off") << "A1048576+A1048575+1" << rows3 << "Data" << "#REF!+#REF!+1";
        // The qualifier decides, not the sheet the formula stands on; quotes and letter case make
        // no difference to the match.
        QTest::newRow("other sheet qualified") << "Data!A3+'Data'!A3+data!A3+Other!A3" << rows3 << "Other"
                                               << "Data!A5+'Data'!A5+data!A5+Other!A3";
        // Without a qualifier the reference means the formula's own sheet, here Other, where
        // nothing is inserted.
        QTest::newRow("unqualified on another sheet") << "A3" << rows3 << "Other" << "A3";
        QTest::newRow("quoted name with quote") << "'It''s'!A3" << rows3 << "Other" << "'It''s'!A3";
        QTest::newRow("3-D span stays") << "SUM(Data:Other!A3)" << rows3 << "Third" << "SUM(Data:Other!A3)";
        QTest::newRow("other workbook") << "[1]Data!A3" << rows3 << "Data" << "[1]Data!A3";
        // LOG10 has the shape of a cell address but is a function call, and the quoted A3 is text;
        // both must come through unchanged.
        QTest::newRow("literal, name, function") << "IF(A3>1,\"A3\",LOG10(A3))&Rate1" << rows3 << "Data"
                                                 << "IF(A5>1,\"A3\",LOG10(A5))&Rate1";
        QTest::newRow("structured reference") << "SUM(Prices[A3])+A3" << rows3 << "Data" << "SUM(Prices[A3])+A5";
        QTest::newRow("band: inside") << "A4+SUM(A1:A9)+B4" << down << "Data" << "A6+SUM(A1:A11)+B4";
        // Only column A of A4:B9 is pushed down, so no single rectangle could describe the result
        // and the reference is left as it is.
        QTest::newRow("band: partly inside stays") << "SUM(A4:B9)" << down << "Data" << "SUM(A4:B9)";
        // A defined name has no home sheet, so the home is empty and only qualified references can
        // move.
        QTest::newRow("defined name's") << "Data!$A$1:$A$10" << rows3 << "" << "Data!$A$1:$A$12";
        // The space is the intersection operator: each side is moved by itself and the space
        // survives.
        QTest::newRow("intersection") << "SUM(A1:A3 A3:A4)" << rows3 << "Data" << "SUM(A1:A5 A5:A6)";
    }
    void movesReferences()
    {
        QFETCH(QString, formula);
        QFETCH(CellMove, move);
        QFETCH(QString, home);
        QFETCH(QString, expected);
        // Cells are inserted on Data in every row of the table; home is the sheet on which the
        // formula stands.
        QCOMPARE(QString::fromStdString(wb::ooxml::moveReferences(formula.toStdString(), move, "Data", home.toStdString())), expected);
    }

    // The x14 extensions hold formulas one element deeper, and ranges as element text.
    void movesExtensionFormulas()
    {
        const std::string tail = "<extLst><ext><x14:dataValidations><x14:dataValidation><x14:formula1><xm:f>Data!$A$3:$A$9</xm:f>"
                                 "</x14:formula1><xm:sqref>B3:B4 C1</xm:sqref></x14:dataValidation></x14:dataValidations></ext></extLst>";
        const CellMove move = CellMove::rows(3, 2);
        // Seen from the sheet Other, only the formula points into Data and moves. The sqref names
        // cells of Other itself, so it has to stay.
        QCOMPARE(QString::fromStdString(wb::ooxml::movedMarkupFormulas(tail, move, "Data", "Other")),
                 QString::fromStdString("<extLst><ext><x14:dataValidations><x14:dataValidation><x14:formula1><xm:f>Data!$A$5:$A$11</xm:f>"
                                        "</x14:formula1><xm:sqref>B3:B4 C1</xm:sqref></x14:dataValidation></x14:dataValidations></ext></extLst>"));
        // The same markup as part of Data itself: now the sqref moves too, B3:B4 to B5:B6, while
        // C1 lies above row 3 and stays.
        QCOMPARE(QString::fromStdString(wb::ooxml::movedSheetMarkup(tail, move, "Data", QStringLiteral("x.xlsx"))),
                 QString::fromStdString("<extLst><ext><x14:dataValidations><x14:dataValidation><x14:formula1><xm:f>Data!$A$5:$A$11</xm:f>"
                                        "</x14:formula1><xm:sqref>B5:B6 C1</xm:sqref></x14:dataValidation></x14:dataValidations></ext></extLst>"));
    }

    void matchesLibreOffice_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QJsonArray>("operation");
        // Both fixtures go through the same six operations, so each name is prefixed with the
        // fixture to keep the rows apart.
        for (const char *fixture : {"insert.xlsx", "insert_shared.xlsx"}) {
            const auto row = [&](const char *name, const QJsonArray &o) {
                QTest::addRow("%s %s", fixture, name) << QString::fromLatin1(fixture) << o;
            };
            row("rows inside", op("insertRows", 1, 3, 2));
            row("row at the top", op("insertRows", 1, 1, 1));
            row("column", op("insertColumns", 1, 2, 1));
            row("cells down", op("insertCells", 1, "A4:A5", "down"));
            row("cells right", op("insertCells", 1, "B8:C8", "right"));
            row("rows on another sheet", op("insertRows", 2, 1, 3));
        }
        // A sheet with a chart, a comment, a table, a merged range and names (xlsxwriter).
        QTest::addRow("everything: rows") << "sheet_ops.xlsx" << op("insertRows", 2, 3, 1);
        QTest::addRow("everything: columns") << "sheet_ops.xlsx" << op("insertColumns", 2, 1, 1);
        QTest::addRow("table: rows inside") << "insert_table.xlsx" << op("insertRows", 1, 4, 1);
        QTest::addRow("table: column before") << "insert_table.xlsx" << op("insertColumns", 1, 1, 2);
    }
    // Only the layout of the saved file is checked here. The comparison of cell values waits for
    // libreOfficeComputesTheSame, for which applied has put the file on the list.
    void matchesLibreOffice()
    {
        QFETCH(QString, fixture);
        QFETCH(QJsonArray, operation);
        const QString path = applied(fixture, operation);
        QCOMPARE(probe::layoutProblems(path).join(QLatin1Char(';')), QString());
    }

    // Charts read the sheet through their series' formulas; comments follow their cells.
    void carriesChartsAndComments()
    {
        // A row at 3 falls inside the series' cells: the start in row 2 stays and the end moves on
        // to row 5. The comment on B2 lies above it and stays, whereas a row at 1 takes it to B3.
        const QString path = applied(QStringLiteral("sheet_ops.xlsx"), op("insertRows", 2, 3, 1));
        QVERIFY(probe::part(path, QStringLiteral("xl/charts/chart1.xml")).contains(QLatin1String("<c:f>Data!$B$2:$B$5</c:f>")));
        QVERIFY(probe::part(path, QStringLiteral("xl/comments1.xml")).contains(QLatin1String("ref=\"B2\"")));
        const QString moved = applied(QStringLiteral("sheet_ops.xlsx"), op("insertRows", 2, 1, 1));
        QVERIFY(probe::part(moved, QStringLiteral("xl/comments1.xml")).contains(QLatin1String("ref=\"B3\"")));
    }

    // Each block starts from a fresh copy of its fixture, so the expected addresses always count
    // from the fixture and do not add up from one block to the next.
    void carriesRanges()
    {
        // Rows inside: merged range, formats, validations, names and print area follow.
        QJsonObject r = ranges(applied(QStringLiteral("insert.xlsx"), op("insertRows", 1, 3, 2)));
        QJsonObject data = sheetOf(r, "Data");
        // The merged range F5:F7 lies wholly below the insertion and moves by two without growing;
        // the ranges from row 1 to row 10 contain row 3 and grow to row 12.
        QCOMPARE(text(data[QStringLiteral("merged")]), text(QJsonValue(QJsonArray{"F7:F9"})));
        QCOMPARE(text(data[QStringLiteral("formats")]), text(QJsonValue(QJsonArray{QJsonArray{"A1:A12", QJsonArray{"A1>5"}}})));
        QCOMPARE(text(data[QStringLiteral("validations")]), text(QJsonValue(QJsonArray{QJsonArray{"B1:B12", "$A$1", "$A$12"}})));
        QCOMPARE(text(data[QStringLiteral("links")]), text(QJsonValue(QJsonArray{"A2"})));
        QCOMPARE(text(data[QStringLiteral("dimension")]), text(QJsonValue("A1:G13")));
        QCOMPARE(text(data[QStringLiteral("printArea")]), text(QJsonValue(QJsonArray{"$A$1:$G$14"})));
        QCOMPARE(text(r[QStringLiteral("names")]), text(QJsonValue(QJsonObject{{"Total", "SUM(Data!$A$1:$A$12)"}, {"Fifth", "Data!$A$7"}})));

        // A row under a formatted one takes its formats.
        r = ranges(applied(QStringLiteral("insert.xlsx"), op("insertRows", 1, 2, 1)));
        data = sheetOf(r, "Data");
        // A1 is bold, and the new row 2 takes that over from the row above. The link that stood in
        // A2 moves to A3.
        QCOMPARE(text(data[QStringLiteral("bold")]), text(QJsonValue(QJsonArray{"A1", "A2"})));
        QCOMPARE(text(data[QStringLiteral("links")]), text(QJsonValue(QJsonArray{"A3"})));

        // A column: everything moves right.
        r = ranges(applied(QStringLiteral("insert.xlsx"), op("insertColumns", 1, 1, 1)));
        data = sheetOf(r, "Data");
        QCOMPARE(text(data[QStringLiteral("merged")]), text(QJsonValue(QJsonArray{"G5:G7"})));
        // The rule's range and the formula inside it have to move together: A1>5 over A1:A10
        // becomes B1>5 over B1:B10.
        QCOMPARE(text(data[QStringLiteral("formats")]), text(QJsonValue(QJsonArray{QJsonArray{"B1:B10", QJsonArray{"B1>5"}}})));
        QCOMPARE(text(data[QStringLiteral("validations")]), text(QJsonValue(QJsonArray{QJsonArray{"C1:C10", "$B$1", "$B$10"}})));
        QCOMPARE(text(data[QStringLiteral("links")]), text(QJsonValue(QJsonArray{"B2"})));
        QCOMPARE(text(r[QStringLiteral("names")].toObject()[QStringLiteral("Total")]), text(QJsonValue("SUM(Data!$B$1:$B$10)")));

        // A table grows with rows inserted inside it and moves with columns before it.
        r = ranges(applied(QStringLiteral("insert_table.xlsx"), op("insertRows", 1, 4, 1)));
        // The table at B2:D5 gains a row at 4 and ends in row 6. Two columns before it shift it
        // whole, from B:D to D:F.
        QCOMPARE(text(sheetOf(r, "Prices")[QStringLiteral("tables")]), text(QJsonValue(QJsonObject{{"Prices", "B2:D6"}})));
        r = ranges(applied(QStringLiteral("insert_table.xlsx"), op("insertColumns", 1, 1, 2)));
        QCOMPARE(text(sheetOf(r, "Prices")[QStringLiteral("tables")]), text(QJsonValue(QJsonObject{{"Prices", "D2:F5"}})));
    }

    // The reason is a piece of text that the message must contain, usually the range or cell that
    // stands in the way.
    void refusesAndChangesNothing_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QJsonArray>("operation");
        QTest::addColumn<QString>("reason");
        QTest::addRow("rows through an array formula") << "insert.xlsx" << op("insertRows", 1, 12, 1) << "array formula in G11:G12";
        QTest::addRow("cells splitting an array formula") << "insert.xlsx" << op("insertCells", 1, "G12", "down") << "G11:G12";
        QTest::addRow("cells splitting a merged range") << "insert.xlsx" << op("insertCells", 1, "F6", "down") << "F5:F7";
        // Only row 6 would move right, tearing that row out of the merged F5:F7.
        QTest::addRow("cells beside a merged range") << "insert.xlsx" << op("insertCells", 1, "E6:F6", "right") << "F5:F7";
        QTest::addRow("a value pushed off the last row") << "insert_edge.xlsx" << op("insertRows", 1, 5, 1) << "B1048576";
        QTest::addRow("a value pushed off the last column") << "insert_edge.xlsx" << op("insertColumns", 1, 2, 1) << "XFD2";
        QTest::addRow("columns inside a table") << "insert_table.xlsx" << op("insertColumns", 1, 3, 1) << "table in B2:D5";
        QTest::addRow("cells splitting a table") << "insert_table.xlsx" << op("insertCells", 1, "C3", "down") << "table in B2:D5";
        // The insertion is at row 1000, but everything below it in column B moves, down to the
        // value in the last row.
        QTest::addRow("cells pushing a value off") << "insert_edge.xlsx" << op("insertCells", 1, "B1000:C1000", "down") << "B1048576";
    }
    void refusesAndChangesNothing()
    {
        QFETCH(QString, fixture);
        QFETCH(QJsonArray, operation);
        QFETCH(QString, reason);
        const QString path = probe::copyFixture(m_dir, fixture, QStringLiteral("refused_%1_%2").arg(++m_copies).arg(fixture));
        // Taken before the workbook is opened, as the yardstick for the file after the refused
        // insertion and the save.
        const QByteArray hash = probe::fileHash(path);
        {
            const auto book = Workbook::open(path);
            try {
                applyOperation(*book, operation);
                QFAIL("the insertion was not refused");
            } catch (const wb::WriteRefused &e) {
                // The message must name both the obstacle and the file, so that a user can find
                // the place.
                QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
                QVERIFY2(e.message().contains(QFileInfo(path).fileName()), qPrintable(e.message()));
            }
            // A refusal has to come before anything is changed in memory. The save that follows
            // must then leave the file identical byte for byte, which the hash confirms.
            QVERIFY(!book->isModified());
            book->save();
        }
        QCOMPARE(probe::fileHash(path), hash);
    }

    // Has to remain the last slot: Qt Test runs slots in the order of declaration, and the earlier
    // ones fill m_applied. Run by itself, it stops at the first check because the list is empty.
    void libreOfficeComputesTheSame()
    {
        QVERIFY(!m_applied.isEmpty());
        const QStringList differences = sheetops::differencesFromLibreOffice(m_applied);
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1String("; "))));
    }
};

QTEST_GUILESS_MAIN(InsertTest)
#include "tst_wb_insert.moc"
