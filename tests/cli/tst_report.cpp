// velmoexcel-cli --report: the CSV read back by python's csv module and by LibreOffice, its
// rows checked against the saved workbooks as openpyxl and xlrd read them.
#include "xlsxfixture.h"
#include "../tools/hostprocess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace fx = xlsxfixture;

// Runs the command-line program with --report on small workbooks and compares the CSV with what
// independent readers find. A Python script run through HostProcess parses the CSV and prints
// JSON, which rows() turns into lists of six fields: workbook, sheet, cell, before, after and
// status. The sheet and cell fields then serve as keys to look up the after text in the saved
// workbook. Every test works under its own file names in one shared temporary directory, so none
// depends on another's output.
class ReportTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Names as the user's system spells them, which is how the report names them back.
    QString path(const QString &name) const { return QDir::toNativeSeparators(m_dir.filePath(name)); }

    // A program that did not start or did not end within two minutes gives -1, which no test
    // expects.
    static int run(const QStringList &arguments)
    {
        QProcess p;
        p.start(QStringLiteral(VELMO_CLI), arguments);
        if (!p.waitForFinished(120000))
            return -1;
        return p.exitCode();
    }
    // A failed script gives an empty object and a warning instead of stopping the test, so the
    // failure shows up in the caller's next comparison, with the script's own message in the log.
    static QJsonObject python(const QString &script, const QStringList &arguments)
    {
        HostProcess p;
        p.start(fx::python(), QStringList{script} + arguments);
        if (!p.waitForFinished(300000) || p.exitCode() != 0) {
            qWarning() << p.readAllStandardError();
            return {};
        }
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }
    // QJsonValue::toString gives an empty string for anything but a string, so the script has to
    // deliver its fields as strings.
    static QList<QStringList> rows(const QJsonObject &read)
    {
        QList<QStringList> out;
        for (const QJsonValue &row : read.value("rows").toArray()) {
            QStringList fields;
            for (const QJsonValue &f : row.toArray())
                fields << f.toString();
            out << fields;
        }
        return out;
    }
    static QJsonObject readCsv(const QString &file)
    {
        return python(QStringLiteral(VELMO_TESTS_DIR "/cli/report_csv.py"), {"rows", file});
    }
    // {sheet: {ref: text}} of a saved workbook, read by openpyxl (.xlsx) or xlrd (.xls).
    static QJsonObject cellsOf(const QString &book)
    {
        if (book.endsWith(".xls"))
            return python(QStringLiteral(VELMO_TESTS_DIR "/workbook/xls_probe.py"), {"cells", book});
        return fx::dump(book).value("sheets").toObject();
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void mixedRunAgainstTheSavedWorkbooks()
    {
        const QString a = path("a.xlsx"), xls = path("lo.xls"), bad = path("bad.xlsx"), report = path("run.csv");
        // B2 holds a comma and quotes and its replacement a line break, the characters that need
        // quoting in CSV. A2 is a number, which the pair 5 to 6 must match as well. No pair
        // matches C3.
        QVERIFY(fx::makeSheet(a, {{"A1", "北京"}, {"B2", "x,\"y\""}, {"C3", "keep"}, {"A2", 5}}));
        QVERIFY(QFile::copy(QStringLiteral(VELMO_TESTS_DIR "/data/xls/lo_mixed.xls"), xls));
        QFile::setPermissions(xls, QFile::ReadOwner | QFile::WriteOwner);
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("plain text");
        // Closing writes out the buffered text, so the program finds the content and not an empty
        // file.
        f.close();

        QCOMPARE(run({"--report", report, "--pair", "北京", "上海", "--pair", "x,\"y\"", "line1\nline2", "--pair", "5", "6",
                      "--pair", "plain", "replaced", a, xls, bad}),
                 1); // bad.xlsx failed
        const QJsonObject read = readCsv(report);
        QVERIFY(read.value("bom").toBool());
        QVERIFY(read.value("crlf").toBool());
        const QList<QStringList> all = rows(read);
        // value(0) gives an empty list when the report could not be read, so this comparison fails
        // cleanly where an index would run past the end.
        QCOMPARE(all.value(0), (QStringList{"workbook", "sheet", "cell", "before", "after", "status"}));

        QMap<QString, QList<QStringList>> byBook;
        for (int i = 1; i < all.size(); ++i) {
            QCOMPARE(all[i].size(), 6);
            byBook[all[i][0]] << all[i];
        }
        // QMap sorts its keys, hence a.xlsx, bad.xlsx, lo.xls and not the order of the command
        // line.
        QCOMPARE(byBook.keys(), (QStringList{a, bad, xls}));
        QCOMPARE(byBook[a].size(), 3);
        QCOMPARE(byBook[bad].size(), 1);
        QCOMPARE(byBook[bad][0][5], QStringLiteral("failed"));
        // In a failed row the after field carries the error message, which has to name the
        // workbook.
        QVERIFY(byBook[bad][0][4].contains(bad));
        QCOMPARE(byBook[xls].size(), 3); // "plain" once, "5" twice

        // Every changed row is what the saved workbook now holds, and nothing else changed.
        for (const QString &book : {a, xls}) {
            const QJsonObject cells = cellsOf(book);
            QSet<QString> seen;
            for (const QStringList &row : byBook[book]) {
                QCOMPARE(row[5], QStringLiteral("changed"));
                QCOMPARE(cells.value(row[1]).toObject().value(row[2]).toString(), row[4]);
                seen << row[2];
            }
            // A cell reported twice would make the set smaller than the list of rows.
            QCOMPARE(seen.size(), byBook[book].size());
        }
        QCOMPARE(cellsOf(a).value("Sheet1").toObject().value("C3").toString(), QStringLiteral("keep"));
        // Collected in a set, so the order of the rows does not matter; the row for A2 becomes
        // "A2=5>6".
        QSet<QString> aCells;
        for (const QStringList &row : byBook[a])
            aCells << row[2] + '=' + row[3] + '>' + row[4];
        QCOMPARE(aCells, (QSet<QString>{"A1=北京>上海", "B2=x,\"y\">line1\nline2", "A2=5>6"}));

        // LibreOffice opens the same file with the same fields, Chinese included.
        const QList<QStringList> lo = rows(python(QStringLiteral(VELMO_TESTS_DIR "/cli/report_csv.py"), {"lo", report}));
        // Equal sizes are checked first because the loop below indexes both lists with the same
        // row number.
        QCOMPARE(lo.size(), all.size());
        for (int i = 0; i < all.size(); ++i)
            for (int c = 0; c < 6; ++c)
                QCOMPARE(lo[i].value(c), all[i][c]);
    }

    void refusedReferenceAndDryRun()
    {
        const QString book = path("position.xlsx"), report = path("position.csv"), dry = path("dry.csv");
        QVERIFY(fx::makeSheet(book, {{"A1", "x"}, {"B2", "旧"}}));
        const QByteArray before = fx::bytes(book);

        // Runs before the real replacement, while the workbook is still as it was made. The report
        // is written although the workbook is not, and its status reads "would change".
        QCOMPARE(run({"--dry-run", "--report", dry, "--pair", "x", "y", book}), 0);
        QCOMPARE(fx::bytes(book), before);
        QCOMPARE(rows(readCsv(dry)).value(1), (QStringList{book, "Sheet1", "A1", "x", "y", "would change"}));

        // With --by-position the find text is a cell reference. "hello" is none, so its pair is
        // refused and the exit code is 1, but the two other pairs are still saved. AB12 does not
        // exist yet and is created, with an empty before field.
        QCOMPARE(run({"--by-position", "--report", report, "--pair", "B2", "新", "--pair", "hello", "x", "--pair", "AB12",
                      "远", book}),
                 1);
        const QList<QStringList> all = rows(readCsv(report));
        QCOMPARE(all.size(), 4);
        QCOMPARE(all[1], (QStringList{book, "Sheet1", "B2", "旧", "新", "changed"}));
        QCOMPARE(all[2].mid(0, 4), (QStringList{book, "Sheet1", "hello", ""}));
        QVERIFY2(all[2][4].contains("hello"), qPrintable(all[2][4]));
        QCOMPARE(all[2][5], QStringLiteral("refused"));
        QCOMPARE(all[3], (QStringList{book, "Sheet1", "AB12", "", "远", "changed"}));
        // The whole sheet is compared: A1 keeps its text and the refused pair has left no cell
        // behind.
        QCOMPARE(fx::cells(book), (QVariantMap{{"A1", "x"}, {"B2", "新"}, {"AB12", "远"}}));
    }

    // Options: every worksheet by name, the skipped formula cell and the ignored pair as rows
    // of their own; the changed rows are what openpyxl and xlrd read from the saved files.
    void optionsGiveSheetsAndSkippedRows()
    {
        // Both formats have to give the same sheets, cells and skipped rows, so one set of
        // expected values serves them.
        for (const QString format : {"xlsx", "xls"}) {
            const QString book = path("options." + format), report = path("options-" + format + ".csv");
            QVERIFY(QFile::copy(QStringLiteral(VELMO_TESTS_DIR "/data/%1/options.%1").arg(format), book));
            QFile::setPermissions(book, QFile::ReadOwner | QFile::WriteOwner);
            // Exit code 0: skipped rows do not make a run fail. The empty find text is ignored,
            // and "oox" is found inside the formula cell's "foox" but not replaced there.
            QCOMPARE(run({"--report", report, "--all-sheets", "--part", "--ignore-case", "--pair", "SECRET", "open",
                          "--pair", "", "x", "--pair", "oox", "OOX", book}),
                     0);
            const QList<QStringList> all = rows(readCsv(report));
            QStringList changed, skipped;
            const QJsonObject cells = cellsOf(book);
            for (const QStringList &row : all.mid(1)) {
                QCOMPARE(row[0], book);
                if (row[5] == QLatin1String("changed")) {
                    QCOMPARE(cells.value(row[1]).toObject().value(row[2]).toString(), row[4]);
                    changed << row[1] + '!' + row[2];
                } else {
                    QCOMPARE(row[5], QStringLiteral("skipped"));
                    skipped << row[1] + '!' + row[2] + '=' + row[3];
                }
            }
            // Only the changed cells are sorted; the skipped rows below are compared in the order
            // of the report.
            changed.sort();
            // Deep's cells are B2 and C3: its used range B2:C3 is examined whole.
            QCOMPARE(changed, (QStringList{"Data!A15", "Deep!B2", "Deep!C3", "Hidden!A1", "It's!A1", "My Sheet!A1"}));
            // The ignored pair has no sheet, cell or before text, so joining its empty fields
            // leaves just "!=".
            QCOMPARE(skipped, (QStringList{"!=", "Data!A5=foox"})); // the empty find text, then the formula
        }
    }

    // Texts that a spreadsheet would run as formulas (or links through them) are written with a
    // leading apostrophe: python's csv module reads that text back, LibreOffice makes no formula.
    void formulaLikeTextsStayText()
    {
        const QString book = path("hostile.xlsx"), report = path("hostile.csv");
        const QStringList hostile{"=1+1", "+1+1", "-1+1", "@SUM(1)", "\t=1+1", "\r=1+1",
                                  "=HYPERLINK(\"http://example.com\",\"x\")", "plain -1", "1-1"};
        QVariantMap cells;
        QStringList arguments{"--report", report};
        for (int i = 0; i < hostile.size(); ++i) {
            // A1 to A9 hold x1 to x9, and each pair turns one of them into one of the texts. With
            // nine texts no name is the beginning of another, as x1 would be of x10.
            cells.insert(QStringLiteral("A%1").arg(i + 1), QStringLiteral("x%1").arg(i + 1));
            arguments << "--pair" << QStringLiteral("x%1").arg(i + 1) << hostile.at(i);
        }
        QVERIFY(fx::makeSheet(book, cells));
        QCOMPARE(run(arguments << book), 0);

        const QList<QStringList> all = rows(readCsv(report));
        QCOMPARE(all.size(), hostile.size() + 1);
        for (int i = 0; i < hostile.size(); ++i) {
            const QString &text = hostile.at(i);
            // Only the first character decides: "=1+1" gets the apostrophe, while "plain -1" and
            // "1-1" have their sign further in and stay unchanged.
            const bool guarded = QString("=+-@\t\r").contains(text.front());
            // Row 0 is the header, so the text with index i is expected in row i + 1, in the order
            // of the cells.
            QCOMPARE(all[i + 1][4], guarded ? '\'' + text : text);
            QCOMPARE(all[i + 1][3], QStringLiteral("x%1").arg(i + 1));
        }
        const QList<QStringList> lo = rows(python(QStringLiteral(VELMO_TESTS_DIR "/cli/report_csv.py"), {"lo", report}));
        QCOMPARE(lo.size(), all.size());
        for (const QStringList &row : lo)
            for (const QString &field : row)
                QVERIFY2(!field.startsWith("formula:"), qPrintable(field));
    }

    void anUnwritableReportFails()
    {
        const QString book = path("r.xlsx");
        QVERIFY(fx::makeSheet(book, {{"A1", "x"}}));
        // The workbook and the pair are fine, so the exit code 1 comes from the report, whose
        // folder does not exist.
        QCOMPARE(run({"--report", path("no/such/folder/r.csv"), "--pair", "x", "y", book}), 1);
    }
};

QTEST_GUILESS_MAIN(ReportTest)
#include "tst_report.moc"
