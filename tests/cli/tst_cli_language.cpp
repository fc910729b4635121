// The command-line tool's failure lines in the locale's language: Chinese under zh_*, English
// (as it always was) otherwise.
#include "file_error.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// Runs the same failing command once under the C locale and once under zh_CN and compares what the
// tool prints. The English text is compared word for word. The Chinese text is checked by a rule
// instead: once paths, options and other fixed terms are taken out, no run of two Latin letters
// may remain, and at least one Chinese character must be there. A translation can therefore be
// reworded without touching the tests, while a message left in English fails.
class CliLanguageTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Returns the text of one channel, stderr unless told otherwise, without the line end at its
    // close, so a one-line message can be compared as a whole. A run that does not start or finish
    // gives an empty string, which no check accepts.
    static QString run(const QString &lang, const QStringList &arguments, QProcess::ProcessChannel channel = QProcess::StandardError)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // These variables take precedence over LANG. If one were set on the machine running the
        // tests, both runs would come out in its language.
        for (const char *v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            env.remove(QString::fromLatin1(v));
        env.insert(QStringLiteral("LANG"), lang);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VELMO_CLI), arguments);
        if (!p.waitForFinished(120000))
            return QString();
        p.setReadChannel(channel);
        // Windows writes text to pipes with CRLF line ends.
        return QString::fromUtf8(p.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed();
    }
    // Why a missing file cannot be read, as the tool words it: in our own words where the system
    // gives error numbers, in the system's own sentence on Windows.
    QString missingFileReason() const
    {
        // Opening is meant to fail: it puts the error into the QFile, from which wb::fileReason()
        // makes the sentence. No test creates a file of this name.
        QFile missing(m_dir.filePath(QStringLiteral("not here")));
        missing.open(QIODevice::ReadOnly);
        return wb::fileReason(missing);
    }
    // Gives a test its own copy of a fixture, replacing one left by an earlier row because
    // QFile::copy() does not overwrite. An empty result means the copy failed, so callers check it
    // before use.
    QString copy(const QString &fixture, const QString &name)
    {
        const QString to = m_dir.filePath(name);
        QFile::remove(to);
        return QFile::copy(QStringLiteral(VELMO_TESTS_DIR "/data/") + fixture, to) ? to : QString();
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void failuresInBothLanguages_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("pair");
        QTest::addColumn<QString>("english"); // %1: the workbook
        QTest::newRow("truncated zip") << "xlsx/bad_truncated.xlsx" << QStringList{"--pair", "x", "y"}
                                       << "%1 is damaged: the zip archive is truncated or incomplete.";
        QTest::newRow("not a workbook") << "xlsx/bad_not_zip.xlsx" << QStringList{"--pair", "x", "y"}
                                        << "%1 is not an Excel workbook.";
        QTest::newRow("encrypted") << "xlsx/bad_encrypted.xlsx" << QStringList{"--pair", "x", "y"}
                                   << "%1 is password-protected.";
        QTest::newRow("Excel 4.0") << "xls/bad_biff4.xls" << QStringList{"--pair", "x", "y"}
                                   << "%1 is an .xls workbook from Excel 4.0 or older (BIFF2–4), which is not supported.";
        // Here the workbook is sound and the pair is at fault: under --by-position its first value
        // has to be a cell reference.
        QTest::newRow("bad reference") << "xlsx/values.xlsx" << QStringList{"--by-position", "--pair", "hello", "y"}
                                       << "%1: \"hello\" is not a cell reference.";
        // The pair says only A1; the message adds the sheet it was looked up on.
        QTest::newRow("locked cell") << "xlsx/protected.xlsx" << QStringList{"--by-position", "--pair", "A1", "y"}
                                     << "%1 refuses the write to Locked!A1: the sheet is protected and the cell locked.";
    }
    void failuresInBothLanguages()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, pair);
        QFETCH(QString, english);
        // The file name starts with Chinese characters, so the path has to come through unharmed
        // under the C locale as well.
        const QString book = copy(fixture, QStringLiteral("工作簿_%1").arg(QFileInfo(fixture).fileName()));
        QVERIFY(!book.isEmpty());
        const QString name = QDir::toNativeSeparators(book);

        // Compares all of stderr, so an additional line would fail the test too.
        QCOMPARE(run(QStringLiteral("C"), pair + QStringList{book}), english.arg(name));

        const QString chinese = run(QStringLiteral("zh_CN.UTF-8"), pair + QStringList{book});
        QVERIFY2(chinese.startsWith(name), qPrintable(chinese));
        // The path is cut off first because the temporary folder and the fixture name contain
        // Latin letters that the check below would take for English.
        QString rest = chinese.mid(name.size());
        // The quoted text is removed together with its curly quotes. A Chinese message that used
        // straight quotes would keep the word and fail.
        rest.remove(QStringLiteral("Locked!A1")).remove(QStringLiteral("“hello”"));
        rest.remove(QStringLiteral("Excel")).remove(QStringLiteral(".xls"));
        // Single letters are let through; two in a row count as a word. BIFF is not among the
        // removed terms, so the Chinese line for the old .xls format has to do without it.
        QVERIFY2(!rest.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}"))), qPrintable(chinese));
        // Without this, a message made of nothing but the path and punctuation would pass.
        QVERIFY2(rest.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))), qPrintable(chinese));
    }

    // Texts that stay as they are in any language: options, their placeholders, names of
    // formats and files. What remains of a Chinese line must hold no English word.
    static QString withoutFixedTerms(QString line)
    {
        // Alternatives are tried from left to right, so a longer term stands before one it begins
        // with: with .xls ahead of .xlsx, an x would be left over. The first alternative covers
        // the options, from a single dash and letter up to names like --by-position.
        static const QRegularExpression fixed(QStringLiteral(
            "--?[a-z][a-z-]*|\\.~lock\\.name\\.xlsx#|~\\$name\\.xlsx|\\.xlsx|\\.xlsm|\\.xls|\\.xml|XML Spreadsheet|"
            "\\b(FILE|FIND|REPL|REPLACEMENT|DIR|WORKBOOK|FOLDER|N|TAB|UTF-8|UTF-16|Unicode|ASCII|"
            "velmoexcel-cli|velmoexcel|xvfb-run|DISPLAY|manifest\\.tsv|Sheet2|My Sheet|B3)\\b"));
        return line.remove(fixed);
    }
    // A failed QVERIFY2 returns from this function only. The failure is recorded, but the calling
    // test goes on with its next line.
    static void verifyChinese(const QString &text)
    {
        QVERIFY2(!withoutFixedTerms(text).contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}"))), qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))), qPrintable(text));
    }

    // Usage errors and the help: English as they always were, Chinese under zh_*.
    void usageInBothLanguages_data()
    {
        QTest::addColumn<QStringList>("arguments"); // %1: a scratch folder
        QTest::addColumn<QString>("english");       // the first line of stderr; %2: the system's reason
        // Most rows name x.xlsx, which no test creates. The expected line can only appear if the
        // arguments are refused before that workbook is missed.
        QTest::newRow("unknown option") << QStringList{"--fast", "--pair", "a", "b", "x.xlsx"}
                                        << "velmoexcel-cli: unknown option --fast";
        QTest::newRow("no workbook") << QStringList{"--pair", "a", "b"} << "velmoexcel-cli: no workbook given";
        // --pair stands last with a single value, so the second one is missing at the end of the
        // line.
        QTest::newRow("argument missing") << QStringList{"x.xlsx", "--pair", "a"} << "velmoexcel-cli: --pair needs 2 arguments";
        QTest::newRow("jobs") << QStringList{"--jobs", "0", "--pair", "a", "b", "x.xlsx"}
                              << "velmoexcel-cli: --jobs needs a whole number of at least 1";
        QTest::newRow("missing pairs file") << QStringList{"--pairs", "%1/none.tsv", "x.xlsx"}
                                            << "velmoexcel-cli: pairs file %1/none.tsv: %2";
        QTest::newRow("pairs file is a folder") << QStringList{"--pairs", "%1", "x.xlsx"}
                                                << "velmoexcel-cli: pairs file %1 is a folder";
        QTest::newRow("position with options") << QStringList{"--by-position", "--part", "--pair", "A1", "b", "x.xlsx"}
                                               << "velmoexcel-cli: --by-position cannot be combined with --part, "
                                                  "--ignore-case, --ignore-width or --regex";
    }
    void usageInBothLanguages()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, english);
        const QString folder = QDir::toNativeSeparators(m_dir.path());
        // The tool gets the path with forward slashes and is expected to repeat it as typed, so
        // the expected line below is filled with the same form.
        for (QString &argument : arguments)
            argument.replace(QStringLiteral("%1"), m_dir.path());
        const QString reason = missingFileReason();
        // Only the first line is compared, since more text may follow it. Both placeholders are
        // filled with replace(), which leaves rows without them as they are, where arg() would
        // print a warning.
        QCOMPARE(run(QStringLiteral("C"), arguments).section(u'\n', 0, 0),
                 english.replace(QStringLiteral("%1"), m_dir.path()).replace(QStringLiteral("%2"), reason));
        const QString chinese = run(QStringLiteral("zh_CN.UTF-8"), arguments);
        QVERIFY2(chinese.startsWith(QStringLiteral("velmoexcel-cli: ")), qPrintable(chinese));
        // The system's sentence comes in the system's language (Windows), not the tool's.
        verifyChinese(QString(chinese).remove(m_dir.path()).remove(folder).remove(QStringLiteral("x.xlsx"))
                          .remove(QStringLiteral("none.tsv")).remove(reason));
    }

    void helpInBothLanguages()
    {
        // Help that was asked for goes to stdout, unlike the usage errors above.
        const QString english = run(QStringLiteral("C"), {"--help"}, QProcess::StandardOutput);
        QVERIFY2(english.startsWith(QStringLiteral("Usage: velmoexcel-cli")), qPrintable(english));
        const QString chinese = run(QStringLiteral("zh_CN.UTF-8"), {"--help"}, QProcess::StandardOutput);
        verifyChinese(chinese);
        // Every option the English help names is in the Chinese one too.
        static const QRegularExpression option(QStringLiteral("--[a-z-]+"));
        // Checks that the Chinese text is complete: an option added to the English help alone
        // fails here, with its name in the message.
        for (auto it = option.globalMatch(english); it.hasNext();) {
            const QString name = it.next().captured();
            QVERIFY2(chinese.contains(name), qPrintable(name));
        }
    }

    // Lines about the run itself: an ignored pair and an invalid expression name their pair.
    void pairMessagesInBothLanguages()
    {
        const QString book = copy(QStringLiteral("xlsx/values.xlsx"), QStringLiteral("pairs.xlsx"));
        QVERIFY(!book.isEmpty());
        // The ignored pair is the only one, so nothing is left to replace, and --dry-run keeps the
        // file as it is for the second run. The comparison covers all of stderr, so the warning
        // must be its only line.
        const QStringList ignored{"--part", "--pair", "", "x", "--dry-run", book};
        QCOMPARE(run(QStringLiteral("C"), ignored),
                 QStringLiteral("velmoexcel-cli: --pair 1: an empty find text never matches part of a cell; ignored"));
        verifyChinese(run(QStringLiteral("zh_CN.UTF-8"), ignored));
        const QStringList invalid{"--regex", "--pair", "(a", "x", book};
        // Only the beginning is fixed, up to the colon before the reason. The Chinese check covers
        // the whole line, so the reason has to be in Chinese as well.
        QVERIFY(run(QStringLiteral("C"), invalid).startsWith(QStringLiteral("velmoexcel-cli: --pair 1: \"(a\" is not a valid regular expression: ")));
        verifyChinese(run(QStringLiteral("zh_CN.UTF-8"), invalid).remove(QStringLiteral("(a")));
    }

    // A folder that cannot be written: the reason comes from the error code, in our own words.
    void unwritableFolder()
    {
        const QString folder = m_dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        const QString book = folder + QStringLiteral("/a.xlsx");
        QVERIFY(QFile::copy(QStringLiteral(VELMO_TESTS_DIR "/data/xlsx/values.xlsx"), book));
        // The immutable flag stops root too, which removing write permission would not. execute()
        // also returns something other than 0 when chattr is not installed, so that case is
        // skipped as well.
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) != 0)
            QSKIP("chattr +i is not available here (needs root and a file system that supports it)");
        const QString english = run(QStringLiteral("C"), {"--by-position", "--pair", "A1", "changed", book});
        const QString chinese = run(QStringLiteral("zh_CN.UTF-8"), {"--by-position", "--pair", "A1", "changed", book});
        // Has to come before the comparisons: a failed QCOMPARE leaves the function at once, and a
        // folder still immutable could not be deleted with the temporary directory.
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
        // The immutable flag gives "not permitted", a different error from the "permission denied"
        // of missing access rights, and the message has to keep the two apart.
        QCOMPARE(english, QDir::toNativeSeparators(book) + QStringLiteral(" cannot be saved: Operation not permitted."));
        QCOMPARE(chinese, QDir::toNativeSeparators(book) + QStringLiteral(" 无法保存：不允许此操作。"));
    }
};

QTEST_GUILESS_MAIN(CliLanguageTest)
#include "tst_cli_language.moc"
