// What only Windows has: drive letters, UNC paths, paths past 260 characters, Chinese names, the
// read-only attribute and files held open by another program without write sharing. Runs the
// command-line tool on copies of the committed fixtures and reads the results back.
#include "workbook.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// Each test copies a fixture into the scratch folder, runs the tool on it as a separate process,
// then checks exit code, output and file content. The folder is shared by all tests, so each uses
// file names of its own.
class WindowsFilesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The exit code stays -1 when the tool did not start or finish, which matches neither the 0
    // nor the 1 the tests expect.
    struct Result
    {
        int exitCode = -1;
        QString out;
        QString err;
    };

    // Redirected output is UTF-8 on Windows, whatever the code page.
    static Result run(const QStringList &arguments)
    {
        QProcess p;
        // Begins with the full system environment, as a new one would lack variables such as PATH.
        // The language is fixed because fileHeldOpenWithoutWriteSharing() looks for Chinese words
        // in the error text.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("zh_CN"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VELMO_CLI), arguments);
        Result r;
        // Covers a failed start as well as a timeout.
        if (!p.waitForFinished(120000))
            return r;
        r.exitCode = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    static QString fixture(const QString &name) { return QStringLiteral(VELMO_TESTS_DIR "/data/") + name; }

    // A writable copy of a fixture at `path` (folders created).
    static bool copyFixture(const QString &name, const QString &path)
    {
        // QFile::copy neither creates folders nor overwrites, hence mkpath() and remove() first.
        // The permissions are set because a copy of a read-only fixture would be read-only too.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile::remove(path);
        return QFile::copy(fixture(name), path) && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    // Reads a cell of the active sheet. The name must be one capital letter and one digit: "C7"
    // gives row '7' - '0' = 7 and column 'C' - 'A' + 1 = 3. Longer names such as "A10" are not
    // understood, and an empty one must not be passed.
    static QString text(const QString &path, const char *cell)
    {
        auto book = wb::Workbook::open(path);
        const int row = cell[1] - '0', column = cell[0] - 'A' + 1;
        return book->cellText(book->activeSheet(), row, column);
    }

    // Digest of the whole file, to show that a refused run changed no byte. Empty when the file
    // cannot be read.
    static QByteArray hash(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
    }

private slots:
    // A failure here makes Qt Test skip all the other tests.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Every format, named with a drive letter and backslashes as Explorer and cmd.exe give them.
    void driveLetterPaths_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("cell");
        QTest::newRow("xlsx") << "xlsx/libreoffice.xlsx" << "plain" << "A1";
        QTest::newRow("xls") << "xls/lo_mixed.xls" << "plain" << "A1";
        // The empty cell name leaves out reading back; only exit code and output are checked.
        QTest::newRow("XML Spreadsheet 2003") << "xmlss/excel_style.xml" << "secret" << "";
    }
    void driveLetterPaths()
    {
        QFETCH(QString, name);
        QFETCH(QString, find);
        QFETCH(QString, cell);
        const QString path = QDir::toNativeSeparators(m_dir.filePath(QFileInfo(name).fileName()));
        // Makes sure the path really has the form under test, such as C:\...
        QVERIFY(path.at(1) == u':');
        QVERIFY(copyFixture(name, path));
        const Result r = run({"--pair", find, "替换后", path});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.out.startsWith(path + ": "), qPrintable(r.out));
        if (!cell.isEmpty())
            QCOMPARE(text(path, cell.toLatin1().constData()), QStringLiteral("替换后"));
    }

    void chineseNameAndLongPath_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::newRow("Chinese name") << QStringLiteral("销售报表 2024年.xlsx");
        QString deep;
        // Each round adds 26 characters, so the loop stops after 11 rounds at 286. The relative
        // part alone is then past 260, wherever the scratch folder lies, while each folder name
        // stays short enough to be valid.
        while (deep.size() < 280)
            deep += QStringLiteral("很长的文件夹名称_long_folder_name/");
        QTest::newRow("path over 260 characters") << deep + QStringLiteral("报表.xlsx");
    }
    void chineseNameAndLongPath()
    {
        QFETCH(QString, relative);
        const QString path = QDir::toNativeSeparators(m_dir.filePath(relative));
        QVERIFY(copyFixture("xlsx/libreoffice.xlsx", path));
        const Result r = run({"--pair", "plain", "已替换", path});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(path), qPrintable(r.out));
        // Reading back opens the same long path through the workbook library in this process.
        QCOMPARE(text(path, "A1"), QStringLiteral("已替换"));
    }

    // \\server\share\... Wine serves UNC names from its prefix's dosdevices/unc folder; Windows
    // from the administrative share of the drive.
    void uncPath()
    {
        // Two names for one folder: the tool gets the file through share, while the test prepares
        // and reads it through local.
        QString share, local;
        const QString winePrefix = qEnvironmentVariable("WINEPREFIX");
        if (!winePrefix.isEmpty()) {
            // Wine maps Z: to the root of the Unix file system by default, so the prefix path can
            // follow it directly.
            local = QStringLiteral("Z:") + winePrefix + QStringLiteral("/dosdevices/unc/velmohost/share");
            QVERIFY(QDir().mkpath(local));
            share = QStringLiteral("\\\\velmohost\\share");
        } else {
            local = m_dir.path();
            // For C:/Temp/t, at(0) is "C" and mid(2) is "/Temp/t", which gives
            // \\localhost\C$\Temp\t.
            share = QStringLiteral("\\\\localhost\\") + local.at(0) + QStringLiteral("$") + QDir::toNativeSeparators(local.mid(2));
            // This share usually needs administrator rights, so its absence skips the test and
            // does not fail it.
            if (!QFileInfo::exists(share))
                QSKIP("the administrative share of the drive is not available");
        }
        QVERIFY(copyFixture("xlsx/libreoffice.xlsx", local + QStringLiteral("/共享.xlsx")));
        const QString path = share + QStringLiteral("\\共享.xlsx");
        const Result r = run({"--pair", "plain", "UNC", path});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(text(local + QStringLiteral("/共享.xlsx"), "A1"), QStringLiteral("UNC"));
    }

    void readOnlyAttributeLeavesTheFile()
    {
        const QString path = QDir::toNativeSeparators(m_dir.filePath("只读.xlsx"));
        QVERIFY(copyFixture("xlsx/libreoffice.xlsx", path));
        // Points into the buffer of path, which must stay alive and unchanged while wide is used.
        // The cast works because wchar_t has 16 bits on Windows.
        const auto wide = reinterpret_cast<const wchar_t *>(path.utf16());
        QVERIFY(SetFileAttributesW(wide, FILE_ATTRIBUTE_READONLY));
        const QByteArray before = hash(path);
        const Result r = run({"--pair", "plain", "x", path});
        // Reset before the checks: a failing check returns at once, and a file still read-only
        // could not be deleted with the scratch folder.
        SetFileAttributesW(wide, FILE_ATTRIBUTE_NORMAL);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(path), qPrintable(r.err));
        QCOMPARE(hash(path), before);
    }

    // Excel keeps an open workbook open for writing and lets others only read it.
    void fileHeldOpenWithoutWriteSharing()
    {
        const QString path = QDir::toNativeSeparators(m_dir.filePath("已打开.xlsx"));
        QVERIFY(copyFixture("xlsx/libreoffice.xlsx", path));
        const QByteArray before = hash(path);
        // FILE_SHARE_READ alone lets others read; opening the file for writing, deleting or
        // renaming it fails with a sharing violation while the handle is open.
        HANDLE held = CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(held != INVALID_HANDLE_VALUE);
        const Result r = run({"--pair", "plain", "x", path});
        // Closed before the checks, so that a failing one does not leave the file locked.
        CloseHandle(held);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(path), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("另一个程序")), qPrintable(r.err));
        QCOMPARE(hash(path), before);
    }

    // cmd.exe and PowerShell hand the pattern over unexpanded.
    void wildcardsAreExpanded()
    {
        // A folder of its own keeps the pattern from matching the other tests' workbooks.
        const QString folder = m_dir.filePath("wild");
        QVERIFY(copyFixture("xlsx/libreoffice.xlsx", folder + "/一.xlsx"));
        QVERIFY(copyFixture("xlsx/libreoffice.xlsx", folder + "/二.xlsx"));
        // QProcess starts the tool without a shell, so the asterisk arrives as written and the
        // tool has to find both files itself.
        const Result r = run({"--pair", "plain", "w", QDir::toNativeSeparators(folder) + "\\*.xlsx"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(text(folder + "/一.xlsx", "A1"), QStringLiteral("w"));
        QCOMPARE(text(folder + "/二.xlsx", "A1"), QStringLiteral("w"));
    }
};

QTEST_GUILESS_MAIN(WindowsFilesTest)
#include "tst_windows_files.moc"
