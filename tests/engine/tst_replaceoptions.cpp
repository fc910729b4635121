// The replace options through the engine, on workbooks made by other programs (xlsxwriter,
// and LibreOffice's .xls conversion of the same workbook): each case runs on a copy of both,
// saves, and reads the cells back from the saved file.
#include "changelog.h"
#include "exceldriver.h"
#include "memoryworkbook.h"
#include "pairmatcher.h"
#include "rep.h"
#include "replacealgorithm.h"
#include "sheetreference.h"
#include "../tools/hostprocess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using Pairs = QVector<ReplacePair>;
using Cells = QMap<QString, QString>; // "Sheet!A1" -> text

namespace {

// Turns a row's short option words into ReplaceOptions. A word that is absent leaves its option
// off, and an unknown word is ignored. "case" and "width" switch on ignoring the difference, not
// respecting it.
ReplaceOptions parseOptions(const QString &flags)
{
    ReplaceOptions o;
    const QStringList words = flags.split(' ', Qt::SkipEmptyParts);
    o.scope = words.contains("all") ? ReplaceOptions::Scope::Workbook : ReplaceOptions::Scope::ActiveSheet;
    o.partOfCell = words.contains("part");
    o.ignoreCase = words.contains("case");
    o.ignoreWidth = words.contains("width");
    o.regex = words.contains("regex");
    return o;
}

QString fixture(const QString &format)
{
    // The format is both the folder and the suffix: "xls" gives /data/xls/options.xls, since arg()
    // fills each %1.
    return QStringLiteral(VELMO_TESTS_DIR "/data/%1/options.%1").arg(format);
}

} // namespace

// The data functions describe a fixture, the option words, the pairs and the expected cells. The
// test functions copy the fixture into m_dir, replace through the driver or a Rep worker, and open
// the saved file again with a new reader. Two tests need no workbook file at all for their main
// check: the random one compares cells in memory, and those on expressions and sheet names call
// the parser directly.
class ReplaceOptionsTest : public QObject
{
    Q_OBJECT

private:
    // Tests reuse file names in this directory, so each removes the old copy before it makes a new
    // one.
    QTemporaryDir m_dir;

    // Adds one row per format, so the same expectation is held against each of them. The map of
    // cells is a selection to look at, not the full contents; the number of changed cells catches
    // changes elsewhere. With byContent false, the first half of a pair is a cell reference
    // instead of a text.
    void addCase(const char *name, const QString &options, bool byContent, const Pairs &pairs, const Cells &after,
                 int changed, int skipped = 0, int refused = 0, const QStringList &formats = {"xlsx", "xls"})
    {
        for (const QString &format : formats)
            QTest::newRow(qPrintable(QStringLiteral("%1 (%2)").arg(name, format)))
                << format << options << byContent << pairs << after << changed << skipped << refused;
    }

private slots:
    void throughTheEngine_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("options");
        QTest::addColumn<bool>("byContent");
        QTest::addColumn<Pairs>("pairs");
        QTest::addColumn<Cells>("after");
        QTest::addColumn<int>("changed");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<int>("refused");

        // Defaults: the whole text, exactly, on the active sheet only.
        addCase("defaults", "", true, {{"foo bar foo", "X"}, {"foo", "no"}, {"secret", "s"}, {"abc", "no"}},
                {{"Data!A1", "X"}, {"Data!A5", "foox"}, {"Data!A8", "Abc"}, {"Data!A15", "s"}, {"Hidden!A1", "secret"}}, 3);

        // Part of the cell.
        addCase("part: a chain sees the result of the pairs before", "part", true, {{"foo", "bar"}, {"bar", "baz"}},
                {{"Data!A1", "baz baz baz"}, {"Data!C1", "baz"}}, 2, 1);
        // A2 holds "aaa". The match at the start takes two characters and the search goes on
        // behind it, where a single a is left, so the result is "ba".
        addCase("part: occurrences do not overlap", "part", true, {{"aa", "b"}}, {{"Data!A2", "ba"}}, 1);
        // In part mode an empty find text would match between any two characters, so such a pair
        // does nothing, while the pair after it still applies.
        addCase("part: an empty find text is ignored", "part", true, {{"", "X"}, {"qz", "Q"}},
                {{"Data!A9", "Q"}, {"Data!A13", "ｶﾀｶﾅ"}}, 1);
        // "12345" becomes "1945" by the first pair and "19045" by the second. "42" becomes "042",
        // and the year 2023 in A10 becomes "209".
        addCase("part: numbers through their text form", "part", true, {{"23", "9"}, {"4", "04"}},
                {{"Data!A3", "19045"}, {"Data!A4", "042"}, {"Data!A10", "209-01-05 report"}}, 3);
        // A5 shows "foox" as the result of a formula. It matches, but replacing inside a result
        // would destroy the formula, so the cell is counted as skipped and keeps its value.
        addCase("part: formula cells are skipped", "part", true, {{"oox", "OOX"}}, {{"Data!A5", "foox"}}, 0, 1);
        // Inserted text is not searched again by the same pair: "aaa" gives six letters, where a
        // repeated search would never end.
        addCase("part: the replacement may hold the find text", "part", true, {{"a", "aa"}}, {{"Data!A2", "aaaaaa"}, {"Data!B1", "red aand blue"}}, 7);

        // Case.
        addCase("case: whole", "case", true, {{"ABC", "1"}, {"ABC ABC", "2"}}, {{"Data!A8", "1"}, {"Data!A11", "2"}}, 2);
        // Full folding makes ß equal to ss, so "STRASSE" finds the cell "Straße" although the two
        // differ in length.
        addCase("case: full folding, whole", "case", true, {{"STRASSE", "street"}}, {{"Data!A6", "street"}}, 1);
        // The two letters SS match the single ß, and just that one character of the cell is
        // replaced.
        addCase("case: full folding, part", "case part", true, {{"SS", "_"}, {"Bar", "Y"}},
                {{"Data!A6", "Stra_e"}, {"Data!A1", "foo Y foo"}}, 2);
        addCase("case: off by default", "part", true, {{"ABC", "1"}}, {{"Data!A11", "1 abc"}, {"Data!A8", "Abc"}}, 1);

        // Width.
        addCase("width: full-width forms equal ASCII", "width", true, {{"ABC123", "w"}}, {{"Data!A7", "w"}}, 1);
        // Ignoring width makes Ａ equal to A but not to a, so the lower-case find text changes
        // nothing here.
        addCase("width: lower case needs both options", "width", true, {{"abc123", "w"}}, {{"Data!A7", "ＡＢＣ１２３"}}, 0);
        addCase("width and case", "width case", true, {{"abc123", "w"}}, {{"Data!A7", "w"}}, 1);
        // Matching on folded text must still cut the original at the right place: C1 covers the
        // full-width Ｃ１, and the characters around it keep their width.
        addCase("width: part keeps exact positions", "width part", true, {{"(", "["}, {")", "]"}, {"C1", "c"}},
                {{"Data!A12", "中文[全角]"}, {"Data!A7", "ＡＢc２３"}}, 2);
        // Folding covers the full-width forms of ASCII and nothing more, so half-width ｶ is not カ
        // and ① is not 1. The third changed cell is A10, whose date contains a 1.
        addCase("width: katakana and circled digits stay", "width part", true, {{"カ", "k"}, {"1", "one"}},
                {{"Data!A13", "ｶﾀｶﾅ"}, {"Data!A14", "①"}, {"Data!A3", "one2345"}, {"Data!A7", "ＡＢＣone２３"}}, 3);

        // Regular expressions.
        addCase("regex: whole text must match", "regex", true, {{"q|qz", "Q"}, {"fo+", "F"}}, {{"Data!A9", "Q"}, {"Data!A1", "foo bar foo"}, {"Data!C1", "F"}}, 2);
        // The groups of "2023-01-05 report" are put back in reverse order. The replacement ends in
        // two backslashes once C++ has read the literal, and those stand for one backslash in the
        // result.
        addCase("regex: groups and a backslash", "regex", true, {{"(\\d+)-(\\d+)-(\\d+) (.*)", "\\4 \\3/\\2/\\1 \\\\"}},
                {{"Data!A10", "report 05/01/2023 \\"}}, 1);
        // C1 goes from "foo" to "X", so o$ no longer matches it. A1 still ends in o after the
        // first pair and gets its 0. The formula in A5 begins with foo and is counted as skipped.
        addCase("regex: part with anchors", "regex part", true, {{"^foo", "X"}, {"o$", "0"}},
                {{"Data!A1", "X bar fo0"}, {"Data!C1", "X"}}, 2, 1);
        // The expression itself is written in full-width lower case, so both options have to apply
        // to its letters as well as to the cell, and \d has to accept full-width digits.
        addCase("regex: case and width apply", "regex case width", true, {{"^ａｂｃ\\d+$", "r"}}, {{"Data!A7", "r"}}, 1);
        // Matching ignores case and width, but \1 and \2 return what the cell holds: the
        // full-width ＢＣ comes back as ＣＢ and the BC in A11 as CB.
        addCase("regex: groups give the cell's own characters", "regex case width part", true, {{"(b)(c)", "[\\2\\1]"}},
                {{"Data!A7", "Ａ[ＣＢ]１２３"}, {"Data!A11", "A[CB] a[cb]"}, {"Data!A8", "A[cb]"}}, 3);

        // Scope.
        addCase("scope: every worksheet, hidden and very hidden", "all", true, {{"secret", "open"}},
                {{"Data!A15", "open"}, {"Hidden!A1", "open"}, {"Deep!B2", "open"}, {"Deep!C3", "open"},
                 {"My Sheet!A1", "open"}, {"It's!A1", "open"}}, 6);

        // Positions that name a sheet.
        addCase("position: qualified, quoted, unknown", "", false,
                {{"'My Sheet'!B2", "v"}, {"Deep!C3", "h"}, {"'It''s'!A2", "q"}, {"Nope!A1", "z"}, {"C9", "active"}},
                {{"My Sheet!B2", "v"}, {"Deep!C3", "h"}, {"It's!A2", "q"}, {"Data!C9", "active"}, {"Hidden!C9", ""}}, 4, 0, 1);
        // A reference without a sheet is applied once in each of the five worksheets, giving five
        // changes from one pair. The one naming Chart is refused.
        addCase("position: unqualified in every worksheet", "all", false, {{"D9", "all"}, {"Chart!A1", "no"}},
                {{"Data!D9", "all"}, {"Hidden!D9", "all"}, {"Deep!D9", "all"}, {"My Sheet!D9", "all"}, {"It's!D9", "all"}}, 5, 0, 1, {"xlsx"});
    }

    // Runs one row from fixture to saved file. The counters are compared before saving, the cells
    // after reopening, so an error in the writer is told apart from one in the matching.
    void throughTheEngine()
    {
        QFETCH(QString, format);
        QFETCH(QString, options);
        QFETCH(bool, byContent);
        QFETCH(Pairs, pairs);
        QFETCH(Cells, after);
        QFETCH(int, changed);
        QFETCH(int, skipped);
        QFETCH(int, refused);

        const QString file = m_dir.filePath(QStringLiteral("case.") + format);
        QFile::remove(file);
        QVERIFY(QFile::copy(fixture(format), file));
        // QFile::copy also copies the permissions, and a read-only fixture would give a copy that
        // cannot be saved.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        const ReplaceOptions o = parseOptions(options);
        QVERIFY(!PairMatcher::check(pairs, o));
        {
            // The block ends the first driver before the reader opens the file, so the values
            // below come from the file and not from a workbook still in memory.
            ExcelDriver driver;
            QVERIFY2(driver.open(file), qPrintable(driver.lastError()));
            const ReplaceResult result = byContent ? replaceByContent(driver, pairs, o) : replaceByPosition(driver, pairs, o);
            QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
            QCOMPARE(result.refusedWrites, refused);
            QCOMPARE(result.skippedFormulas, skipped);
            QCOMPARE(result.cellsChanged, changed);
            QVERIFY2(driver.save(), qPrintable(driver.lastError()));
        }
        ExcelDriver reader;
        QVERIFY(reader.open(file));
        for (auto it = after.begin(); it != after.end(); ++it) {
            // The key is split at its last exclamation mark, since a cell reference holds none
            // while a sheet name might.
            const int bang = it.key().lastIndexOf('!');
            const int sheet = reader.findSheet(it.key().left(bang));
            QVERIFY2(sheet > 0, qPrintable(it.key()));
            // An expected empty text, as for Hidden!C9, checks that a cell was not written.
            QCOMPARE(reader.sheetCellValue(sheet, it.key().mid(bang + 1)), it.value());
        }
    }

    // Content mode examines each sheet's used range itself, wherever it starts (B2:D6 on the
    // active sheet, a lone B4 on the other), in every format; the preview, the run and the
    // saved file agree on the cells.
    void everyUsedCellInEveryFormat_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("options");
        QTest::addColumn<Cells>("after");
        for (const char *file : {"xlsx/used_range.xlsx", "xls/used_range.xls", "xls/used_range_biff5.xls",
                                 "xmlss/used_range.xml"}) {
            // Only the active sheet Report is in scope, so Lone!B4 keeps its k, and the capital K
            // in C3 does not match.
            QTest::newRow(qPrintable(QStringLiteral("plain %1").arg(file)))
                << file << "" << Cells{{"Report!B2", "v"}, {"Report!C3", "K"}, {"Report!D6", "v"}, {"Lone!B4", "k"}};
            QTest::newRow(qPrintable(QStringLiteral("case %1").arg(file)))
                << file << "case" << Cells{{"Report!B2", "v"}, {"Report!C3", "v"}, {"Report!D6", "v"}, {"Lone!B4", "k"}};
            // The cells hold a single letter, so part mode has to give the same result as the
            // whole-text row below.
            QTest::newRow(qPrintable(QStringLiteral("part, every sheet %1").arg(file)))
                << file << "part all" << Cells{{"Report!B2", "v"}, {"Report!C3", "K"}, {"Report!D6", "v"}, {"Lone!B4", "v"}};
            QTest::newRow(qPrintable(QStringLiteral("every sheet %1").arg(file)))
                << file << "all" << Cells{{"Report!B2", "v"}, {"Report!C3", "K"}, {"Report!D6", "v"}, {"Lone!B4", "v"}};
        }
    }
    void everyUsedCellInEveryFormat()
    {
        QFETCH(QString, file);
        QFETCH(QString, options);
        QFETCH(Cells, after);
        const QString book = m_dir.filePath(QFileInfo(file).fileName());
        QFile::remove(book);
        QVERIFY(QFile::copy(QStringLiteral(VELMO_TESTS_DIR "/data/") + file, book));
        QFile::setPermissions(book, QFile::ReadOwner | QFile::WriteOwner);
        // The expected count is derived from the map, which works because the map names the cells
        // that hold k or K: two for the plain rows, three where case is ignored or where each
        // sheet is in scope.
        int changed = 0;
        for (auto it = after.begin(); it != after.end(); ++it)
            changed += it.value() == QLatin1String("v");
        // The preview goes first and on the same file. Had it written anything, the real run would
        // find no k left and report fewer changes.
        for (const bool dryRun : {true, false}) {
            Rep rep(book, {{"k", "v"}}, true, nullptr);
            rep.setOptions(parseOptions(options));
            rep.setDryRun(dryRun);
            rep.setCollectChanges(true);
            rep.start();
            // The outcome belongs to the worker's thread until it has ended, so nothing is read
            // from it before this wait succeeds.
            QVERIFY(rep.wait(60000));
            QVERIFY2(rep.outcome().error.isEmpty(), qPrintable(rep.outcome().error));
            QCOMPARE(rep.outcome().cellsChanged, changed);
            QCOMPARE(rep.outcome().changes->count(ChangeLog::Kind::Changed), changed);
        }
        ExcelDriver reader;
        QVERIFY(reader.open(book));
        for (auto it = after.begin(); it != after.end(); ++it) {
            const int bang = it.key().lastIndexOf('!');
            QCOMPARE(reader.sheetCellValue(reader.findSheet(it.key().left(bang)), it.key().mid(bang + 1)), it.value());
        }
    }

    // The worker: an active chart sheet fails only the active-sheet scope; an invalid
    // expression fails before anything is written.
    void workerScopeAndRefusals_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<Pairs>("pairs");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("changed");
        QTest::addColumn<QString>("error");
        // The default scope is the active sheet, and a chart sheet has no cells to search, so the
        // run fails.
        QTest::newRow("active chart sheet") << "" << Pairs{{"secret", "x"}} << int(RepOutcome::Status::Failed) << 0 << "chart sheet";
        QTest::newRow("workbook scope") << "all" << Pairs{{"secret", "x"}} << int(RepOutcome::Status::Done) << 1 << "";
        // The first pair is valid and would match A2. The cell check at the end shows that it was
        // not applied before the second was found invalid. Pairs are numbered from 1 in the
        // message.
        QTest::newRow("invalid expression") << "all regex" << Pairs{{"secret", "x"}, {"[", "y"}}
                                            << int(RepOutcome::Status::Failed) << 0 << "pair 2";
    }
    void workerScopeAndRefusals()
    {
        QFETCH(QString, options);
        QFETCH(Pairs, pairs);
        QFETCH(int, status);
        QFETCH(int, changed);
        QFETCH(QString, error);
        const QString file = m_dir.filePath(QStringLiteral("chart_active.xlsx"));
        QFile::remove(file);
        QVERIFY(QFile::copy(QStringLiteral(VELMO_TESTS_DIR "/data/xlsx/chart_active.xlsx"), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        Rep rep(file, pairs, true, nullptr);
        rep.setOptions(parseOptions(options));
        rep.start();
        QVERIFY(rep.wait(60000));
        QCOMPARE(int(rep.outcome().status), status);
        QCOMPARE(rep.outcome().cellsChanged, changed);
        QVERIFY2(rep.outcome().error.contains(error), qPrintable(rep.outcome().error));
        ExcelDriver reader;
        QVERIFY(reader.open(file));
        // A2 of the first sheet is read back even when the run failed, to show that the refused
        // run left it as it was.
        QCOMPARE(reader.sheetCellValue(1, "A2"), changed ? QString("x") : QString("secret"));
    }

    // Part mode's automaton against the plain per-pair scan (QString::replace, pair by pair,
    // cell by cell) on random texts over a small alphabet, so that find texts nest, overlap
    // and chain.
    void partAgreesWithThePerPairScan()
    {
        QRandomGenerator rng(12);
        // Gives a word of 1 to maxLength letters and never an empty one. That matters for the find
        // texts, because part mode ignores an empty one while QString::replace would insert at
        // every position.
        const auto word = [&](int maxLength) {
            QString w;
            for (int n = 1 + rng.bounded(maxLength); n > 0; --n)
                w += QChar("abAB"[rng.bounded(4)]);
            return w;
        };
        for (int round = 0; round < 200; ++round) {
            // Odd rounds ignore case and even rounds respect it. The alphabet holds a and b in
            // both cases, so the two kinds of round really differ.
            const bool ignoreCase = round % 2;
            Pairs pairs;
            // One to eight pairs. One replacement in four is empty on average, which joins the
            // text on both sides and can create a match for a later pair.
            for (int n = 1 + rng.bounded(8); n > 0; --n)
                pairs << ReplacePair(word(3), rng.bounded(4) ? word(3) : QString());
            ExcelDriver driver;
            auto *book = static_cast<MemoryWorkbook *>(driver.open(std::make_unique<MemoryWorkbook>()));
            QMap<QPair<int, int>, QString> expected;
            for (int r = 1; r <= 4; ++r)
                for (int c = 1; c <= 3; ++c) {
                    QString text = word(10);
                    book->put(r, c, text);
                    // Each pair is applied to the result of the one before, and replace() does not
                    // search its own insertions. The automaton must reproduce both rules.
                    for (const ReplacePair &p : qAsConst(pairs))
                        text.replace(p.first, p.second, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
                    expected[{r, c}] = text;
                }
            ReplaceOptions o;
            o.partOfCell = true;
            o.ignoreCase = ignoreCase;
            const ReplaceResult result = replaceByContent(driver, pairs, o);
            QVERIFY(result.error.isEmpty());
            for (auto it = expected.begin(); it != expected.end(); ++it)
                QCOMPARE(book->text(it.key().first, it.key().second), it.value());
        }
    }

    // Part of a cell keeps a string's runs: read back from the saved file by another reader
    // (ElementTree for .xlsx; xlrd and the raw records for .xls, and where asked LibreOffice's
    // .xlsx of the saved .xls through ElementTree again).
    void richTextKeepsItsRuns_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("options");
        QTest::addColumn<Pairs>("pairs");
        QTest::addColumn<QString>("runs"); // JSON as tools/richruns.py prints it
        QTest::addColumn<bool>("throughLibreOffice");
        // Expected runs for the first two rows: each is a text with two format flags, and nulls
        // mark a string without runs. In B1 the match "ed a" begins in the run of "red" and ends
        // in the next, so its replacement joins the first run, giving "rED A" and "nd ". Emptying
        // "blue" removes its run.
        const char *options = R"({"Data!B1": [["rED A", true, false], ["nd ", false, false]], "Data!B2": [["rED And ", null, null]]})";
        QTest::newRow("xlsxwriter's rich string and a plain twin")
            << "xlsx/options.xlsx" << "part" << Pairs{{"ed a", "ED A"}, {"blue", ""}} << options << false;
        QTest::newRow("the same in LibreOffice's .xls")
            << "xls/options.xls" << "part" << Pairs{{"ed a", "ED A"}, {"blue", ""}} << options << false;
        // The phonetic guide describes the old characters, so it is dropped once the text changes.
        // A2 shows the other half: a match inside one run leaves its neighbour alone.
        QTest::newRow("phonetic runs go, their properties stay")
            << "xlsx/phonetic.xlsx" << "part" << Pairs{{"字", "子"}, {"&", "+"}}
            << R"({"Strings!A1": [["漢子", null, null], {"phonetic": [], "properties": true}],)"
               R"( "Strings!A2": [["bold", true, false], [" and + plain", false, false]]})" << false;
        QTest::newRow(".xls: the phonetic text goes, its properties stay")
            << "xls/phonetic.xls" << "part" << Pairs{{"字", "子"}}
            << R"({"Strings!A1": [["漢子", null, null], {"phonetic": [], "properties": true}]})" << false;

        // rich.xls (tests/engine/make_rich_fixtures.py): a match across a run boundary, a run
        // emptied, matches inside one run (CJK too), and a string of 40 runs of 220 characters
        // over two records whose match lies in its 21st run.
        QJsonObject rich = QJsonDocument::fromJson(
            R"({"Rich!A1": [["rED A", true, false], ["nd ", false, false]],)"
            R"( "Rich!A2": [["plaiN B", false, false], ["old", true, false], [" end", false, false]],)"
            R"( "Rich!A3": [["上海", true, false], ["分公司", false, false]],)"
            R"( "Rich!A5": [["rED And ", null, null]]})").object();
        QJsonArray longRuns;
        // Each run repeats one letter, so a shifted run boundary would be visible in the texts.
        // Run 20 has KEY at characters 100 to 102, and VALUE in its place makes that run 222
        // characters long.
        for (int k = 0; k < 40; ++k) {
            QString text(220, QChar('a' + k % 26));
            if (k == 20)
                text = text.left(100) + "VALUE" + text.mid(103);
            longRuns.append(QJsonArray{text, k % 2 == 0, false});
        }
        rich.insert("Rich!A4", longRuns);
        // "n b" lies across a boundary in A2: its replacement goes into the run where the match
        // starts, leaving "plaiN B" and "old".
        const Pairs pairs{{"ed a", "ED A"}, {"blue", ""}, {"tail", "end"}, {"n b", "N B"}, {"北京", "上海"}, {"KEY", "VALUE"}};
        QTest::newRow(".xls: runs kept around the matches, also through LibreOffice")
            << "xls/rich.xls" << "part" << pairs << QString::fromUtf8(QJsonDocument(rich).toJson()) << true;
        QTest::newRow(".xls: a cell stored with its runs (RString), text before its first run")
            << "xls/rstring.xls" << "part" << Pairs{{"the ", "a "}, {"rstring", "RString"}}
            << R"({"Cells!A2": [["a ", false, false], ["RString", true, false], [" cell", false, false]]})" << false;
        // Without "part" the whole text is replaced, so there is no position left for the old runs
        // and the cell becomes a plain text.
        QTest::newRow(".xls: the whole cell replaced is plain, as before")
            << "xls/rich.xls" << "" << Pairs{{"red and blue", "purple"}}
            << R"({"Rich!A1": [["purple", null, null]], "Rich!A5": [["purple", null, null]]})" << false;
        // A regular expression with width ignored, over plain cells and a string with runs:
        // the plain ones stay plain (read by xlrd and in LibreOffice's .xlsx of the result).
        QTest::newRow(".xls: expressions ignoring width leave plain texts plain")
            << "xls/options.xls" << "regex width part" << Pairs{{"(B)(C)", "[\\2\\1]"}, {"r(e)d", "R\\1D"}}
            << R"({"Data!A7": [["Ａ[ＣＢ]１２３", null, null]], "Data!A11": [["A[CB] abc", null, null]],)"
               R"( "Data!B1": [["ReD", true, false], [" and ", false, false], ["blue", false, true]],)"
               R"( "Data!B2": [["ReD and blue", null, null]]})" << true;
    }
    void richTextKeepsItsRuns()
    {
        QFETCH(QString, source);
        QFETCH(QString, options);
        QFETCH(Pairs, pairs);
        QFETCH(QString, runs);
        QFETCH(bool, throughLibreOffice);
        // The suffix of the source is kept, so the copy has the extension that belongs to its
        // format.
        const QString file = m_dir.filePath(QStringLiteral("rich.") + QFileInfo(source).suffix());
        QFile::remove(file);
        QVERIFY(QFile::copy(QStringLiteral(VELMO_TESTS_DIR "/data/") + source, file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        const ReplaceOptions o = parseOptions(options);
        {
            ExcelDriver driver;
            QVERIFY(driver.open(file));
            const ReplaceResult result = replaceByContent(driver, pairs, o);
            QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
            QVERIFY(driver.save());
        }
        const QJsonObject expected = QJsonDocument::fromJson(runs.toUtf8()).object();
        // Asks the script for exactly the cells named in the expectation. A timeout or a failed
        // script gives an empty object, which cannot equal the expected one, so such a failure
        // does not pass unnoticed.
        const auto runsOf = [&](const QString &path) {
            HostProcess p;
            p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(VELMO_TESTS_DIR "/tools/richruns.py"), path} + expected.keys());
            return p.waitForFinished(60000) && p.exitCode() == 0 ? QJsonDocument::fromJson(p.readAllStandardOutput()).object() : QJsonObject();
        };
        QCOMPARE(runsOf(file), expected);
        if (throughLibreOffice) {
            QTemporaryDir out;
            HostProcess soffice;
            // The conversion has a profile of its own, because a LibreOffice already running with
            // the user's profile would take over the command and this process would end early. The
            // long timeout leaves room for creating that profile.
            soffice.start(QStringLiteral("soffice"), {"-env:UserInstallation=file://" + out.filePath("profile"), "--headless",
                                                      "--convert-to", "xlsx", "--outdir", out.path(), file});
            QVERIFY(soffice.waitForFinished(300000));
            // The converter keeps the base name, so rich.xls becomes rich.xlsx in the separate
            // output directory.
            QCOMPARE(runsOf(out.filePath(QFileInfo(file).completeBaseName() + ".xlsx")), expected);
        }
    }

    void invalidExpressionsAreNamed()
    {
        ReplaceOptions o;
        o.regex = true;
        const auto problem = PairMatcher::check({{"fine", "x"}, {"a(b", "y"}}, o);
        QVERIFY(problem);
        // The index counts from 0, so 1 is the second pair; the worker's message calls the same
        // position "pair 2".
        QCOMPARE(problem->pair, 1);
        QVERIFY2(problem->message.contains("a(b"), qPrintable(problem->message));
        QVERIFY(!PairMatcher::check({{"a(b", "y"}}, ReplaceOptions())); // not an expression without the option
    }

    // A sheet of "-" in the table stands for no sheet at all, which value_or supplies in the test.
    // It keeps a missing sheet apart from one with an empty name.
    void sheetQualifiedReferences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sheet"); // "-": none
        QTest::addColumn<QString>("reference");
        QTest::newRow("plain") << "B3" << "-" << "B3";
        QTest::newRow("named") << "Sheet2!B3" << "Sheet2" << "B3";
        QTest::newRow("quoted") << "'My Sheet'!B3" << "My Sheet" << "B3";
        // Inside quotes, two apostrophes stand for one, and the rest after the exclamation mark
        // may be a range.
        QTest::newRow("doubled quote") << "'It''s'!A1:B2" << "It's" << "A1:B2";
        // The separator is the exclamation mark after the closing quote, not the first one in the
        // text.
        QTest::newRow("bang inside quotes") << "'a!b'!C1" << "a!b" << "C1";
        // Without a closing quote no sheet is recognised, and the text is returned whole as the
        // reference.
        QTest::newRow("unclosed quote") << "'abc!C1" << "-" << "'abc!C1";
    }
    void sheetQualifiedReferences()
    {
        QFETCH(QString, text);
        QFETCH(QString, sheet);
        QFETCH(QString, reference);
        const SheetQualifiedReference ref = SheetQualifiedReference::parse(text);
        QCOMPARE(ref.sheet.value_or("-"), sheet);
        QCOMPARE(ref.reference, reference);
    }
};

QTEST_GUILESS_MAIN(ReplaceOptionsTest)
#include "tst_replaceoptions.moc"
