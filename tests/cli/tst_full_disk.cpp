// A save on a full file system fails with the reason, leaves the workbook as it was and no
// temporary file. On a real small file system (tmpfs, mounted where the tests may mount:
// as root), and by injection everywhere: a file size limit (ulimit -f) makes the same writes
// fail, as a quota would.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// Runs the command-line program as a child process on a copy of a workbook, makes its writes fail,
// then checks the exit code, the system's reason on standard error, the workbook's bytes and the
// folder listing. One test fills a 512k tmpfs, the other takes its rows from a data table and sets
// a file size limit through the shell. Both read the workbook's bytes before the run and compare
// them afterwards. They share one temporary directory, and the static helpers keep no state
// between calls.
class FullDiskTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A file that cannot be opened gives an empty array, so comparing it with earlier, non-empty
    // bytes fails just as a damaged file would.
    static QByteArray bytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool runs(const QString &program, const QStringList &arguments, QByteArray *err = nullptr)
    {
        QProcess p;
        p.start(program, arguments);
        const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (err)
            *err = p.readAllStandardError();
        return ok;
    }
    struct Run
    {
        // Stays -1 when the program did not start, crashed or ran out of time, so it matches
        // neither the 0 nor the 1 that the tests expect.
        int exitCode = -1;
        QString err;
    };
    // With a limit, the program's path becomes $0 and its arguments "$@", so names with spaces
    // need no quoting. exec replaces the shell, and the exit code read here is the program's own.
    static Run cli(const QStringList &arguments, const QString &limit = QString())
    {
        QProcess p;
        if (limit.isEmpty()) {
            p.start(QStringLiteral(VELMO_CLI), arguments);
        } else {
            // An ignored SIGXFSZ stays ignored across exec: the write then fails with EFBIG.
            QString command = QStringLiteral("trap '' XFSZ; ulimit -f %1; exec \"$0\" \"$@\"").arg(limit);
            p.start(QStringLiteral("/bin/sh"), QStringList{"-c", command, QStringLiteral(VELMO_CLI)} + arguments);
        }
        Run r;
        if (p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit)
            r.exitCode = p.exitCode();
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }
    // Hidden and system entries are listed too, or a leftover file with a leading dot would go
    // unnoticed.
    static QStringList filesIn(const QString &folder)
    {
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.sort();
        return names;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void smallFileSystem()
    {
        const QString mount = m_dir.filePath("small");
        QVERIFY(QDir().mkpath(mount));
        QByteArray why;
        if (!runs(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=512k", "tmpfs", mount}, &why))
            QSKIP(qPrintable("no small file system can be mounted here (" + why.trimmed()
                             + "); failedWritesByInjection covers the same path"));
        // A failed check returns early, so the unmount hangs on scope exit; a folder still mounted
        // could not be removed with m_dir.
        const auto unmount = qScopeGuard([&] { runs(QStringLiteral("umount"), {mount}); });

        const QString book = mount + "/grid.xlsx", filler = mount + "/filler";
        QVERIFY(QFile::copy(QStringLiteral(VELMO_TESTS_DIR "/data/xlsx/grid.xlsx"), book));
        const QByteArray before = bytes(book);
        {
            QFile fill(filler);
            QVERIFY(fill.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            // QFile buffers its writes, so the flush is what brings the full file system to light.
            // The loop ends at the first short write or failed flush, and the scope then closes
            // the file before the program runs.
            while (fill.write(block) == block.size() && fill.flush()) {
            }
        }
        const Run r = cli({"--by-position", "--pair", "A1", "changed", book});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(book + " cannot be") && r.err.contains("No space left on device"), qPrintable(r.err));
        QCOMPARE(bytes(book), before);
        QCOMPARE(filesIn(mount), (QStringList{"filler", "grid.xlsx"}));

        // Room again: the same run saves.
        QVERIFY(QFile::remove(filler));
        QCOMPARE(cli({"--by-position", "--pair", "A1", "changed", book}).exitCode, 0);
        // Exit code 0 alone would also fit a run that saved nothing.
        QVERIFY(bytes(book) != before);
        QCOMPARE(filesIn(mount), QStringList{"grid.xlsx"});
    }

    // Each format's save, and the backup copy before it, stopped by the size limit.
    void failedWritesByInjection_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("backup");
        QTest::newRow("xlsx") << "xlsx/grid.xlsx" << false;
        QTest::newRow("xls") << "xls/lo_mixed.xls" << false;
        QTest::newRow("xml") << "xmlss/excel_style.xml" << false;
        QTest::newRow("xlsx with a backup") << "xlsx/grid.xlsx" << true;
    }
    void failedWritesByInjection()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, backup);
        const QString folder = m_dir.filePath("limited");
        // The rows share this folder, and QFile::copy refuses to overwrite, so the workbook of the
        // row before has to go first.
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        const QString book = folder + '/' + QFileInfo(fixture).fileName();
        QVERIFY(QFile::copy(QStringLiteral(VELMO_TESTS_DIR "/data/") + fixture, book));
        // QFile::copy carries over the fixture's permissions. Owner write access is set so that a
        // read-only fixture cannot fail the run for another reason than the limit.
        QVERIFY(QFile::setPermissions(book, QFile::ReadOwner | QFile::WriteOwner));
        const QByteArray before = bytes(book);
        QVERIFY(before.size() > 2 * 512); // above the limit below

        QStringList arguments{"--by-position", "--pair", "A1", "changed", book};
        if (backup)
            arguments = QStringList{"--backup", folder + "/backups"} + arguments;
        const Run r = cli(arguments, QStringLiteral("2")); // 2 blocks of 512 bytes
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(book) && r.err.contains("File too large"), qPrintable(r.err));
        QCOMPARE(bytes(book), before);
        // Only files are listed, so the backups subfolder does not count here.
        QCOMPARE(filesIn(folder), QStringList{QFileInfo(book).fileName()});
        // The pattern keeps each name except manifest.tsv: a partial grid.xlsx would match and
        // fail the test, while a manifest may stay. A folder that was never made gives an empty
        // list and passes.
        if (backup)
            QVERIFY(filesIn(folder + "/backups").filter(QRegularExpression("^(?!manifest\\.tsv$)")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(FullDiskTest)
#include "tst_full_disk.moc"
