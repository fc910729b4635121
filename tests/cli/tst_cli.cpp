// velmoexcel-cli end to end, on workbooks made and checked by openpyxl.
#include "xlsxfixture.h"
#include "../tools/hostprocess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace fx = xlsxfixture;

// Runs the built command-line program as a child process on workbooks in one temporary folder,
// then reads the files back to see what was really written. A test prepares its input through fx
// or copies a fixture, calls run(), and compares the exit code, both output streams and the cells
// or bytes on disk. The expected exit codes fall into three groups: 0 for a run without failures,
// 1 when a workbook or an undo failed, 2 when the arguments or pairs were refused. The tests share
// m_dir, so each uses file names of its own.
class CliTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // What one run left behind. The streams are kept apart because the tests expect result lines
    // in out and problems in err.
    struct Result
    {
        // Stays -1 when the program does not start or finish in time, a value no test expects, so
        // such a run fails at its first exit code check.
        int exitCode = -1;
        QStringList out;
        QStringList err;
    };

    // Names as the user's system spells them, which is how the tool names them back.
    static QString native(const QString &path) { return QDir::toNativeSeparators(path); }
    // Absolute path inside the temporary folder, already in native form, so it can be compared
    // directly with the start of an output line.
    QString path(const QString &name) const { return native(m_dir.filePath(name)); }

    static Result run(const QStringList &arguments)
    {
        QProcess p;
        p.start(QStringLiteral(VELMO_CLI), arguments);
        Result r;
        // False for a program that could not be started as well as for one still running after two
        // minutes. The early return leaves both lists empty, and the destructor of p then kills a
        // process that still runs.
        if (!p.waitForFinished(120000))
            return r;
        r.exitCode = p.exitCode();
        // UTF-8 (the suite's locale; Windows writes it to every pipe), lines ending with CR LF on
        // Windows.
        static const QRegularExpression lineEnd(QStringLiteral("\r?\n"));
        // Skipping empty parts drops the piece after the last line end, so size() counts lines of
        // text: "a\nb\n" gives 2, not 3.
        r.out = QString::fromUtf8(p.readAllStandardOutput()).split(lineEnd, Qt::SkipEmptyParts);
        r.err = QString::fromUtf8(p.readAllStandardError()).split(lineEnd, Qt::SkipEmptyParts);
        return r;
    }

private slots:
    // A failure here makes Qt Test skip all test functions, since none could create its files.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void replacesInEveryWorkbookAndReportsEach()
    {
        const QString a = path("a.xlsx"), b = path("b.xlsx");
        QVERIFY(fx::makeSheet(a, {{"A1", "x"}, {"A2", "keep"}}));
        QVERIFY(fx::makeSheet(b, {{"A1", "y"}, {"B1", 5}}));
        // Pairs act one after the other on the same cell: A1 of a goes from x to y by the first
        // pair and from y to z by the second, yet counts as one changed cell. In b the y becomes z
        // and the number 5 is found by the text "5", which makes two.
        const Result r = run({"--pair", "x", "y", "--pair", "y", "z", "--pair", "5", "6", a, b});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.err.isEmpty());
        QCOMPARE(r.out.size(), 2);
        // Looked up with contains(), so the order in which the two workbooks are reported is left
        // open.
        QVERIFY(r.out.contains(a + ": 1 cell changed"));
        QVERIFY(r.out.contains(b + ": 2 cells changed"));
        QCOMPARE(fx::cells(a), (QVariantMap{{"A1", "z"}, {"A2", "keep"}}));
        QCOMPARE(fx::cells(b), (QVariantMap{{"A1", "z"}, {"B1", "6"}}));
    }

    void replacesInAnXlsWorkbook()
    {
        // An .xls made by LibreOffice goes through the same model; xlrd reads the result.
        const QString book = path("lo.xls");
        QVERIFY(QFile::copy(QStringLiteral(VELMO_TESTS_DIR "/data/xls/lo_mixed.xls"), book));
        // QFile::copy() takes over the permissions of the source. If the fixtures are read-only
        // the copy would be too, and the tool could not save it.
        QFile::setPermissions(book, QFile::ReadOwner | QFile::WriteOwner);
        // Four pairs change five cells: A1, B13 and B101 by one pair each, A2 and E11 both by the
        // pair for 5.
        const Result r = run({"--pair", "plain", "replaced", "--pair", "5", "6", "--pair", "24", "twenty-four",
                              "--pair", "字符串 0100", "中文", book});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err.join('\n')));
        QCOMPARE(r.out, QStringList{book + ": 5 cells changed"}); // "5" is in A2 and E11
        HostProcess probe;
        probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VELMO_TESTS_DIR "/workbook/xls_probe.py"), "cells", book});
        QVERIFY(probe.waitForFinished(60000));
        const QJsonObject data = QJsonDocument::fromJson(probe.readAllStandardOutput()).object()["Data"].toObject();
        QCOMPARE(data["A1"].toString(), QStringLiteral("replaced"));
        QCOMPARE(data["A2"].toString(), QStringLiteral("6"));
        QCOMPARE(data["B13"].toString(), QStringLiteral("twenty-four"));
        QCOMPARE(data["B101"].toString(), QStringLiteral("中文"));
        QCOMPARE(data["E11"].toString(), QStringLiteral("6")); // inside a MulRk
        // Matches no pair, so the number next to the changed B13 has to come through the save as
        // it was.
        QCOMPARE(data["B14"].toString(), QStringLiteral("26"));
    }

    void pairsFileWithEscapes()
    {
        const QString book = path("escapes.xlsx"), pairs = path("pairs.tsv");
        QVERIFY(fx::makeSheet(book, {{"A1", "a\\b"}, {"A2", "tab\there"}}));
        // After C++ has read the literal, the file holds two lines with a real TAB between find
        // and replacement; the other backslashes are for the tool to resolve. The first line ends
        // with CR LF and the second with LF alone, and the CR must not end up in the replacement.
        QVERIFY(fx::writeBytes(pairs, "a\\\\b\tline1\\nline2\r\ntab\\there\tC:\\temp\n"));
        const Result r = run({"--pairs", pairs, book});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QStringList{book + ": 2 cells changed"});
        // The "\t" in "C:\temp" is a TAB here as well: the pairs file holds backslash and t, which
        // the tool reads as an escape, so A2 becomes "C:", a TAB and "emp". A literal backslash
        // has to be doubled, as in the find text of the first line.
        QCOMPARE(fx::cells(book), (QVariantMap{{"A1", "line1\nline2"}, {"A2", "C:\temp"}}));
    }

    void byPositionAndDryRun()
    {
        const QString book = path("position.xlsx");
        QVERIFY(fx::makeSheet(book, {{"A1", "x"}}));
        const QByteArray original = fx::bytes(book);
        // With --by-position the first value of a pair is a cell, not a text to find. C3 does not
        // exist in the sheet yet and still counts as one change.
        Result r = run({"--by-position", "--dry-run", "--pair", "C3", "new", book});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QStringList{book + ": 1 cell would change"});
        // Compares bytes rather than cells, because a file saved again with equal cells would also
        // break the promise of a dry run.
        QCOMPARE(fx::bytes(book), original);
        r = run({"--by-position", "--jobs", "1", "--pair", "C3", "new", book});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(fx::cells(book), (QVariantMap{{"A1", "x"}, {"C3", "new"}}));
    }

    void badWorkbooksFailAloneAndWriteNothing()
    {
        const QString good = path("good.xlsx"), notBook = path("notes.xlsx"), missing = path("missing.xlsx");
        QVERIFY(fx::makeSheet(good, {{"A1", "x"}}));
        QVERIFY(fx::writeBytes(notBook, "plain text"));
        // Three of the four arguments fail, each for another reason: no file, no workbook, and a
        // second mention of good. The first mention is still processed, so the exit code is 1
        // although one workbook was changed.
        const Result r = run({"--pair", "x", "y", missing, notBook, good, good});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QStringList{good + ": 1 cell changed"});
        // Finds the first error line about path p. The colon or space after the path is required
        // so that a longer path with the same beginning is not taken for it. With no such line the
        // result is empty and the checks below fail.
        auto errorFor = [&](const QString &p) {
            for (const QString &line : r.err)
                if (line.startsWith(p + ": ") || line.startsWith(p + " "))
                    return line;
            return QString();
        };
        QVERIFY2(errorFor(missing).contains("no such file"), qPrintable(r.err.join('\n')));
        QVERIFY2(!errorFor(notBook).isEmpty(), qPrintable(r.err.join('\n')));
        QVERIFY2(errorFor(good).contains("listed more than once"), qPrintable(r.err.join('\n')));
        QCOMPARE(fx::bytes(notBook), QByteArray("plain text"));
        QCOMPARE(fx::cells(good), (QVariantMap{{"A1", "y"}}));
    }

    // The options on a workbook made by xlsxwriter (hidden, very hidden and quoted sheets, a
    // formula), read back by openpyxl; the same through LibreOffice's .xls of it.
    void optionsEndToEnd()
    {
        // Both formats go through the same runs and must give the same counts. The runs of one
        // round work on the same file, so each starts from what the one before it saved; changing
        // their order changes the expected numbers.
        for (const QString format : {"xlsx", "xls"}) {
            const QString book = path("options." + format);
            // QFile::copy() does not overwrite, so a file of that name has to go first.
            QFile::remove(book);
            QVERIFY(QFile::copy(QStringLiteral(VELMO_TESTS_DIR "/data/%1/options.%1").arg(format), book));
            QFile::setPermissions(book, QFile::ReadOwner | QFile::WriteOwner);

            // The second pair has an empty find text, which could match anywhere in a cell when
            // --part is set. It is ignored with a warning that counts pairs from 1, while the
            // first pair still does its work and the exit code stays 0.
            Result r = run({"--all-sheets", "--part", "--ignore-case", "--pair", "SECRET", "open", "--pair", "", "x", book});
            QCOMPARE(r.exitCode, 0);
            QCOMPARE(r.out, QStringList{book + ": 6 cells changed"});
            QCOMPARE(r.err.size(), 1);
            QVERIFY2(r.err.first().contains("--pair 2: an empty find text"), qPrintable(r.err.join('\n')));

            // The text occurs only in a formula cell. That cell is reported on stderr and not
            // changed, and a match of this kind is no failure, so the exit code is 0.
            r = run({"--part", "--pair", "oox", "OOX", book});
            QCOMPARE(r.exitCode, 0);
            QCOMPARE(r.out, QStringList{book + ": 0 cells changed"});
            QVERIFY2(r.err.join('\n').contains(book + ": 1 formula cell matched"), qPrintable(r.err.join('\n')));

            // One position names a sheet that does not exist, the other a sheet whose name holds
            // an apostrophe, doubled inside the quotes: 'It''s'!B2 is B2 on It's. The bad position
            // gives exit code 1 but does not keep the good one from being written.
            r = run({"--by-position", "--all-sheets", "--pair", "Nope!A1", "z", "--pair", "'It''s'!B2", "q", book});
            QCOMPARE(r.exitCode, 1);
            QCOMPARE(r.out, QStringList{book + ": 1 cell changed"});
            QVERIFY2(r.err.join('\n').contains(book) && r.err.join('\n').contains("\"Nope\""), qPrintable(r.err.join('\n')));

            r = run({"--regex", "--ignore-width", "--pair", "^(\\w+) bar", "\\1-bar", book});
            QCOMPARE(r.exitCode, 0);
            QCOMPARE(r.out, QStringList{book + ": 0 cells changed"}); // whole text: "foo bar foo" does not match
            // With --part the expression may cover a piece of the text: "foo bar" is matched, \1
            // is "foo", and the untouched " foo" follows, giving "foo-bar foo".
            r = run({"--regex", "--part", "--pair", "^(\\w+) bar", "\\1-bar", book});
            QCOMPARE(r.out, QStringList{book + ": 1 cell changed"});
            // Only the .xlsx is read back cell by cell, sheet by sheet; for the .xls the counts
            // and messages above are the check.
            if (format == "xlsx") {
                const QJsonObject sheets = fx::dump(book).value("sheets").toObject();
                QCOMPARE(sheets.value("Data").toObject().value("A1").toString(), QString("foo-bar foo"));
                QCOMPARE(sheets.value("Data").toObject().value("A15").toString(), QString("open"));
                QCOMPARE(sheets.value("Deep").toObject().value("B2").toString(), QString("open"));
                QCOMPARE(sheets.value("Deep").toObject().value("C3").toString(), QString("open")); // its used range B2:C3, whole
                QCOMPARE(sheets.value("It's").toObject().value("B2").toString(), QString("q"));
            }
        }
    }

    // A bad expression is an error in the arguments, not in a workbook: the run ends with exit
    // code 2 before anything is written, even though the pair before it is valid.
    void invalidExpressionsStopTheRun()
    {
        const QString book = path("regex.xlsx"), pairs = path("regex.tsv");
        QVERIFY(fx::makeSheet(book, {{"A1", "a"}}));
        QVERIFY(fx::writeBytes(pairs, "a\tb\n[x\ty\n"));
        const QByteArray original = fx::bytes(book);
        Result r = run({"--regex", "--pairs", pairs, book});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.join('\n').contains("line 2") && r.err.join('\n').contains("[x"), qPrintable(r.err.join('\n')));
        r = run({"--regex", "--pair", "a", "b", "--pair", "(", "c", book});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.join('\n').contains("\"(\""), qPrintable(r.err.join('\n')));
        QCOMPARE(fx::bytes(book), original);
        QVERIFY(r.out.isEmpty());
    }

    void backupThenUndo()
    {
        const QString a = path("undo_a.xlsx"), b = path("undo_b.xlsx"), backups = path("undo backups");
        QVERIFY(fx::makeSheet(a, {{"A1", "x"}}));
        QVERIFY(fx::makeSheet(b, {{"A1", "x"}}));
        const QByteArray aBefore = fx::bytes(a);
        Result r = run({"--backup", backups, "--dry-run", "--pair", "x", "y", a, b});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(!QFileInfo::exists(backups)); // a dry run saves nothing, so keeps nothing
        r = run({"--backup", backups, "--pair", "x", "y", a, b});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(QFileInfo::exists(backups + "/manifest.tsv"));
        // Writes b anew after the backup was made. Undo must notice that the file is no longer
        // what the run saved, or it would throw this later edit away.
        QVERIFY(fx::makeSheet(b, {{"A1", "edited later"}}));

        r = run({"--undo", backups});
        // One workbook restored and one left alone counts as a failure overall, hence 1, while the
        // restored one is still reported on stdout.
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QStringList{a + ": restored"});
        QCOMPARE(r.err.size(), 1);
        QVERIFY2(r.err[0].startsWith(b + ": left alone"), qPrintable(r.err.join('\n')));
        // Restoring brings back the very bytes of the file, not just equal cells.
        QCOMPARE(fx::bytes(a), aBefore);
        QCOMPARE(fx::cells(b), (QVariantMap{{"A1", "edited later"}}));

        // Undo and pairs together contradict each other and are refused as a usage error with 2. A
        // folder without a manifest is a valid request that fails, so it gives 1.
        r = run({"--undo", backups, "--pair", "x", "y"});
        QCOMPARE(r.exitCode, 2);
        r = run({"--undo", path("nowhere")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.join('\n').contains("manifest.tsv"));
    }

    // A folder stands for its workbooks, in name order; other programs' owner and lock files,
    // and XML files that are no spreadsheet, are left out.
    void foldersStandForTheirWorkbooks()
    {
        const QString folder = path("folder run");
        QVERIFY(QDir().mkpath(folder + "/sub"));
        // Covers a suffix in capitals, the .xlsm suffix and a workbook one level down, which only
        // the --recursive run may find.
        for (const char *name : {"a.xlsx", "B.XLSX", "c.xlsm", "sub/f.xlsx"})
            QVERIFY(fx::makeSheet(folder + '/' + name, {{"A1", "x"}}));
        QVERIFY(QFile::copy(QStringLiteral(VELMO_TESTS_DIR "/data/xmlss/excel_style.xml"), folder + "/d.xml"));
        QVERIFY(fx::writeBytes(folder + "/e.xml", "<?xml version=\"1.0\"?><notes>x</notes>"));
        // Does two jobs: as a file in the folder it must not be taken for a workbook, and as an
        // owner file beside a.xlsx it makes the writing run further down refuse that workbook. The
        // dry run still lists a.xlsx and ends with 0.
        QVERIFY(fx::writeBytes(folder + "/~$a.xlsx", QByteArray(165, '\0')));
        QVERIFY(fx::writeBytes(folder + "/.~lock.a.xlsx#", ",me,host,18.12.2026 10:00,file:///x;"));
        const QString report = path("folder.csv");
        Result r = run({"--dry-run", "--report", report, "--pair", "x", "y", folder});
        QCOMPARE(r.exitCode, 0);
        QStringList names;
        // Cuts at the first colon followed by a space, so the colon after a Windows drive letter
        // stays in the path.
        for (const QString &line : r.out)
            names << line.section(": ", 0, 0);
        // Sorting by character code puts B.XLSX before a.xlsx, as capitals come first. This is
        // only the order of the comparison; the order of the scan is checked below through the
        // report and ignores case.
        names.sort();
        QCOMPARE(names, (QStringList{native(folder + "/B.XLSX"), native(folder + "/a.xlsx"), native(folder + "/c.xlsm"),
                                     native(folder + "/d.xml")}));
        // The report lists the workbooks in the order of the scan.
        QStringList order;
        QFile csv(report);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // mid(1) skips the header line. A workbook may have several rows, so a path is kept at its
        // first appearance only. d.xml was listed on stdout but has no row here.
        for (const QByteArray &line : csv.readAll().split('\n').mid(1))
            if (!line.isEmpty() && !order.contains(QString::fromUtf8(line.split(',').first())))
                order << QString::fromUtf8(line.split(',').first());
        QCOMPARE(order, (QStringList{native(folder + "/a.xlsx"), native(folder + "/B.XLSX"), native(folder + "/c.xlsm")}));

        r = run({"--recursive", "--pair", "x", "y", folder});
        QCOMPARE(r.exitCode, 1); // a.xlsx is open in another program
        // Five workbooks are found with the subfolder included; a.xlsx is refused, which leaves
        // B.XLSX, c.xlsm, d.xml and sub/f.xlsx.
        QCOMPARE(r.out.size(), 4);
        QVERIFY(r.out.contains(native(folder + "/sub/f.xlsx") + ": 1 cell changed"));
        QCOMPARE(fx::cells(folder + "/sub/f.xlsx"), (QVariantMap{{"A1", "y"}}));

        const QString empty = path("no workbooks");
        QVERIFY(QDir().mkpath(empty));
        // An empty folder is worth a message but is no failure.
        r = run({"--pair", "x", "y", empty});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.err.join('\n').contains("no workbook in folder"));
    }

    // A workbook with an owner file (Excel, WPS) or a lock file (LibreOffice) beside it is
    // not written: the message names the user recorded there; the other workbooks go on.
    void workbooksOpenElsewhereAreNotWritten_data()
    {
        QTest::addColumn<QString>("lockName");
        QTest::addColumn<QByteArray>("lock");
        QTest::addColumn<QString>("user");
        // Excel's owner file: the name after a length byte in a 54-byte field, then in UTF-16.
        const auto owner = [](const QString &name, const QByteArray &ansi) {
            QByteArray bytes(165, ' ');
            bytes[0] = char(ansi.size());
            bytes.replace(1, ansi.size(), ansi);
            bytes[54] = char(name.size());
            bytes[55] = 0;
            bytes.replace(56, 2 * name.size(), QByteArray(reinterpret_cast<const char *>(name.utf16()), 2 * name.size()));
            return bytes;
        };
        QTest::newRow("Excel") << "~$open.xlsx" << owner("张三", QByteArray("\xd5\xc5\xc8\xfd")) << "张三";
        // Ends after 54 bytes, so there is no UTF-16 name and the byte string has to serve. The
        // literal is split because a hex escape takes every hex digit that follows, and the A of
        // the name would become part of it.
        QTest::newRow("Excel, byte string only") << "~$open.xlsx" << QByteArray("\x05" "Alice").leftJustified(54, ' ') << "Alice";
        QTest::newRow("LibreOffice") << ".~lock.open.xlsx#" << QByteArray("李四,lisi,host,18.12.2026 10:00,file:///home/lisi/.config/libreoffice/4;")
                                     << "李四";
        // The first field is empty, so the name is taken from the second.
        QTest::newRow("LibreOffice, no full name") << ".~lock.open.xlsx#" << QByteArray(",lisi,host,18.12.2026 10:00,file:///x;")
                                                   << "lisi";
        // A file without content still marks the workbook as open; there is just no name to show.
        QTest::newRow("unreadable owner file") << "~$open.xlsx" << QByteArray() << "";
    }
    void workbooksOpenElsewhereAreNotWritten()
    {
        QFETCH(QString, lockName);
        QFETCH(QByteArray, lock);
        QFETCH(QString, user);
        const QString folder = path("open elsewhere");
        // The rows share one folder name. A lock file or backup left by the previous row would
        // change the outcome of this one.
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        const QString open = native(folder + "/open.xlsx"), other = native(folder + "/other.xlsx"), backups = native(folder + "/backups");
        QVERIFY(fx::makeSheet(open, {{"A1", "x"}}));
        QVERIFY(fx::makeSheet(other, {{"A1", "x"}}));
        QVERIFY(fx::writeBytes(folder + '/' + lockName, lock));
        const QByteArray before = fx::bytes(open);

        Result r = run({"--backup", backups, "--pair", "x", "y", open, other});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QStringList{other + ": 1 cell changed"});
        const QString message = r.err.join('\n');
        QVERIFY2(message.contains(open + " is open in another program"), qPrintable(message));
        QVERIFY2(message.contains(native(folder + '/' + lockName)), qPrintable(message));
        if (!user.isEmpty())
            QVERIFY2(message.contains("(by " + user + ")"), qPrintable(message));
        QCOMPARE(fx::bytes(open), before);
        // Names that begin with a dot are hidden on Unix and would be missing without the Hidden
        // flag. The backups folder is not listed because only files are asked for.
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden), expected{lockName, "open.xlsx", "other.xlsx"};
        left.sort();
        expected.sort();
        QCOMPARE(left, expected); // no temporary file left behind
        // Only the workbook that was written has a backup; the refused one leaves no copy.
        QCOMPARE(QDir(backups).entryList(QDir::Files), (QStringList{"manifest.tsv", "other.xlsx"}));

        // Undo does not write over a workbook open elsewhere either.
        QVERIFY(fx::writeBytes(folder + "/~$other.xlsx", QByteArray()));
        const QByteArray otherSaved = fx::bytes(other);
        r = run({"--undo", backups});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.join('\n').contains(other + " is open in another program"), qPrintable(r.err.join('\n')));
        QCOMPARE(fx::bytes(other), otherSaved);
        QVERIFY(QFile::remove(folder + "/~$other.xlsx"));

        // Closed there: the next run writes it.
        QVERIFY(QFile::remove(folder + '/' + lockName));
        r = run({"--pair", "x", "y", open});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(fx::cells(open), (QVariantMap{{"A1", "y"}}));
    }

    // BADPAIRS, NOFILE and WORKBOOK are placeholders that usageErrors() replaces with paths in the
    // temporary folder.
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing") << QStringList{} << "--pairs FILE or --pair";
        QTest::newRow("pairs file line without TAB") << QStringList{"--pairs", "BADPAIRS", "WORKBOOK"} << "line 2 has no TAB";
        QTest::newRow("unreadable pairs file") << QStringList{"--pairs", "NOFILE", "WORKBOOK"} << "NOFILE";
        QTest::newRow("position with a content option") << QStringList{"--by-position", "--ignore-case", "--pair", "A1", "x", "WORKBOOK"}
                                                        << "--by-position cannot be combined";
    }
    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const QString book = path("usage.xlsx"), bad = path("bad.tsv");
        QVERIFY(fx::makeSheet(book, {{"A1", "a"}}));
        QVERIFY(fx::writeBytes(bad, "a\tb\nc\n"));
        const QByteArray original = fx::bytes(book);
        arguments.replaceInStrings("BADPAIRS", bad).replaceInStrings("NOFILE", path("nofile.tsv")).replaceInStrings("WORKBOOK", book);
        // The expected message for the unreadable file is its path, so the same placeholder is
        // filled in here too.
        message.replace("NOFILE", path("nofile.tsv"));
        const Result r = run(arguments);
        // Every usage error ends with 2, shows the usage text on stderr, prints nothing on stdout
        // and leaves the workbook as it was.
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.join('\n').contains(message), qPrintable(r.err.join('\n')));
        QVERIFY(r.err.join('\n').contains("Usage: velmoexcel-cli"));
        QVERIFY(r.out.isEmpty());
        QCOMPARE(fx::bytes(book), original);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(CliTest)
#include "tst_cli.moc"
