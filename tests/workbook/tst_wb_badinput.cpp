// Bad input never crashes and never writes: a clear message naming the file and the reason,
// and the file left byte for byte as it was.
#include "probe.h"
#include "workbook.h"

using namespace wb;

// Opens damaged, encrypted, missing and unreadable workbooks and expects an Error; the
// table-driven tests also demand that its message starts with the file's native path and contains
// the row's reason. Failures come at two moments: Workbook::open refuses the file at once, or it
// succeeds and the first use of a broken part throws, so some tests go on to read or write a cell.
// Where the file must stay unchanged, the test works on a copy in a temporary directory and
// compares its hash from before and after.
class BadInputTest : public QObject
{
    Q_OBJECT

private slots:
    void refused_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("onRead"); // the error comes when the active sheet is read
        QTest::newRow("not a zip") << "bad_not_zip.xlsx" << "is not an Excel workbook" << false;
        QTest::newRow("truncated zip") << "bad_truncated.xlsx" << "truncated" << false;
        QTest::newRow("zip without workbook") << "bad_no_workbook.xlsx" << "is not an Excel workbook" << false;
        QTest::newRow("encrypted") << "bad_encrypted.xlsx" << "is password-protected" << false;
        QTest::newRow("xls without its globals end") << "biff8.xls" << "is damaged" << false;
        QTest::newRow("document type declaration") << "bad_doctype.xlsx" << "document type declaration" << false;
        // With onRead true, open may succeed, and reading cell 1,1 of the active sheet must then
        // throw.
        QTest::newRow("malformed sheet") << "bad_malformed.xlsx" << "sheet2.xml is not a valid worksheet" << true;
        QTest::newRow("missing sheet part") << "bad_missing_sheet.xlsx" << "sheet2.xml is missing" << true;
        QTest::newRow("shared strings cut short") << "bad_sst.xlsx" << "sharedStrings.xml is not well-formed" << true;
        QTest::newRow("zip bomb") << "bad_bomb.xlsx" << "compressed more than 200:1" << true;
        QTest::newRow("xls encrypted (FILEPASS)") << "../xls/bad_filepass.xls" << "is password-protected" << false;
        QTest::newRow("xls BIFF5 Book stream without its globals end") << "../xls/bad_biff5.xls" << "is damaged" << false;
        // The dash in the reason is not ASCII: Qt Test decodes the literal as UTF-8, and
        // contains() needs the very same character in the message, not a hyphen.
        QTest::newRow("xls BIFF4 Book stream") << "../xls/bad_biff4.xls" << "Excel 4.0 or older (BIFF2–4)" << false;
        QTest::newRow("xls BIFF4 file") << "../xls/bad_biff4_raw.xls" << "Excel 4.0 or older (BIFF2–4)" << false;
        QTest::newRow("xls without BOF") << "../xls/bad_no_bof.xls" << "does not start with a BOF record" << false;
        QTest::newRow("xls of Excel 97 with sheets of Excel 5") << "../xls/bad_sheet_bof5.xls" << "has another version (0500) than its workbook" << true;
        QTest::newRow("xls record past the stream") << "../xls/bad_past_end.xls" << "runs past the stream's end" << true;
        QTest::newRow("xls string table cut short") << "../xls/bad_sst.xls" << "is damaged" << true;
    }
    void refused()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, reason);
        QFETCH(bool, onRead);
        QTemporaryDir dir;
        const QString path = probe::copyFixture(dir, fixture);
        const QByteArray hash = probe::fileHash(path);
        QString message;
        try {
            const auto book = Workbook::open(path);
            // Reaching this line means open raised nothing, which fails the test unless the row
            // allows it. QVERIFY2 and QFAIL leave by return, not by an Error, so the handler below
            // does not see them.
            QVERIFY2(onRead, "opened without complaint");
            const int sheet = book->activeSheet();
            book->cellText(sheet, 1, 1);
            QFAIL("read without complaint");
        } catch (const Error &e) {
            message = e.message();
        }
        QVERIFY2(message.startsWith(QDir::toNativeSeparators(path)), qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
        QCOMPARE(probe::fileHash(path), hash);
        // Nothing may be left beside the copy, hidden files included. A row that names
        // ../xls/bad_sst.xls expects plain bad_sst.xls here, without the directory part.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(fixture).fileName()});
    }

    void brokenStringTableFailsEveryWriteThatNeedsIt()
    {
        // A table that failed to load once must not pass for an empty one later: a written
        // text would then be saved as the only string, losing every other.
        QTemporaryDir dir;
        const QString path = probe::copyFixture(dir, QStringLiteral("bad_sst.xlsx"));
        const QByteArray hash = probe::fileHash(path);
        const auto book = Workbook::open(path);
        const int sheet = book->activeSheet();
        for (int attempt = 0; attempt < 2; ++attempt) {
            QVERIFY_EXCEPTION_THROWN(book->cellText(sheet, 1, 1), Error);
            try {
                book->setCellText(sheet, 9, 1, QStringLiteral("a new text"));
                QFAIL("a text was written into a workbook whose strings cannot be read");
            } catch (const WriteRefused &) {
                // Handlers are tried in order, so WriteRefused stands before Error: a refusal of
                // just this cell cannot end up in the branch for the damaged workbook.
                QFAIL("refused as one cell, not as a damaged workbook");
            } catch (const Error &e) {
                QVERIFY2(e.message().contains(QStringLiteral("sharedStrings.xml")), qPrintable(e.message()));
            }
        }
        QVERIFY(!book->isModified());
        // The failed writes must leave nothing pending, so even an explicit save keeps the file's
        // bytes.
        book->save();
        QCOMPARE(probe::fileHash(path), hash);
    }

    void otherSheetsStillWork()
    {
        // A broken sheet fails only when it is used; the workbook and its other sheets open.
        const auto book = Workbook::open(probe::fixturePath(QStringLiteral("bad_malformed.xlsx")));
        // refused() shows the active sheet of this same fixture failing; sheet 0 must still give
        // its text.
        QCOMPARE(book->cellText(0, 1, 1), QStringLiteral("not the active sheet"));
    }

    void missingOrUnreadableFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "nothing-here.xlsx" << "does not exist";
        QTest::newRow("folder") << "folder.xlsx" << "is a folder";
        QTest::newRow("empty file") << "empty.xlsx" << "is not an Excel workbook";
    }
    void missingOrUnreadableFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("folder.xlsx"));
        // Opening for writing creates the file with no bytes in it; the temporary QFile closes it
        // at the end of the statement.
        QFile(dir.filePath(QStringLiteral("empty.xlsx"))).open(QIODevice::WriteOnly);
        const QString path = dir.filePath(name);
        try {
            Workbook::open(path);
            QFAIL("opened");
        } catch (const Error &e) {
            QVERIFY2(e.message().startsWith(QDir::toNativeSeparators(path)) && e.message().contains(reason), qPrintable(e.message()));
        }
    }

    void unreadableFile()
    {
        QTemporaryDir dir;
        const QString path = probe::copyFixture(dir, QStringLiteral("values.xlsx"));
        QFile::setPermissions(path, QFileDevice::Permissions());
        // A real attempt to open tells whether the cleared permissions count: root reads the file
        // all the same, and the expected error would not come.
        QFile probeFile(path);
        if (probeFile.open(QIODevice::ReadOnly))
            QSKIP("running as root: permissions cannot make a file unreadable here");
        try {
            Workbook::open(path);
            QFAIL("opened");
        } catch (const Error &e) {
            QVERIFY2(e.message().startsWith(QDir::toNativeSeparators(path)) && e.message().contains(QLatin1String("cannot be read")), qPrintable(e.message()));
        }
    }

    void badArguments()
    {
        const auto book = Workbook::open(probe::fixturePath(QStringLiteral("values.xlsx")));
        QVERIFY_EXCEPTION_THROWN(book->sheetName(9), Error);
        // Rows and columns count from 1, so row 0 lies just below the range and kMaxColumns + 1
        // just above it.
        QVERIFY_EXCEPTION_THROWN(book->setCellText(1, 0, 1, QStringLiteral("x")), Error);
        QVERIFY_EXCEPTION_THROWN(book->setCellText(1, 1, kMaxColumns + 1, QStringLiteral("x")), Error);
        QVERIFY(!book->isModified());
    }
};

// The generated main runs without a GUI application object, so the test needs no display.
QTEST_GUILESS_MAIN(BadInputTest)
#include "tst_wb_badinput.moc"
