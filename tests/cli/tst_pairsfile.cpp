// Reading pairs files and command lines.
#include "commandline.h"
#include "pairsfile.h"

#include <QTextCodec>
#include <QtTest>

using Pairs = QVector<ReplacePair>;

// Feeds raw bytes to PairsFile::parse and argument lists to CommandLine::parse, and compares the
// pairs, options and errors that come back. The tables are filled by the _data functions and
// fetched row by row by the test of the same name; an empty error column means that parsing must
// succeed, any other text must occur in the message. The locale codec is state shared by the whole
// process: it is set to UTF-8 before the first test, and the test that switches it to GBK has to
// put it back.
class PairsFileTest : public QObject
{
    Q_OBJECT

private slots:
    // The fallback for files that are not UTF-8 is the locale's encoding: fix it, so the table
    // below means the same on every machine.
    void initTestCase() { QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8")); }

    void parse_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Pairs>("pairs");
        QTest::addColumn<QString>("error");

        QTest::newRow("final newline adds no pair") << QByteArray("a\tb\nc\td\n") << Pairs{{"a", "b"}, {"c", "d"}} << "";
        QTest::newRow("no final newline") << QByteArray("a\tb") << Pairs{{"a", "b"}} << "";
        QTest::newRow("pasted from a spreadsheet (CRLF)") << QByteArray("a\tb\r\nc\t\r\n") << Pairs{{"a", "b"}, {"c", ""}} << "";
        // The first line is a lone TAB and gives two empty fields; only a line without any TAB is
        // an error.
        QTest::newRow("empty fields are pairs") << QByteArray("\t\n\tx\n") << Pairs{{"", ""}, {"", "x"}} << "";
        // Only the real TAB separates fields. Backslash with t, n or r, and the doubled backslash,
        // are two characters each in the file and become one character inside a field.
        QTest::newRow("escapes") << QByteArray("a\\tb\\\\\tl1\\nl2\\r\n") << Pairs{{"a\tb\\", "l1\nl2\r"}} << "";
        QTest::newRow("not an escape keeps its backslash") << QByteArray("C:\\x\\\tend\\") << Pairs{{"C:\\x\\", "end\\"}} << "";
        // Escapes are read from left to right: the two backslashes make one, and the t after them
        // is a plain letter. Replacing backslash-t first would put a TAB into the field.
        QTest::newRow("escaped backslash before t") << QByteArray("\\\\t\tx") << Pairs{{"\\t", "x"}} << "";
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF\xE5\x90\x8D\t\xF0\x9F\x98\x80\n") << Pairs{{"名", "😀"}} << "";
        QTest::newRow("empty file") << QByteArray() << Pairs{} << "";
        QTest::newRow("line without TAB names its number") << QByteArray("a\tb\nc\n") << Pairs{} << "line 2 has no TAB";
        QTest::newRow("blank line inside") << QByteArray("a\tb\n\nc\td\n") << Pairs{} << "line 2 has no TAB";
        QTest::newRow("two TABs") << QByteArray("a\tb\tc\n") << Pairs{} << "line 1 has more than one TAB";
        // The bytes FF FE count as a UTF-16 mark only at the start of the file; here they follow a
        // TAB and are simply invalid.
        QTest::newRow("not UTF-8") << QByteArray("a\t\xff\xfe\n") << Pairs{} << "not valid UTF-8";
        // Notepad's "Unicode" and Excel's "Unicode Text": UTF-16 little-endian behind a mark, CRLF.
        QTest::newRow("UTF-16LE with BOM") << QByteArray("\xFF\xFE\x0D\x54\x09\x00\x3D\xD8\x00\xDE\x0D\x00\x0A\x00", 14)
                                           << Pairs{{"名", "😀"}} << "";
        // The length is given because the content holds zero bytes, where a plain C string would
        // end. The literal is split before a and b, since those letters are hex digits and would
        // be drawn into the escape.
        QTest::newRow("UTF-16BE with BOM") << QByteArray("\xFE\xFF\x00" "a\x00\x09\x00" "b", 8) << Pairs{{"a", "b"}} << "";
        // Seven bytes: the mark, two whole units for a and TAB, then half a unit.
        QTest::newRow("UTF-16 cut in a character") << QByteArray("\xFF\xFE" "a\x00\x09\x00" "b", 7) << Pairs{} << "not valid UTF-16LE";
        // The last unit is D83D, a high surrogate with no low one after it.
        QTest::newRow("UTF-16 lone surrogate") << QByteArray("\xFF\xFE" "a\x00\x09\x00\x3D\xD8", 8) << Pairs{} << "not valid UTF-16LE";
    }
    void parse()
    {
        QFETCH(QByteArray, content);
        QFETCH(Pairs, pairs);
        QFETCH(QString, error);
        const PairsFile file = PairsFile::parse(content);
        QCOMPARE(file.pairs, pairs);
        if (error.isEmpty())
            QCOMPARE(file.error, QString());
        else
            QVERIFY2(file.error.contains(error), qPrintable(file.error));
    }

    // A file saved by a Chinese Windows program without asking: GBK, the ANSI code page there.
    void unmarkedFileInTheSystemEncoding()
    {
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("GBK"));
        const PairsFile gbk = PairsFile::parse(QByteArray("\xB1\xB1\xBE\xA9\t\xC9\xCF\xBA\xA3\r\n"));
        const PairsFile notGbk = PairsFile::parse(QByteArray("a\t\xB1")); // a lead byte with nothing after it
        // These six bytes also pair up as three GBK characters, so the order of the attempts
        // decides the result.
        const PairsFile utf8 = PairsFile::parse(QByteArray("\xE5\x8C\x97\xE4\xBA\xAC\tx"));
        // All parsing is done before this line and all checks come after it: a failed check
        // returns at once and would leave GBK set for the tests that follow.
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
        QCOMPARE(gbk.error, QString());
        QCOMPARE(gbk.pairs, (Pairs{{"北京", "上海"}}));
        QVERIFY2(notGbk.error.contains("neither UTF-8 nor GBK"), qPrintable(notGbk.error));
        QCOMPARE(utf8.pairs, (Pairs{{"北京", "x"}})); // UTF-8 is tried first
    }

    void commandLine_data()
    {
        // Each failing row is complete apart from its own mistake, so the message can only be
        // about that one.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        QTest::newRow("pairs file") << QStringList{"--pairs", "p.tsv", "a.xlsx"} << "";
        QTest::newRow("pair options") << QStringList{"--by-position", "--pair", "A1", "x", "--pair", "B2", "y", "--jobs", "2", "--dry-run", "a.xlsx", "b.xls"} << "";
        QTest::newRow("no pairs") << QStringList{"a.xlsx"} << "--pairs FILE or --pair";
        QTest::newRow("both kinds of pairs") << QStringList{"--pairs", "p", "--pair", "a", "b", "a.xlsx"} << "cannot be combined";
        QTest::newRow("no workbook") << QStringList{"--pair", "a", "b"} << "no workbook";
        QTest::newRow("pair missing its replacement") << QStringList{"a.xlsx", "--pair", "a"} << "needs 2 arguments";
        QTest::newRow("bad jobs") << QStringList{"--jobs", "0", "--pair", "a", "b", "x.xlsx"} << "--jobs";
        QTest::newRow("unknown option") << QStringList{"--fast", "--pair", "a", "b", "x.xlsx"} << "unknown option --fast";
        QTest::newRow("dash-named workbook after --") << QStringList{"--pair", "a", "b", "--", "-x.xlsx"} << "";
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        // The first element stands for the program's name, as in argv, and is not taken for a
        // workbook.
        const CommandLine cl = CommandLine::parse(QStringList{"velmoexcel-cli"} + arguments);
        if (error.isEmpty())
            QCOMPARE(cl.error, QString());
        else
            QVERIFY2(cl.error.contains(error), qPrintable(cl.error));
    }

    void commandLineKeepsPairOrderAndOptions()
    {
        // The second pair and the options come after the workbook and still count. Order matters
        // for pairs such as x to y and y to z, where one replacement is the next one's find text.
        const CommandLine cl = CommandLine::parse({"cli", "--pair", "x", "y", "w.xlsx", "--pair", "y", "z", "--by-position", "--jobs", "3"});
        QCOMPARE(cl.pairs, (Pairs{{"x", "y"}, {"y", "z"}}));
        QCOMPARE(cl.workbooks, QStringList{"w.xlsx"});
        QVERIFY(cl.byPosition);
        QCOMPARE(cl.jobs, 3);
    }
};

QTEST_GUILESS_MAIN(PairsFileTest)
#include "tst_pairsfile.moc"
