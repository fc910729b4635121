// Inserting rows, columns and cells in .xls workbooks. The fixture is LibreOffice's own BIFF8
// (make_xls_insert_fixtures.py); LibreOffice inserting the same cells into the same fixture is
// the judge of every formula and value, xlrd reads every result, and refusals leave the file
// as it was.
#include "sheet_ops.h"
#include "workbook.h"
#include "xls_probe.h"
#include "../tools/hostprocess.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using wb::Workbook;

namespace {

// An insertion as the tests name it: "rows" / "columns" (at, count) or "cells" (range, shift).
struct Insertion
{
    QString op;
    int sheet = 1; // from 1
    int at = 0, count = 0;
    wb::CellRange range;
    QString shift;

    void apply(Workbook &book) const
    {
        if (op == QLatin1String("rows"))
            book.insertRows(sheet - 1, at, count);
        else if (op == QLatin1String("columns"))
            book.insertColumns(sheet - 1, at, count);
        else
            book.insertCells(sheet - 1, range, shift == QLatin1String("down") ? wb::InsertShift::Down : wb::InsertShift::Right);
    }
    QJsonArray oracleOp() const
    {
        if (op == QLatin1String("rows"))
            return {QStringLiteral("insertRows"), sheet, at, count};
        if (op == QLatin1String("columns"))
            return {QStringLiteral("insertColumns"), sheet, at, count};
        return {QStringLiteral("insertCells"), sheet, wb::rangeText(range), shift};
    }
};

// LibreOffice's sheets are larger than .xls sheets: where its own insertion keeps a reference
// past row 65536 or column IV, the .xls result has #REF! (a cell pushed off) or a range ending
// on the last row or column, which computes the same.
bool pastXlsGrid(const QJsonArray &ours, const QJsonArray &theirs)
{
    static const QRegularExpression past(QStringLiteral("\\b(I[W-Z]|[J-Z][A-Z])\\$?\\d|[A-Z]\\$?(6553[7-9]|655[4-9]\\d|65[6-9]\\d\\d|6[6-9]\\d{3}|[7-9]\\d{4}|\\d{6,})\\b"));
    if (!past.match(theirs[0].toString()).hasMatch())
        return false;
    return ours[0].toString().contains(QLatin1String("#REF!")) || ours[1] == theirs[1];
}

QJsonObject insertProbe(const QStringList &args)
{
    HostProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(WB_XLS_INSERT_PROBE)} + args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        qWarning("insertion probe failed: %s", p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Cell formats, row heights and column widths as xlrd reads them.
QJsonObject formats(const QString &path, const QString &sheet)
{
    return insertProbe({QStringLiteral("formats"), path, sheet});
}

} // namespace

Q_DECLARE_METATYPE(Insertion)

class XlsInsertTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QVector<sheetops::Applied> m_applied; // judged together at the end: one LibreOffice run

    // What LibreOffice should read beside the cells of a result (the features probe): JSON
    // whose keys are compared, judged together in libreOfficeReadsTheFeatures.
    QVector<QPair<QString, QString>> m_features;
    void expectFeatures(const QString &path, const QString &expected) { m_features << qMakePair(path, expected); }

    QString inserted(const QString &fixture, const QString &as, const Insertion &insertion)
    {
        const QString path = xlsprobe::copyFixture(m_dir, fixture, as);
        try {
            const auto book = Workbook::open(path);
            insertion.apply(*book);
            book->save();
        } catch (const wb::Error &e) {
            qWarning("%s", qPrintable(e.message()));
            return QString();
        }
        return path;
    }

private slots:
    // The reference cases of the fixture (relative, absolute and mixed references, ranges
    // crossing the insertion, whole columns and rows, other sheets, a 3-D span, names, shared
    // and array formulas, merged ranges, references pushed off the last row) under each kind
    // of insertion; LibreOffice's own insertion judges them in libreOfficeAgrees.
    void insertions_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<Insertion>("insertion");
        QTest::newRow("rows through the data") << "insert.xls" << Insertion{"rows", 1, 6, 2, {}, {}};
        QTest::newRow("a row at the top") << "insert.xls" << Insertion{"rows", 1, 1, 1, {}, {}};
        QTest::newRow("rows pushing references off the last row") << "insert.xls" << Insertion{"rows", 1, 5, 3, {}, {}};
        QTest::newRow("rows on the sheet that reads the other") << "insert.xls" << Insertion{"rows", 2, 1, 2, {}, {}};
        QTest::newRow("a column through the data") << "insert.xls" << Insertion{"columns", 1, 2, 1, {}, {}};
        QTest::newRow("columns at A") << "insert.xls" << Insertion{"columns", 1, 1, 2, {}, {}};
        QTest::newRow("cells down within two columns") << "insert.xls" << Insertion{"cells", 1, 0, 0, wb::CellRange{3, 1, 4, 2}, "down"};
        QTest::newRow("cells right within a row") << "insert.xls" << Insertion{"cells", 1, 0, 0, wb::CellRange{6, 3, 6, 4}, "right"};
        QTest::newRow("rows under comments, a chart and a picture") << "insert_drawings.xls" << Insertion{"rows", 1, 3, 2, {}, {}};
        QTest::newRow("rows on a sheet with a print area, names of its own and a chart") << "sheet_ops.xls" << Insertion{"rows", 2, 2, 1, {}, {}};
        QTest::newRow("a row above an autofilter") << "insert_drawings.xls" << Insertion{"rows", 3, 1, 1, {}, {}};
        QTest::newRow("rows inside an autofilter") << "insert_drawings.xls" << Insertion{"rows", 3, 5, 2, {}, {}};
        QTest::newRow("columns under comments, a chart and a picture") << "insert_drawings.xls" << Insertion{"columns", 1, 1, 1, {}, {}};
    }
    void insertions()
    {
        QFETCH(QString, fixture);
        QFETCH(Insertion, insertion);
        const QString path = inserted(fixture, QStringLiteral("insert_%1.xls").arg(m_applied.size()), insertion);
        QVERIFY(!path.isEmpty());
        QVERIFY2(!xlsprobe::cells(path).isEmpty(), "xlrd does not read the result");
        const QStringList problems = xlsprobe::layoutProblems(path);
        for (const QString &p : problems)
            qWarning("%s", qPrintable(p));
        QVERIFY2(problems.isEmpty(), "LibreOffice computes otherwise (listed above)");
        m_applied << sheetops::Applied{path, xlsprobe::fixturePath(fixture), QJsonArray{insertion.oracleOp()}};
    }

    // New rows take the height and formats of the row above, new columns the width and
    // formats of the column to the left; the moved ones keep theirs.
    void newRowsAndColumnsTakeTheFormatBeside()
    {
        const QJsonObject before = formats(xlsprobe::fixturePath(QStringLiteral("insert.xls")), QStringLiteral("Data"));
        const QJsonObject xf = before[QStringLiteral("xf")].toObject();
        QVERIFY(xf[QStringLiteral("A3")].toInt() != xf[QStringLiteral("A4")].toInt());

        const QJsonObject rows = formats(inserted(QStringLiteral("insert.xls"), QStringLiteral("rows_format.xls"), Insertion{"rows", 1, 4, 2, {}, {}}),
                                         QStringLiteral("Data"));
        const QJsonObject rowXf = rows[QStringLiteral("xf")].toObject(), heights = rows[QStringLiteral("heights")].toObject();
        for (const char *ref : {"A4", "A5"})
            QCOMPARE(rowXf[QLatin1String(ref)].toInt(), xf[QStringLiteral("A3")].toInt());
        QCOMPARE(rowXf[QStringLiteral("C5")].toInt(), xf[QStringLiteral("C3")].toInt());
        QCOMPARE(rowXf[QStringLiteral("A6")].toInt(), xf[QStringLiteral("A4")].toInt());
        for (const char *row : {"3", "4", "5"})
            QCOMPARE(heights[QLatin1String(row)].toInt(), before[QStringLiteral("heights")].toObject()[QStringLiteral("3")].toInt());
        QCOMPARE(heights[QStringLiteral("6")].toInt(), before[QStringLiteral("heights")].toObject()[QStringLiteral("4")].toInt());

        const QJsonObject columns = formats(inserted(QStringLiteral("insert.xls"), QStringLiteral("columns_format.xls"), Insertion{"columns", 1, 3, 2, {}, {}}),
                                            QStringLiteral("Data"));
        const QJsonObject columnXf = columns[QStringLiteral("xf")].toObject(), widths = columns[QStringLiteral("widths")].toObject();
        const QJsonObject oldWidths = before[QStringLiteral("widths")].toObject();
        for (const char *column : {"2", "3", "4"})
            QCOMPARE(widths[QLatin1String(column)].toInt(), oldWidths[QStringLiteral("2")].toInt());
        QCOMPARE(widths[QStringLiteral("5")].toInt(), oldWidths[QStringLiteral("3")].toInt());
        for (const char *ref : {"C1", "D1"})
            QCOMPARE(columnXf[QLatin1String(ref)].toInt(), xf[QStringLiteral("B1")].toInt());
        QCOMPARE(columnXf[QStringLiteral("E3")].toInt(), xf[QStringLiteral("C3")].toInt());
    }

    // Conditional formats, validations (ranges, and formulas whose relative references count
    // from the range), hyperlinks, names and merged ranges as LibreOffice reads them (in
    // libreOfficeReadsTheFeatures).
    void featuresMoveWithTheirCells_data()
    {
        QTest::addColumn<Insertion>("insertion");
        QTest::addColumn<QString>("expected"); // JSON, the keys compared
        QTest::newRow("rows") << Insertion{"rows", 1, 2, 2, {}, {}}
                              << R"({"conditional": [["A4:A8", ["A4>$A$7"]]], "validations": [["G4:G7", "$A$1", "A5"]],
                                    "links": ["Data!H1"], "names": {"Corner": "Data!$A$1", "Total": "Data!$A$4:$A$8"},
                                    "merged": {"Data": ["E5:F6"], "Other": []}})";
        QTest::newRow("columns") << Insertion{"columns", 1, 1, 1, {}, {}}
                                 << R"({"conditional": [["B2:B6", ["B2>$B$5"]]], "validations": [["H2:H5", "$B$1", "B3"]],
                                       "links": ["Data!I1"], "names": {"Corner": "Data!$B$1", "Total": "Data!$B$2:$B$6"},
                                       "merged": {"Data": ["F3:G4"], "Other": []}})";
        QTest::newRow("cells down") << Insertion{"cells", 1, 0, 0, wb::CellRange{3, 1, 4, 2}, "down"}
                                    << R"({"conditional": [["A2:A8", ["A2>$A$7"]]], "validations": [["G2:G5", "$A$1", "A5"]],
                                          "links": ["Data!H1"], "names": {"Corner": "Data!$A$1", "Total": "Data!$A$2:$A$8"},
                                          "merged": {"Data": ["E3:F4"], "Other": []}})";
    }
    void featuresMoveWithTheirCells()
    {
        QFETCH(Insertion, insertion);
        QFETCH(QString, expected);
        const QString path = inserted(QStringLiteral("insert.xls"), QStringLiteral("features_%1.xls").arg(m_features.size()), insertion);
        expectFeatures(path, expected);
    }

    // Comments stay with their cells; the shapes' anchors move and stretch as their flags
    // say (LibreOffice writes comment boxes that move without sizing, pictures that move and
    // size, charts that stay).
    void drawingsMoveWithTheirCells_data()
    {
        QTest::addColumn<Insertion>("insertion");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("anchors");  // of the sheet's shapes: flags, columns and rows
        QTest::addColumn<QString>("expected"); // JSON: comments, filters
        const char *comments = R"({"Data": {"A5": "note on A5", "C2": "note on C2"}})";
        QTest::newRow("rows") << Insertion{"rows", 1, 3, 2, {}, {}} << "Data"
                              << "[[2, 1, 5, 3, 9], [2, 3, 0, 5, 4], [0, 4, 21, 4, 21], [3, 4, 1, 11, 15]]"
                              << R"({"comments": {"Data": {"A7": "note on A5", "C2": "note on C2"}}, "filters": {"Filtered": "A1:C9"}})";
        QTest::newRow("columns") << Insertion{"columns", 1, 1, 1, {}, {}} << "Data"
                                 << "[[2, 2, 3, 4, 7], [2, 4, 0, 6, 4], [0, 5, 19, 5, 19], [3, 4, 1, 11, 15]]"
                                 << R"({"comments": {"Data": {"B5": "note on A5", "D2": "note on C2"}}})";
        // The buttons stay on the header whatever their flags say; the range is a name.
        QTest::newRow("a row above an autofilter") << Insertion{"rows", 3, 1, 1, {}, {}} << "Filtered"
                                                   << "[[1, 0, 1, 1, 2], [1, 1, 1, 2, 2], [1, 2, 1, 3, 2]]"
                                                   << QStringLiteral(R"({"comments": %1, "filters": {"Filtered": "A2:C10"}})").arg(comments);
        QTest::newRow("rows inside an autofilter") << Insertion{"rows", 3, 5, 2, {}, {}} << "Filtered"
                                                   << "[[1, 0, 0, 1, 1], [1, 1, 0, 2, 1], [1, 2, 0, 3, 1]]"
                                                   << QStringLiteral(R"({"filters": {"Filtered": "A1:C11"}})");
    }
    void drawingsMoveWithTheirCells()
    {
        QFETCH(Insertion, insertion);
        QFETCH(QString, sheet);
        QFETCH(QString, anchors);
        QFETCH(QString, expected);
        const QString path = inserted(QStringLiteral("insert_drawings.xls"), QStringLiteral("drawings_%1.xls").arg(m_features.size()), insertion);
        HostProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(WB_XLS_INSERT_PROBE), QStringLiteral("anchors"), path, sheet});
        QVERIFY(p.waitForFinished(120000) && p.exitCode() == 0);
        QCOMPARE(QJsonDocument::fromJson(p.readAllStandardOutput()).array(), QJsonDocument::fromJson(anchors.toUtf8()).array());
        expectFeatures(path, expected);
    }

    // Every .xls fixture of the suites, from every producer: rows, columns and cells inserted
    // one after the other on its active sheet each either refuse or carry, and the file saved
    // is one that xlrd reads and whose layout (offsets, Index, DBCell, cell order) is sound.
    // Files that do not open (for us or xlrd) are the bad-input suites' concern.
    void everyFixtureRefusesOrStaysSound()
    {
        const QDir dir(xlsprobe::fixturePath(QString()));
        int carried = 0;
        for (const QString &name : dir.entryList({QStringLiteral("*.xls")}, QDir::Files, QDir::Name)) {
            const QString path = xlsprobe::copyFixture(m_dir, name, QStringLiteral("every.xls"));
            const int before = carried;
            try {
                const auto book = Workbook::open(path);
                for (Insertion insertion : {Insertion{"rows", 0, 2, 1, {}, {}}, Insertion{"columns", 0, 2, 1, {}, {}},
                                            Insertion{"cells", 0, 0, 0, wb::CellRange{2, 2, 3, 2}, "down"}}) {
                    insertion.sheet = book->activeSheet() + 1;
                    try {
                        insertion.apply(*book);
                        ++carried;
                    } catch (const wb::WriteRefused &) {
                    }
                }
                book->save();
            } catch (const wb::Error &) {
                continue; // does not open
            }
            if (carried == before || xlsprobe::cells(dir.filePath(name)).isEmpty())
                continue; // every insertion refused (the refusal tests check the bytes), or damaged beyond what xlrd reads
            QVERIFY2(!xlsprobe::cells(path).isEmpty(), qPrintable(name + QStringLiteral(": xlrd does not read it")));
            const QStringList problems = xlsprobe::layoutProblems(path);
            QVERIFY2(problems.isEmpty(), qPrintable(name + QStringLiteral(": ") + problems.join(QLatin1Char('\n'))));
        }
        QVERIFY(carried > 20);
    }

    void insertionKeepsPendingEdits()
    {
        const QString path = xlsprobe::copyFixture(m_dir, QStringLiteral("insert.xls"), QStringLiteral("pending.xls"));
        {
            const auto book = Workbook::open(path);
            book->setCellText(0, 12, 1, QStringLiteral("written before"));
            book->insertRows(0, 1, 1);
            QCOMPARE(book->cellText(0, 13, 1), QStringLiteral("written before"));
            QCOMPARE(book->cellText(0, 2, 1), QStringLiteral("10"));
            book->setCellText(0, 1, 1, QStringLiteral("written after"));
            book->save();
        }
        const QJsonObject cells = xlsprobe::cells(path)[QStringLiteral("Data")].toObject();
        QCOMPARE(cells[QStringLiteral("A1")].toString(), QStringLiteral("written after"));
        QCOMPARE(cells[QStringLiteral("A2")].toString(), QStringLiteral("10"));
        QCOMPARE(cells[QStringLiteral("A13")].toString(), QStringLiteral("written before"));
    }

    // What a spreadsheet application refuses, and what the engine does not carry yet: a
    // refusal names its reason and leaves the file byte for byte as it was.
    void refusals_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<Insertion>("insertion");
        QTest::addColumn<QString>("reason");
        QTest::newRow("rows through an array formula") << "insert.xls" << Insertion{"rows", 1, 9, 1, {}, {}} << "array formula in J8:J9";
        QTest::newRow("cells splitting a merged range") << "insert.xls" << Insertion{"cells", 1, 0, 0, wb::CellRange{4, 5, 5, 5}, "down"} << "merged range E3:F4";
        QTest::newRow("cells beside an array formula") << "insert.xls" << Insertion{"cells", 1, 0, 0, wb::CellRange{8, 1, 8, 1}, "right"} << "array formula in J8:J9";
        QTest::newRow("a value pushed past row 65536") << "insert_edge.xls" << Insertion{"rows", 1, 2, 1, {}, {}} << "pushed off the sheet";
        QTest::newRow("a value pushed past column IV") << "insert_edge.xls" << Insertion{"columns", 1, 2, 1, {}, {}} << "pushed off the sheet";
        QTest::newRow("rows past the last row") << "insert.xls" << Insertion{"rows", 1, 65536, 2, {}, {}} << "ends at row 65536";
        QTest::newRow("columns through an autofilter") << "insert_drawings.xls" << Insertion{"columns", 3, 2, 1, {}, {}} << "entire rows only";
        QTest::newRow("Excel 95") << "biff5_latin.xls" << Insertion{"rows", 1, 1, 1, {}, {}} << "Excel 5.0/95";
    }
    void refusals()
    {
        QFETCH(QString, fixture);
        QFETCH(Insertion, insertion);
        QFETCH(QString, reason);
        const QString path = xlsprobe::copyFixture(m_dir, fixture, QStringLiteral("refused.xls"));
        const QByteArray hash = probe::fileHash(path);
        {
            const auto book = Workbook::open(path);
            try {
                insertion.apply(*book);
                QFAIL("the insertion was not refused");
            } catch (const wb::WriteRefused &e) {
                QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
            }
            book->save();
        }
        QCOMPARE(probe::fileHash(path), hash);
    }

    void libreOfficeReadsTheFeatures()
    {
        QVERIFY(!m_features.isEmpty());
        QStringList args{QStringLiteral("features")};
        for (const auto &f : m_features)
            args << f.first;
        const QJsonObject read = insertProbe(args);
        for (const auto &[path, expected] : m_features) {
            const QJsonObject got = read[path].toObject(), want = QJsonDocument::fromJson(expected.toUtf8()).object();
            QVERIFY(!want.isEmpty());
            for (const QString &key : want.keys())
                QVERIFY2(got[key] == want[key], qPrintable(QFileInfo(path).fileName() + QLatin1Char(' ') + key + QStringLiteral(": ") +
                                                           QString::fromUtf8(QJsonDocument(got).toJson(QJsonDocument::Compact))));
        }
    }

    void libreOfficeAgrees()
    {
        QVERIFY(!m_applied.isEmpty());
        const QStringList problems = sheetops::differencesFromLibreOffice(m_applied, pastXlsGrid);
        for (const QString &p : problems)
            qWarning("%s", qPrintable(p));
        QVERIFY2(problems.isEmpty(), "LibreOffice computes otherwise (listed above)");
    }
};

QTEST_GUILESS_MAIN(XlsInsertTest)
#include "tst_wb_xls_insert.moc"
