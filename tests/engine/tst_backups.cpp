// Backups before a save and their undo, on workbooks made by openpyxl and LibreOffice.
#include "backupfolder.h"
#include "rep.h"
#include "undobackups.h"
#include "xlsxfixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Pairs = QVector<ReplacePair>;
namespace fx = xlsxfixture;

// Saves workbooks through Rep with a BackupFolder attached, then runs UndoBackups on the same
// directory and compares files byte by byte. The manifest in that directory links the two halves:
// each save that changes a workbook adds an entry with the original path, the backup's name and
// the size and hash of the saved file, and undo works from those entries alone. A BackupFolder
// shared by several saves puts them into one manifest. Tests keep apart by using their own names
// below one temporary directory.
class BackupsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // The spy is connected before start(), so a signal that comes early is still counted. It is
    // waited for only while none has arrived, because QSignalSpy::wait looks for a new one and
    // would otherwise sit out its 60 seconds. rep.wait() comes before the outcome is read and rep
    // is destroyed.
    static RepOutcome runOne(const QString &file, const Pairs &pairs, const std::shared_ptr<BackupFolder> &backup)
    {
        Rep rep(file, pairs, true, nullptr);
        rep.setBackupFolder(backup);
        QSignalSpy spy(&rep, &Rep::done);
        rep.start();
        if (spy.isEmpty())
            spy.wait(60000);
        rep.wait();
        return rep.outcome();
    }
    // A read error is only logged; the callers notice it by the number of entries.
    static QVector<BackupEntry> manifest(const QString &dir)
    {
        QVector<BackupEntry> entries;
        QString error;
        if (!backupmanifest::read(QDir(dir).filePath(backupmanifest::fileName()), &entries, &error))
            qWarning() << error;
        return entries;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void roundTripRestoresEveryByte()
    {
        // .xlsx from openpyxl and .xls from LibreOffice, one of them in a folder whose name
        // needs escaping in the manifest where names can hold a TAB (not on Windows).
        const QString folder = QDir(m_dir.path()).mkpath("tab\tfolder") ? "tab\tfolder" : "folder";
        // When the name with the TAB was accepted the folder exists already, and mkpath returns
        // true for that too.
        QVERIFY(QDir(m_dir.path()).mkpath(folder));
        const QString xlsx = path(folder + "/报表.xlsx"), xls = path("lo.xls"), backupDir = path("round/backups");
        QVERIFY(fx::makeSheet(xlsx, {{"A1", "x"}, {"B2", "中文"}}));
        QVERIFY(QFile::copy(QStringLiteral(VELMO_TESTS_DIR "/data/xls/lo_mixed.xls"), xls));
        // Group read access makes the mode differ from a plain owner-only one, so the comparison
        // after the undo shows whether permissions survive both the save and the restore.
        QFile::setPermissions(xls, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        const QByteArray xlsxBefore = fx::bytes(xlsx), xlsBefore = fx::bytes(xls);
        const QFile::Permissions xlsPermissions = QFile::permissions(xls);

        // One object serves both saves, which is why the manifest below has two entries, in the
        // order of the saves.
        auto backup = std::make_shared<BackupFolder>(backupDir);
        QCOMPARE(runOne(xlsx, {{"x", "y"}, {"中文", "汉字"}}, backup).status, RepOutcome::Status::Done);
        QCOMPARE(runOne(xls, {{"plain", "replaced"}}, backup).status, RepOutcome::Status::Done);
        QCOMPARE(fx::cells(xlsx), (QVariantMap{{"A1", "y"}, {"B2", "汉字"}}));

        const QVector<BackupEntry> entries = manifest(backupDir);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].originalPath, xlsx);
        QCOMPARE(entries[0].backupName, QStringLiteral("报表.xlsx"));
        QCOMPARE(entries[1].backupName, QStringLiteral("lo.xls"));
        for (const BackupEntry &e : entries) {
            const QByteArray saved = fx::bytes(e.originalPath);
            // Size and hash describe the workbook as saved, not the backup copy, so they no longer
            // fit once somebody edits the workbook.
            QCOMPARE(e.savedSize, qint64(saved.size()));
            QCOMPARE(e.savedSha256, QCryptographicHash::hash(saved, QCryptographicHash::Sha256).toHex());
        }
        QCOMPARE(fx::bytes(QDir(backupDir).filePath("报表.xlsx")), xlsxBefore);

        const UndoBackups::Result undo = UndoBackups::run(backupDir);
        QVERIFY2(undo.ok(), qPrintable(undo.leftAlone.join('\n') + undo.error));
        QCOMPARE(undo.restored, (QStringList{xlsx, xls}));
        QCOMPARE(fx::bytes(xlsx), xlsxBefore);
        QCOMPARE(fx::bytes(xls), xlsBefore);
        QCOMPARE(QFile::permissions(xls), xlsPermissions);

        // A second undo finds both back as they were and changes nothing.
        const UndoBackups::Result again = UndoBackups::run(backupDir);
        QVERIFY(again.restored.isEmpty());
        QCOMPARE(again.leftAlone.size(), 2);
        QVERIFY(again.leftAlone[0].contains("already back"));
    }

    void changedOrMissingWorkbooksAreLeftAlone()
    {
        const QString changed = path("changed.xlsx"), gone = path("gone.xlsx"), kept = path("kept.xlsx"),
                      backupDir = path("alone");
        for (const QString &f : {changed, gone, kept})
            QVERIFY(fx::makeSheet(f, {{"A1", "x"}}));
        // Only this original is needed: the two other workbooks are not expected to come back.
        const QByteArray original = fx::bytes(kept);
        auto backup = std::make_shared<BackupFolder>(backupDir);
        for (const QString &f : {changed, gone, kept})
            QCOMPARE(runOne(f, {{"x", "y"}}, backup).status, RepOutcome::Status::Done);

        // Rewrites the workbook after its save, so its bytes match neither the manifest's hash nor
        // the original.
        QVERIFY(fx::makeSheet(changed, {{"A1", "edited by hand"}}));
        const QByteArray edited = fx::bytes(changed);
        QVERIFY(QFile::remove(gone));
        const UndoBackups::Result undo = UndoBackups::run(backupDir);
        // The kept workbook was saved last, after the two that are left alone, so this also shows
        // that undo goes on past entries it cannot restore.
        QCOMPARE(undo.restored, QStringList{kept});
        QCOMPARE(undo.leftAlone.size(), 2);
        // The messages name the files as the user's system spells them.
        QVERIFY(undo.leftAlone[0].startsWith(QDir::toNativeSeparators(changed)) && undo.leftAlone[0].contains("changed since"));
        QVERIFY(undo.leftAlone[1].startsWith(QDir::toNativeSeparators(gone)) && undo.leftAlone[1].contains("no longer exists"));
        QCOMPARE(fx::bytes(changed), edited);
        QVERIFY(!QFile::exists(gone));
        QCOMPARE(fx::bytes(kept), original);
    }

    void takenNamesGetANumberAndTwoSavesUndoToTheFirstOriginal()
    {
        // The backup folder is made in advance so that files can be put into it before the first
        // save.
        QVERIFY(QDir(m_dir.path()).mkpath("one") && QDir(m_dir.path()).mkpath("two") && QDir(m_dir.path()).mkpath("names"));
        const QString one = path("one/book.xlsx"), two = path("two/book.xlsx"), backupDir = path("names");
        QVERIFY(fx::makeSheet(one, {{"A1", "x"}}));
        QVERIFY(fx::makeSheet(two, {{"A1", "x"}, {"A2", "2"}}));
        // Takes the name the first backup would get, and has to come through untouched.
        QVERIFY(fx::writeBytes(QDir(backupDir).filePath("book.xlsx"), "someone else's file"));
        // A manifest left cut short by a crash: its half line is skipped, not joined.
        QVERIFY(fx::writeBytes(QDir(backupDir).filePath("manifest.tsv"), "/somewhere/cut.xlsx\tcut.xlsx\t12"));
        const QByteArray oneBefore = fx::bytes(one), twoBefore = fx::bytes(two);

        auto backup = std::make_shared<BackupFolder>(backupDir);
        QCOMPARE(runOne(one, {{"x", "y"}}, backup).status, RepOutcome::Status::Done);
        QCOMPARE(runOne(two, {{"x", "y"}}, backup).status, RepOutcome::Status::Done);
        // A later run into the same folder: the file saved first is backed up once more.
        auto later = std::make_shared<BackupFolder>(backupDir);
        // The first run left y in A1, so this pair matches and causes a third backup, this time of
        // a workbook that was already changed once.
        QCOMPARE(runOne(one, {{"y", "z"}}, later).status, RepOutcome::Status::Done);

        const QVector<BackupEntry> entries = manifest(backupDir);
        // The half line is not counted: three entries for three saves.
        QCOMPARE(entries.size(), 3);
        // With book.xlsx taken, the saves get the numbers 2, 3 and 4 in turn, although they come
        // from two folders and two BackupFolder objects.
        QCOMPARE(entries[0].backupName, QStringLiteral("book-2.xlsx"));
        QCOMPARE(entries[1].backupName, QStringLiteral("book-3.xlsx"));
        QCOMPARE(entries[2].backupName, QStringLiteral("book-4.xlsx"));
        QCOMPARE(fx::bytes(QDir(backupDir).filePath("book.xlsx")), QByteArray("someone else's file"));

        const UndoBackups::Result undo = UndoBackups::run(backupDir);
        QVERIFY2(undo.ok(), qPrintable(undo.leftAlone.join('\n')));
        // The first workbook has two entries but is restored and listed once. It must return to
        // the x of book-2.xlsx, not to the y of book-4.xlsx.
        QCOMPARE(undo.restored, (QStringList{one, two}));
        QCOMPARE(fx::bytes(one), oneBefore);
        QCOMPARE(fx::bytes(two), twoBefore);
    }

    void anUnwritableBackupFolderStopsTheSave()
    {
        const QString book = path("locked.xlsx"), backupDir = path("immutable");
        QVERIFY(fx::makeSheet(book, {{"A1", "x"}}));
        QVERIFY(QDir().mkpath(backupDir));
        // Root ignores the permission bits, so the folder is made immutable instead; without
        // chattr or support for the flag the test is skipped.
        if (QProcess::execute("chattr", {"+i", backupDir}) != 0)
            QSKIP("chattr +i is not available on this file system; cannot make the folder unwritable as root");
        const QByteArray before = fx::bytes(book);
        const RepOutcome outcome = runOne(book, {{"x", "y"}}, std::make_shared<BackupFolder>(backupDir));
        // Cleared before the checks, since a failed one returns at once and an immutable folder
        // could not be removed with the temporary directory.
        QProcess::execute("chattr", {"-i", backupDir});
        QCOMPARE(outcome.status, RepOutcome::Status::Failed);
        QVERIFY2(outcome.error.startsWith(book) && outcome.error.contains("no backup"), qPrintable(outcome.error));
        // A1 did match, but without a save no cell counts as changed.
        QCOMPARE(outcome.cellsChanged, 0);
        QCOMPARE(fx::bytes(book), before);
        QVERIFY(QDir(backupDir).entryList(QDir::Files).isEmpty());
    }

    void unchangedWorkbooksNeedNoBackup()
    {
        const QString book = path("nomatch.xlsx"), backupDir = path("nomatch");
        QVERIFY(fx::makeSheet(book, {{"A1", "x"}}));
        // A run that finds nothing to replace still ends as Done. The folder must then hold no
        // files, not even a manifest.
        QCOMPARE(runOne(book, {{"absent", "y"}}, std::make_shared<BackupFolder>(backupDir)).status,
                 RepOutcome::Status::Done);
        QVERIFY(QDir(backupDir).entryList(QDir::Files).isEmpty());
    }

    void anUnreadableManifestIsReported()
    {
        // A missing folder is an error that names the manifest, not an undo with nothing to do.
        const UndoBackups::Result undo = UndoBackups::run(path("no such folder"));
        QVERIFY(undo.error.contains("manifest.tsv"));
        QVERIFY(!undo.ok());
    }
};

QTEST_GUILESS_MAIN(BackupsTest)
#include "tst_backups.moc"
