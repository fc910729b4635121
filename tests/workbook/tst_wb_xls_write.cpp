// Writing into .xls workbooks made by other programs, checked by independent readers: xlrd
// reads every sheet with only the written cells changed, olefile finds every other stream
// byte for byte as it was, LibreOffice opens the result and follows its shared formulas, and
// the stream's offsets (sheets, Index/DBCell, EXTSST), Row and Dimensions records hold.
#include "probe.h"
#include "xls_probe.h"
#include "cfb/compound_file.h"
#include "workbook.h"
#include "../tools/hostprocess.h"

#include <QRegularExpression>

using namespace wb;

namespace {

struct Edit
{
    int sheet, row, column;
    QString text;
    QString ref;      // as xlrd names it
    QString expected; // its text form afterwards ("" for empty)
};

} // namespace

class XlsWriteTest : public QObject
{
    Q_OBJECT

    struct Saved
    {
        QString path, fixture; // the fixture's full path
        QJsonObject changed;
    };
    QTemporaryDir m_dir;
    QList<Saved> m_saved; // files LibreOffice must open, checked together at the end

    static void apply(Workbook &book, const QList<Edit> &edits, QJsonObject &changed)
    {
        for (const Edit &e : edits) {
            book.setCellText(e.sheet, e.row, e.column, e.text);
            QCOMPARE(book.cellText(e.sheet, e.row, e.column), e.expected);
            QJsonObject sheet = changed[book.sheetName(e.sheet)].toObject();
            sheet[e.ref] = e.expected;
            changed[book.sheetName(e.sheet)] = sheet;
        }
    }

    // Copies fixture (a name in tests/data/xls, or a path) to m_dir/as, writes edits, saves,
    // and checks the file with xlrd, olefile, the layout probe and our own reader. keep, when
    // given, receives the workbook, still open on the saved file.
    void editAndCheck(const QString &fixture, const QString &as, const QList<Edit> &edits,
                      std::unique_ptr<Workbook> *keep = nullptr)
    {
        const QString source = fixture.contains(QLatin1Char('/')) ? fixture : xlsprobe::fixturePath(fixture);
        const QString target = m_dir.filePath(as);
        QFile::remove(target);
        QVERIFY(QFile::copy(source, target) && QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
        const QJsonObject before = xlsprobe::cells(target);
        const QJsonObject streams = xlsprobe::streams(target);
        auto book = Workbook::open(target);
        QJsonObject changed;
        apply(*book, edits, changed);
        QVERIFY(book->isModified());
        book->save();
        QVERIFY(!book->isModified());
        check(*book, source, before, streams, changed);
        if (keep)
            *keep = std::move(book);
    }

    void check(Workbook &book, const QString &source, const QJsonObject &before, const QJsonObject &streams,
               const QJsonObject &changed)
    {
        const QString path = book.path();
        xlsprobe::compareCells(before, xlsprobe::cells(path), changed);
        QCOMPARE(xlsprobe::streams(path), streams);
        // A sheet no edit touched is copied as it was, its producer's quirks included (gnumeric
        // writes DBCell offsets of its own reckoning): only those already in the fixture pass.
        QStringList problems = xlsprobe::layoutProblems(path);
        const QStringList original = xlsprobe::layoutProblems(source);
        for (int sheet = 0; sheet < book.sheetCount(); ++sheet) {
            const QString prefix = QStringLiteral("sheet %1:").arg(sheet);
            if (!changed.contains(book.sheetName(sheet)) && !original.filter(prefix).isEmpty())
                problems = problems.filter(QRegularExpression(QStringLiteral("^(?!") + prefix + QStringLiteral(")")));
        }
        QCOMPARE(problems, QStringList());
        // Our own reading of the saved file agrees too.
        const auto again = Workbook::open(path);
        for (const QString &sheetName : changed.keys()) {
            int sheet = 0;
            while (again->sheetName(sheet) != sheetName)
                ++sheet;
            const QJsonObject cells = changed[sheetName].toObject();
            for (const QString &ref : cells.keys()) {
                int i = 0, column = 0;
                for (; ref.at(i).isLetter(); ++i)
                    column = column * 26 + (ref.at(i).unicode() - 'A' + 1);
                QCOMPARE(again->cellText(sheet, ref.mid(i).toInt(), column), cells[ref].toString());
            }
        }
        m_saved << Saved{path, source, changed};
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void editsChangeOnlyTheirCells()
    {
        QVERIFY(xlsprobe::streams(xlsprobe::fixturePath(QStringLiteral("lo_mixed.xls"))).contains(QStringLiteral("\u0005SummaryInformation")));
        std::unique_ptr<Workbook> book;
        editAndCheck(QStringLiteral("lo_mixed.xls"), QStringLiteral("edited.xls"), {
            {1, 1, 1, "42", "A1", "42"},                 // a string becomes a number
            {1, 2, 1, "five", "A2", "five"},             // a number becomes a new string
            {1, 3, 1, "", "A3", ""},                     // emptied (kept as a blank with its format)
            {1, 11, 1, "100", "A11", "100"},             // first cell of a MulRk
            {1, 11, 3, "x", "C11", "x"},                 // inside the MulRk: split around it
            {1, 11, 6, "6.5", "F11", "6.5"},             // its last cell
            {1, 4, 3, "new", "C4", "new"},               // a formula with a cached string
            {1, 1, 5, "5", "E1", "5"},                   // Text format: stays text
            {1, 1, 2, "2024-03-01", "B1", "2024-03-01"}, // a date stays a date
            {1, 500, 8, "新しい", "H500", "新しい"},      // a new row past the end
            {1, 12, 10, "plain", "J12", "plain"},        // a new cell in an existing row, reusing a string
            {1, 2, 4, "=1+1", "D2", "=1+1"},             // stored as text, never as a formula
            {0, 1, 1, "notes changed", "A1", "notes changed"}, // a sheet before the active one
            {4, 2, 2, "no longer empty", "B2", "no longer empty"}, // a sheet without cells, holding a chart
        }, &book);
        QVERIFY(book);
        const CellRange used = book->usedRange(1);
        QCOMPARE(used.bottom, 500);
        QCOMPARE(used.right, 10);
    }

    void sharedFormulaAnchorMovesToTheNextCell()
    {
        // B13:B18 share one formula whose record follows B13; B13 and then B14 are overwritten.
        editAndCheck(QStringLiteral("lo_mixed.xls"), QStringLiteral("anchor.xls"),
                     {{1, 13, 2, "first", "B13", "first"}, {1, 14, 2, "second", "B14", "second"}});
        const QString path = m_dir.filePath(QStringLiteral("anchor.xls"));
        // LibreOffice recalculates the rest of the group from the moved anchor.
        const QJsonObject formulas = xlsprobe::run({QStringLiteral("formulas"), path}).toObject()[QStringLiteral("Data")].toObject();
        QVERIFY(!formulas.contains(QStringLiteral("B13")));
        QVERIFY(!formulas.contains(QStringLiteral("B14")));
        for (int row = 15; row <= 18; ++row) {
            const QJsonArray f = formulas[QStringLiteral("B%1").arg(row)].toArray();
            QCOMPARE(f.at(0).toString(), QStringLiteral("=A%1*2").arg(row));
            QCOMPARE(f.at(1).toString(), QString::number((row - 1) * 2));
        }
        QCOMPARE(formulas[QStringLiteral("D13")].toArray().at(0).toString(), QStringLiteral("=A13:A15*10"));
    }

    void sharedFormulaTwoColumnsWideSplitsIntoRectangles()
    {
        // B1:C4 share one formula (the cell to the left times 2) from B1, as Excel writes a
        // filled block. Without B1 and C3, the cells left share it from new anchors at the
        // top-left of the rectangles they form: C1:C2, B2:B4 and C4.
        editAndCheck(QStringLiteral("shared_2d.xls"), QStringLiteral("grid.xls"),
                     {{0, 1, 2, "5", "B1", "5"}, {0, 3, 3, "x", "C3", "x"}});
        const QJsonObject formulas = xlsprobe::run({QStringLiteral("formulas"), m_dir.filePath(QStringLiteral("grid.xls"))})
                                         .toObject()[QStringLiteral("Grid")].toObject();
        const QMap<QString, QPair<QString, QString>> expected{
            {"C1", {"=B1*2", "10"}}, {"C2", {"=B2*2", "8"}}, {"C4", {"=B4*2", "16"}},
            {"B2", {"=A2*2", "4"}}, {"B3", {"=A3*2", "6"}}, {"B4", {"=A4*2", "8"}}};
        QCOMPARE(formulas.keys(), QStringList(expected.keys()));
        // LibreOffice recalculates C1 from the new B1 when it opens the file.
        QJsonObject grid = m_saved.last().changed[QStringLiteral("Grid")].toObject();
        grid[QStringLiteral("C1")] = QStringLiteral("10");
        m_saved.last().changed[QStringLiteral("Grid")] = grid;
        for (const QString &ref : expected.keys()) {
            QCOMPARE(formulas[ref].toArray().at(0).toString(), expected[ref].first);
            QCOMPARE(formulas[ref].toArray().at(1).toString(), expected[ref].second);
        }
    }

    void refusedWritesChangeNothing_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("sheet");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("formula");
        QTest::addColumn<QString>("reason");
        const QString lo = QStringLiteral("lo_mixed.xls");
        QTest::newRow("inside an array") << lo << 1 << 14 << 4 << "1" << false << "part of an array formula";
        QTest::newRow("array anchor") << lo << 1 << 13 << 4 << "1" << false << "part of an array formula";
        QTest::newRow("past the last row") << lo << 1 << 65537 << 1 << "1" << false << "row 65536";
        QTest::newRow("past column IV") << lo << 1 << 1 << 257 << "1" << false << "column IV";
        QTest::newRow("a formula") << lo << 1 << 1 << 1 << "=1+1" << true << "formulas cannot be written";
        QTest::newRow("locked cell of a protected sheet") << "xlwt_1904.xls" << 2 << 1 << 1 << "locked" << false
                                                          << "the sheet is protected and the cell locked";
    }
    void refusedWritesChangeNothing()
    {
        QFETCH(QString, fixture);
        QFETCH(int, sheet);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(bool, formula);
        QFETCH(QString, reason);
        const QString path = xlsprobe::copyFixture(m_dir, fixture, QStringLiteral("refused.xls"));
        const QByteArray hash = probe::fileHash(path);
        const auto book = Workbook::open(path);
        try {
            if (formula)
                book->setCellFormula(sheet, row, column, text);
            else
                book->setCellText(sheet, row, column, text);
            QFAIL("the write was accepted");
        } catch (const WriteRefused &e) {
            QVERIFY2(e.message().startsWith(QDir::toNativeSeparators(path)) && e.message().contains(reason), qPrintable(e.message()));
        }
        QVERIFY(!book->isModified());
        book->save();
        QCOMPARE(probe::fileHash(path), hash);
        book->setCellText(1, 1, 1, QStringLiteral("still writable"));
        QCOMPARE(book->cellText(1, 1, 1), QStringLiteral("still writable"));
    }

    void unchangedTextsWriteNothing()
    {
        const QString path = xlsprobe::copyFixture(m_dir, QStringLiteral("lo_mixed.xls"), QStringLiteral("same.xls"));
        const QByteArray hash = probe::fileHash(path);
        const auto book = Workbook::open(path);
        book->setCellText(1, 1, 1, QStringLiteral("plain"));
        book->setCellText(1, 2, 1, QStringLiteral("5"));
        book->setCellText(1, 40, 9, QString());
        QVERIFY(!book->isModified());
        book->save();
        QCOMPARE(probe::fileHash(path), hash);
    }

    void manyNewStringsSpanContinueRecords()
    {
        // Enough new texts, some long and wide, that the shared string table grows by many
        // CONTINUE records and texts split inside their characters.
        QList<Edit> edits;
        for (int i = 0; i < 1500; ++i) {
            const int row = 10 + i;
            const QString text = i % 100 == 7 ? QString(3000 + i, QChar(0x4E00 + i % 50))
                               : i % 3 ? QStringLiteral("text %1 ").arg(i).repeated(5) : QStringLiteral("文字 %1").arg(i);
            edits.append({0, row, 1 + i % 4, text, QStringLiteral("%1%2").arg(QChar('A' + i % 4)).arg(row), text});
        }
        editAndCheck(QStringLiteral("xlwt_1904.xls"), QStringLiteral("strings.xls"), edits);
    }

    void tabsAcrossContinueRecords()
    {
        // Texts full of TABs, longer than a record, in one byte and two bytes a character:
        // wherever a CONTINUE record cuts them, its flags byte must not read as a character.
        QString narrow, wide;
        for (int i = 0; i < 9000; ++i)
            narrow += i % 3 ? QChar('\t') : QChar('a' + i % 26);
        for (int i = 0; i < 6000; ++i)
            wide += i % 3 ? QChar('\t') : QChar(0x4E00 + i % 40);
        editAndCheck(QStringLiteral("xlwt_1904.xls"), QStringLiteral("tabs.xls"), {
            {0, 20, 1, narrow, "A20", narrow},
            {0, 21, 1, QStringLiteral("\t") + wide, "A21", QStringLiteral("\t") + wide},
            {0, 22, 1, wide + narrow, "A22", wide + narrow},
        });
    }

    void textsAppendedToAContinueRecord()
    {
        // An SST record of 8,220 bytes and a CONTINUE record with 12 bytes of room
        // (make_sst_continue_fixture.py): the first new text holds its header and "TXT00 a\b"
        // there, its TAB starts the next CONTINUE after the flags byte, as LibreOffice's
        // reader expects; the later ones split wherever their record fills up.
        QList<Edit> edits;
        for (int i = 0; i < 700; ++i) {
            const QString text = QStringLiteral("TXT%1 a\\b\tc").arg(i, 2, 10, QLatin1Char('0')) + QString(i % 29, QChar('q'));
            edits.append({0, 4 + i, 1 + i % 3, text, QStringLiteral("%1%2").arg(QChar('A' + i % 3)).arg(4 + i), text});
        }
        editAndCheck(QStringLiteral("sst_continue.xls"), QStringLiteral("continue.xls"), edits);
    }

    void blanksAndDatesOfXlwt()
    {
        editAndCheck(QStringLiteral("xlwt_1904.xls"), QStringLiteral("xlwt.xls"), {
            {0, 4, 6, "in the blanks", "F4", "in the blanks"}, // inside a MulBlank
            {0, 4, 4, "7", "D4", "7"},                         // its first cell
            {0, 1, 3, "2021-01-02", "C1", "2021-01-02"},       // a 1904 date
            {0, 1, 2, "3.5", "B1", "3.5"},                     // inside a MulRk of two
            {0, 2, 1, "false", "A2", "false"},                 // a boolean stays one
            {1, 3, 3, "second sheet cell", "C3", "second sheet cell"}, // a later sheet
            {2, 1, 2, "still unlocked", "B1", "still unlocked"}, // unlocked, on a protected sheet
        });
    }

    void indexAndDBCellFollowTheCells()
    {
        // Laid out as Excel lays out a sheet: an Index record and a DBCell per block of 32
        // rows, in both sheets. New rows add a block; the later sheet's Index moves with it.
        QCOMPARE(xlsprobe::layoutProblems(xlsprobe::fixturePath(QStringLiteral("excel_layout.xls"))), QStringList());
        QList<Edit> edits{{0, 35, 3, "changed", "C35", "changed"}, {0, 1, 5, "new in the first row", "E1", "new in the first row"}};
        for (int row = 45; row <= 90; row += 3)
            edits.append({0, row, 2, QStringLiteral("added %1").arg(row), QStringLiteral("B%1").arg(row), QStringLiteral("added %1").arg(row)});
        editAndCheck(QStringLiteral("excel_layout.xls"), QStringLiteral("blocks.xls"), edits);
    }

    void aWorkbookWithoutStringsGetsATable()
    {
        // No SST record at all: the first text creates one (with its EXTSST) at the end of
        // the globals, and both sheets move.
        editAndCheck(QStringLiteral("no_sst.xls"), QStringLiteral("nosst.xls"),
                     {{0, 1, 1, "the first text", "A1", "the first text"}, {0, 3, 3, "第二", "C3", "第二"}});
    }

    void secondRecordsOfACellAndCutCounts()
    {
        // B2 is stored as a Blank and then a LabelSst, D3 inside a MulBlank and then as a
        // LabelSst: the last record holds the value, and a write replaces every record of the
        // cell. A4 and B4 are Labels whose character counts run past the record: they read as
        // what the record holds, and their bytes stay until they are written.
        const QJsonObject fixture = xlsprobe::run({QStringLiteral("records"), xlsprobe::fixturePath(QStringLiteral("odd_records.xls"))})
                                        .toObject()[QStringLiteral("0")].toObject();
        QCOMPARE(fixture[QStringLiteral("B2")].toArray().size(), 2);
        QCOMPARE(fixture[QStringLiteral("D3")].toArray().size(), 2);
        const auto records = [&](const QString &as) {
            return xlsprobe::run({QStringLiteral("records"), m_dir.filePath(as)}).toObject()[QStringLiteral("0")].toObject();
        };

        // Other cells written: the sheet is rebuilt, the odd records stay as they were.
        editAndCheck(QStringLiteral("odd_records.xls"), QStringLiteral("odd_kept.xls"),
                     {{0, 6, 1, "new below", "A6", "new below"}, {0, 2, 5, "next to D2", "E2", "next to D2"}});
        QJsonObject kept = records(QStringLiteral("odd_kept.xls"));
        for (const char *ref : {"B2", "B3", "D3", "A4", "B4"})
            QCOMPARE(kept[QLatin1String(ref)], fixture[QLatin1String(ref)]);

        // The odd cells written: one record each, the others untouched.
        editAndCheck(QStringLiteral("odd_records.xls"), QStringLiteral("odd_written.xls"), {
            {0, 2, 2, "was text", "B2", "was text"},
            {0, 3, 4, "7", "D3", "7"},
            {0, 4, 1, "whole", "A4", "whole"},
        });
        const QJsonObject written = records(QStringLiteral("odd_written.xls"));
        for (const char *ref : {"B2", "D3", "A4", "C3", "E3"})
            QVERIFY2(written[QLatin1String(ref)].toArray().size() == 1, ref);
        QCOMPARE(written[QStringLiteral("B4")], fixture[QStringLiteral("B4")]);
    }

    void richStringsKeepTheirRuns()
    {
        // rich.xls (LibreOffice's): A1 "red and blue" in fonts 5 (bold), 0 and 6 (italic), as
        // xlrd reads it. New strings with runs: one wide and long with 3,000 runs, so that its
        // characters and its runs both go on in CONTINUE records; one whose runs name no font
        // (the cell's own), one that is a number, one over a plain cell.
        const QString source = xlsprobe::fixturePath(QStringLiteral("rich.xls"));
        const QString path = m_dir.filePath(QStringLiteral("runs.xls"));
        QFile::remove(path);
        QVERIFY(QFile::copy(source, path) && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        const QJsonObject before = xlsprobe::cells(path);
        const QJsonObject streams = xlsprobe::streams(path);
        auto book = Workbook::open(path);
        const RichText a1 = book->cellRichText(0, 1, 1);
        QCOMPARE(a1.text, QStringLiteral("red and blue"));
        QCOMPARE(int(a1.runs.size()), 3);
        QCOMPARE((std::vector<int>{a1.runs[0].start, a1.runs[1].start, a1.runs[2].start}), (std::vector<int>{0, 3, 8}));
        QCOMPARE((QStringList{a1.runs[0].format.c_str(), a1.runs[1].format.c_str(), a1.runs[2].format.c_str()}),
                 (QStringList{"5", "0", "6"}));
        QVERIFY(book->cellRichText(0, 5, 1).isPlain());

        RichText longText;
        QJsonArray longRuns;
        for (int k = 0; k < 3000; ++k) {
            const QString piece = QString(2, QChar(0x4E00 + k % 50));
            longRuns.append(QJsonArray{piece, k % 2 == 0, false});
            longText.runs.push_back({longText.text.size(), k % 2 ? "0" : "5"});
            longText.text += piece;
        }
        book->setCellRichText(0, 6, 1, longText);
        book->setCellRichText(0, 7, 1, RichText{"abcdef", {{0, "6"}, {2, ""}, {4, "no font"}}, {}});
        book->setCellRichText(0, 8, 1, RichText{"42", {{0, "5"}, {1, "6"}}, {}});
        book->setCellRichText(0, 5, 1, RichText{"bold end", {{0, "5"}, {4, "0"}}, {}});
        QCOMPARE(book->cellRichText(0, 7, 1).runs.size(), std::size_t(2)); // read back before saving
        book->save();
        const QJsonObject changed{{"Rich", QJsonObject{{"A5", "bold end"}, {"A6", longText.text}, {"A7", "abcdef"}, {"A8", "42"}}}};
        check(*book, source, before, streams, changed);

        HostProcess p;
        const QString tool = QFileInfo(QStringLiteral(WB_XLS_PROBE_SCRIPT)).absolutePath() + QStringLiteral("/../tools/richruns.py");
        p.start(QStringLiteral("/usr/bin/python3"), {tool, path, "Rich!A1", "Rich!A5", "Rich!A6", "Rich!A7", "Rich!A8"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QJsonObject runs = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        QCOMPARE(runs["Rich!A1"].toArray(), QJsonDocument::fromJson(R"([["red", true, false], [" and ", false, false], ["blue", false, true]])").array());
        QCOMPARE(runs["Rich!A5"].toArray(), QJsonDocument::fromJson(R"([["bold", true, false], [" end", false, false]])").array());
        QCOMPARE(runs["Rich!A6"].toArray(), longRuns);
        QCOMPARE(runs["Rich!A7"].toArray(), QJsonDocument::fromJson(R"([["ab", false, true], ["cdef", false, false]])").array());
        QCOMPARE(runs["Rich!A8"].toArray(), QJsonDocument::fromJson(R"([["42.0", null, null]])").array()); // a number, as xlrd prints it
    }

    void excel95Workbooks()
    {
        // Excel 95 (BIFF5) workbooks from gnumeric: texts live in Label records in the
        // workbook's code page (1252, and the double-byte 936 and 950), no shared strings.
        editAndCheck(QStringLiteral("biff5_latin.xls"), QStringLiteral("edited95_latin.xls"), {
            {1, 1, 1, "replaced", "A1", "replaced"},                // a text becomes another
            {1, 2, 1, "now text", "A2", "now text"},                // a number becomes a text
            {1, 4, 1, "42", "A4", "42"},                            // a text becomes a number
            {1, 5, 1, "", "A5", ""},                                // emptied
            {1, 4, 2, "naïve £5 — ok", "B4", "naïve £5 — ok"},      // a new cell, in code page 1252
            {1, 11, 3, "x", "C11", "x"},                            // inside a row of numbers
            {1, 1, 2, "2024-03-01", "B1", "2024-03-01"},            // a date stays a date
            {1, 1, 5, "5", "E1", "5"},                              // Text format: stays text
            {1, 45, 1, "in the second block", "A45", "in the second block"},
            {1, 300, 4, "far below", "D300", "far below"},          // new rows and blocks
            {0, 1, 1, "notes changed", "A1", "notes changed"},      // the sheet before
        });
        editAndCheck(QStringLiteral("biff5_cp936.xls"), QStringLiteral("edited95_cp936.xls"), {
            {0, 1, 1, "北京总部", "A1", "北京总部"},
            {0, 2, 1, "中文", "A2", "中文"},
            {0, 4, 1, "2024年度报告", "A4", "2024年度报告"},
            {0, 6, 3, "新的单元格", "C6", "新的单元格"},
        });
        // The stream is named BOOK in this one; Big5 texts.
        editAndCheck(QStringLiteral("biff5_cp950.xls"), QStringLiteral("edited95_cp950.xls"), {
            {0, 1, 1, "臺北總部", "A1", "臺北總部"},
            {0, 3, 2, "新增", "B3", "新增"},
        });
    }

    void dualStreamWorkbooksStayInStep()
    {
        // Saved as "Excel 97 & 5.0/95" (LibreOffice's BIFF8 and gnumeric's BIFF5 of one
        // workbook, make_biff5_variants.py): every write goes into both streams, the Book side
        // in its code page (1252); a text that code page cannot hold is refused in both.
        const QString fixture = xlsprobe::fixturePath(QStringLiteral("dual_stream.xls"));
        const QString path = xlsprobe::copyFixture(m_dir, QStringLiteral("dual_stream.xls"), QStringLiteral("dual.xls"));
        const QJsonObject before = xlsprobe::cells(path);
        QCOMPARE(xlsprobe::run({QStringLiteral("book95"), path}).toObject()[QStringLiteral("cells")].toObject(), before);
        const QJsonObject streams = xlsprobe::streams(path);
        auto book = Workbook::open(path);
        book->setCellText(0, 1, 1, QStringLiteral("ALPHA"));
        book->setCellText(0, 2, 2, QStringLiteral("now text"));      // a number becomes a text
        book->setCellText(0, 3, 2, QStringLiteral("42"));            // a number stays one
        book->setCellText(0, 6, 3, QStringLiteral("new cell"));
        book->setCellText(0, 2, 1, QString());                       // emptied
        book->setCellRichText(0, 4, 1, RichText{QStringLiteral("rich"), {{0, "0"}, {2, "1"}}, {}}); // plain in Excel 95
        book->setCellText(1, 1, 1, QStringLiteral("naïve £5"));
        try {
            book->setCellText(0, 3, 1, QStringLiteral("北京"));
            QFAIL("a text the Excel 95 copy cannot hold was written");
        } catch (const WriteRefused &e) {
            QVERIFY2(e.message().contains(QStringLiteral("Data!A3: the workbook's code page (1252) cannot hold its text")), qPrintable(e.message()));
        }
        QCOMPARE(book->cellText(0, 3, 1), QStringLiteral("gamma delta"));
        QVERIFY_EXCEPTION_THROWN(book->setCellText(0, 16385, 1, QStringLiteral("x")), WriteRefused); // past Excel 95's rows
        QVERIFY_EXCEPTION_THROWN(book->mergeCells(0, CellRange{1, 1, 2, 2}), WriteRefused);
        QVERIFY_EXCEPTION_THROWN(book->insertRows(0, 1, 1), WriteRefused);
        QVERIFY_EXCEPTION_THROWN(book->deleteSheet(1), WriteRefused);
        book->setActiveSheet(1);
        book->save();

        const QJsonObject changed{{"Data", QJsonObject{{"A1", "ALPHA"}, {"B2", "now text"}, {"B3", "42"}, {"C6", "new cell"},
                                                      {"A2", ""}, {"A4", "rich"}}},
                                  {"Other", QJsonObject{{"A1", "naïve £5"}}}};
        xlsprobe::compareCells(before, xlsprobe::cells(path), changed);
        const QJsonObject book95 = xlsprobe::run({QStringLiteral("book95"), path}).toObject();
        xlsprobe::compareCells(before, book95[QStringLiteral("cells")].toObject(), changed);
        QCOMPARE(book95[QStringLiteral("layout")].toArray(), QJsonArray());
        QCOMPARE(xlsprobe::layoutProblems(path), QStringList());
        QCOMPARE(xlsprobe::streams(path), streams);
        QCOMPARE(Workbook::open(path)->activeSheet(), 1);
        m_saved << Saved{path, fixture, changed};
    }

    void dualStreamCopiesThatDifferRefuseWrites()
    {
        // A Book stream holding other sheets than the Workbook stream: read from Workbook,
        // but no write, so that the two copies never show two different workbooks.
        const QString path = xlsprobe::copyFixture(m_dir, QStringLiteral("dual_stream_other_sheets.xls"), QStringLiteral("differ.xls"));
        const QByteArray hash = probe::fileHash(path);
        {
            auto book = Workbook::open(path);
            QCOMPARE(book->cellText(0, 1, 1), QStringLiteral("alpha"));
            try {
                book->setCellText(0, 1, 1, QStringLiteral("changed"));
                QFAIL("a write went into one copy only");
            } catch (const WriteRefused &e) {
                QVERIFY2(e.message().contains(QStringLiteral("Excel 5.0/95 copy (the Book stream) cannot be kept in step: it does not hold the same sheets")),
                         qPrintable(e.message()));
            }
            QVERIFY(!book->isModified());
            book->save();
        }
        QCOMPARE(probe::fileHash(path), hash);
    }

    void excel95FromOtherProducers()
    {
        // Made by hand from gnumeric's file (make_biff5_variants.py): sheets whose BOF carries
        // the Excel 97 version in its 16-byte form, and sheets without Index, Dimensions and
        // Window2, and globals and sheets of the required records only (6-byte BOFs of version
        // 0 in the sheets). The globals say Excel 5: read and written as Excel 95, BOFs kept as
        // they are.
        for (const char *fixture : {"biff5_sheet_bof8.xls", "biff5_bare_sheets.xls", "biff5_sparse.xls"}) {
            const QString name = QString::fromLatin1(fixture);
            editAndCheck(name, QStringLiteral("edited_") + name, {
                {1, 1, 1, "replaced", "A1", "replaced"},
                {1, 45, 1, "in the second block", "A45", "in the second block"},
                {1, 300, 4, "far below", "D300", "far below"},
                {2, 2, 3, "new on the last sheet", "C2", "new on the last sheet"},
            });
            const auto book = Workbook::open(m_dir.filePath(QStringLiteral("edited_") + name));
            QCOMPARE(book->usedRange(1).bottom, 300);
            if (name == QLatin1String("biff5_sparse.xls")) { // no Window1 record to say it in
                QVERIFY_EXCEPTION_THROWN(book->setActiveSheet(2), WriteRefused);
                QVERIFY(!book->isModified());
                continue;
            }
            book->setActiveSheet(2); // with or without Window2 records
            book->save();
            QCOMPARE(Workbook::open(book->path())->activeSheet(), 2);
        }
    }

    void shortBofRecordsAreKept()
    {
        // xlwt's workbook with every BOF cut to 8 bytes (make_biff5_variants.py): read and
        // written like the 16-byte form Excel writes.
        editAndCheck(QStringLiteral("short_bofs.xls"), QStringLiteral("edited_short_bofs.xls"), {
            {0, 1, 1, "replaced", "A1", "replaced"},
            {0, 40, 3, "new row", "C40", "new row"},
            {1, 3, 3, "second sheet cell", "C3", "second sheet cell"},
        });
    }

    void excel95RefusesWhatItCannotHold_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        QTest::newRow("Chinese in code page 1252") << "biff5_latin.xls" << 1 << 1 << "北京" << "Notes!A1: the workbook's code page (1252) cannot hold its text";
        QTest::newRow("Korean in code page 936") << "biff5_cp936.xls" << 2 << 1 << "한국어" << "数据!A2: the workbook's code page (936) cannot hold its text";
        QTest::newRow("more than 255 bytes") << "biff5_cp936.xls" << 3 << 1 << QString(130, QChar(0x4E2D)) << "at most 255 bytes";
        QTest::newRow("past row 16384") << "biff5_latin.xls" << 16385 << 1 << "x" << "row 16384";
    }
    void excel95RefusesWhatItCannotHold()
    {
        // The refused cell keeps its value and the workbook the other writes.
        QFETCH(QString, fixture);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, reason);
        const QString path = xlsprobe::copyFixture(m_dir, fixture, QStringLiteral("refused95.xls"));
        const QJsonObject before = xlsprobe::cells(path);
        const auto book = Workbook::open(path);
        const int sheet = book->activeSheet();
        const QString old = book->cellText(sheet, row, column);
        try {
            book->setCellText(sheet, row, column, text);
            QFAIL("the write was accepted");
        } catch (const WriteRefused &e) {
            QVERIFY2(e.message().startsWith(QDir::toNativeSeparators(path)) && e.message().contains(reason), qPrintable(e.message()));
        }
        QCOMPARE(book->cellText(sheet, row, column), old);
        book->setCellText(sheet, 9, 9, QStringLiteral("saved"));
        book->save();
        xlsprobe::compareCells(before, xlsprobe::cells(path),
                               QJsonObject{{book->sheetName(sheet), QJsonObject{{"I9", "saved"}}}});
    }

    void vbaStorageStaysAsItWas()
    {
        // A container with a VBA project storage and summary streams (from the compound-file
        // fixtures), holding xlwt's workbook stream.
        const auto load = [](const QString &name) {
            QFile f(xlsprobe::fixturePath(name));
            f.open(QIODevice::ReadOnly);
            const QByteArray bytes = f.readAll();
            return cfb::CompoundFile(std::string(bytes.constData(), std::size_t(bytes.size())), f.fileName());
        };
        const std::string stream = load(QStringLiteral("xlwt_1904.xls")).stream(QStringLiteral("Workbook"));
        const std::string file = load(QStringLiteral("cfb_storages_v3.xls")).withStream(QStringLiteral("Workbook"), stream);
        const QString source = m_dir.filePath(QStringLiteral("vba_source.xls"));
        QFile out(source);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file.data(), qint64(file.size()));
        out.close();
        QVERIFY(xlsprobe::streams(source).contains(QStringLiteral("_VBA_PROJECT_CUR/VBA/dir")));
        editAndCheck(source, QStringLiteral("vba.xls"),
                     {{0, 1, 1, "macro workbook", "A1", "macro workbook"}, {0, 30, 30, "far", "AD30", "far"}});
    }

    void saveAsLeavesTheOriginal()
    {
        const QString path = xlsprobe::copyFixture(m_dir, QStringLiteral("lo_mixed.xls"), QStringLiteral("original.xls"));
        const QByteArray hash = probe::fileHash(path);
        const auto book = Workbook::open(path);
        book->setCellText(1, 1, 1, QStringLiteral("copy only"));
        const QString copy = m_dir.filePath(QStringLiteral("copy.xls"));
        book->saveAs(copy);
        QCOMPARE(probe::fileHash(path), hash);
        // The workbook now belongs to the copy: nothing pending, later saves go there.
        QCOMPARE(book->path(), copy);
        QVERIFY(!book->isModified());
        QCOMPARE(xlsprobe::cells(copy)[QStringLiteral("Data")].toObject()[QStringLiteral("A1")].toString(), QStringLiteral("copy only"));
        book->setCellText(1, 2, 1, QStringLiteral("then saved"));
        book->save();
        QCOMPARE(probe::fileHash(path), hash);
        const QJsonObject data = xlsprobe::cells(copy)[QStringLiteral("Data")].toObject();
        QCOMPARE(data[QStringLiteral("A1")].toString(), QStringLiteral("copy only"));
        QCOMPARE(data[QStringLiteral("A2")].toString(), QStringLiteral("then saved"));
        // Bound to the saved file: reads and writes go on.
        QCOMPARE(book->cellText(1, 2, 1), QStringLiteral("then saved"));
        book->setCellText(1, 3, 1, QStringLiteral("third"));
        book->save();
        QCOMPARE(xlsprobe::cells(copy)[QStringLiteral("Data")].toObject()[QStringLiteral("A3")].toString(), QStringLiteral("third"));
        QCOMPARE(probe::fileHash(path), hash);
        const QJsonObject saved{{"Data", QJsonObject{{"A1", "copy only"}, {"A2", "then saved"}, {"A3", "third"}}}};
        const QString fixture = xlsprobe::fixturePath(QStringLiteral("lo_mixed.xls"));
        m_saved << Saved{copy, fixture, saved};
    }

    void libreOfficeOpensEveryResult()
    {
        // One LibreOffice run for every file saved above and the fixtures they came from:
        // each result reads as its fixture does, but for the written cells.
        QVERIFY(!m_saved.isEmpty());
        QStringList paths;
        for (const Saved &s : m_saved)
            paths << s.path << s.fixture;
        paths.removeDuplicates();
        const QJsonObject read = xlsprobe::libreOffice(paths);
        for (const Saved &s : m_saved) {
            const QString name = QFileInfo(s.path).fileName(), fixture = QFileInfo(s.fixture).fileName();
            QVERIFY2(read[name].isObject(), qPrintable(name + " was not opened"));
            QVERIFY2(read[fixture].isObject(), qPrintable(fixture + " was not opened"));
            xlsprobe::compareCells(read[fixture].toObject(), read[name].toObject(), s.changed);
        }
    }
};

QTEST_GUILESS_MAIN(XlsWriteTest)
#include "tst_wb_xls_write.moc"
