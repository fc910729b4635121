// The command-line tool's failure lines in the locale's language: Chinese under zh_*, English
// (as it always was) otherwise.
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class CliLanguageTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    static QString run(const QString &lang, const QStringList &arguments)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            env.remove(QString::fromLatin1(v));
        env.insert(QStringLiteral("LANG"), lang);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VELMO_CLI), arguments);
        if (!p.waitForFinished(120000))
            return QString();
        return QString::fromUtf8(p.readAllStandardError()).trimmed();
    }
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
        QTest::newRow("bad reference") << "xlsx/values.xlsx" << QStringList{"--by-position", "--pair", "hello", "y"}
                                       << "%1: \"hello\" is not a cell reference.";
        QTest::newRow("locked cell") << "xlsx/protected.xlsx" << QStringList{"--by-position", "--pair", "A1", "y"}
                                     << "%1 refuses the write to Locked!A1: the sheet is protected and the cell locked.";
    }
    void failuresInBothLanguages()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, pair);
        QFETCH(QString, english);
        const QString book = copy(fixture, QStringLiteral("工作簿_%1").arg(QFileInfo(fixture).fileName()));
        QVERIFY(!book.isEmpty());
        const QString name = QDir::toNativeSeparators(book);

        QCOMPARE(run(QStringLiteral("C"), pair + QStringList{book}), english.arg(name));

        const QString chinese = run(QStringLiteral("zh_CN.UTF-8"), pair + QStringList{book});
        QVERIFY2(chinese.startsWith(name), qPrintable(chinese));
        QString rest = chinese.mid(name.size());
        rest.remove(QStringLiteral("Locked!A1")).remove(QStringLiteral("“hello”"));
        rest.remove(QStringLiteral("Excel")).remove(QStringLiteral(".xls"));
        QVERIFY2(!rest.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}"))), qPrintable(chinese));
        QVERIFY2(rest.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))), qPrintable(chinese));
    }

    // A folder that cannot be written: the reason comes from the error code, in our own words.
    void unwritableFolder()
    {
        const QString folder = m_dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        const QString book = folder + QStringLiteral("/a.xlsx");
        QVERIFY(QFile::copy(QStringLiteral(VELMO_TESTS_DIR "/data/xlsx/values.xlsx"), book));
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) != 0)
            QSKIP("chattr +i is not available here (needs root and a file system that supports it)");
        const QString english = run(QStringLiteral("C"), {"--by-position", "--pair", "A1", "changed", book});
        const QString chinese = run(QStringLiteral("zh_CN.UTF-8"), {"--by-position", "--pair", "A1", "changed", book});
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
        QCOMPARE(english, QDir::toNativeSeparators(book) + QStringLiteral(" cannot be saved: Operation not permitted."));
        QCOMPARE(chinese, QDir::toNativeSeparators(book) + QStringLiteral(" 无法保存：不允许此操作。"));
    }
};

QTEST_GUILESS_MAIN(CliLanguageTest)
#include "tst_cli_language.moc"
