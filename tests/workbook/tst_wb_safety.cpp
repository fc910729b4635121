// Safety around the save: a workbook changed by another program after it was read is not
// replaced; temporary files left by a killed run are removed, and nothing else is.
#include "platform/atomic_file.h"
#include "workbook.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>

using wb::Workbook;

class SafetyTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    static QByteArray bytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool writeBytes(const QString &path, const QByteArray &content)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
    }
    QString copyOf(const QString &fixture, const QString &name)
    {
        const QString target = m_dir.filePath(name);
        QFile::remove(target);
        if (!QFile::copy(fixture, target) || !QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner))
            return QString();
        return target;
    }
    QStringList filesIn(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Another program saves the workbook between our read and our save: its version stays.
    // Each way a save shows: a new file renamed into place, the same file rewritten with
    // another size, and the same size with the old modification time put back (only the
    // bytes tell, and they are compared because the file was read right after it was written).
    void changedUnderfootIsKept_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("how");
        for (const char *how : {"renamed over", "rewritten", "same size and time"}) {
            QTest::newRow(qPrintable(QStringLiteral("xlsx, %1").arg(how))) << WB_FIXTURES_DIR "/libreoffice.xlsx" << how;
            QTest::newRow(qPrintable(QStringLiteral("xls, %1").arg(how))) << WB_FIXTURES_DIR "/../xls/lo_mixed.xls" << how;
            QTest::newRow(qPrintable(QStringLiteral("xml, %1").arg(how))) << WB_FIXTURES_DIR "/../xmlss/excel_style.xml" << how;
        }
    }
    void changedUnderfootIsKept()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, how);
        const QString path = copyOf(fixture, "underfoot." + QFileInfo(fixture).suffix());
        QVERIFY(!path.isEmpty());
        // A time that can be put back exactly (whole seconds), and recent when read.
        QDateTime modified = QDateTime::currentDateTime();
        modified.setTime(QTime(modified.time().hour(), modified.time().minute(), modified.time().second()));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
        }
        const auto book = Workbook::open(path);
        book->setCellText(book->activeSheet(), 1, 1, QStringLiteral("ours"));

        QByteArray theirs = bytes(path);
        if (how == QLatin1String("renamed over")) {
            QVERIFY(writeBytes(path + ".new", theirs));
            QFile::remove(path);
            QVERIFY(QFile::rename(path + ".new", path));
        } else if (how == QLatin1String("rewritten")) {
            theirs += '\n';
            QVERIFY(writeBytes(path, theirs));
        } else {
            theirs[theirs.size() - 1] = theirs.at(theirs.size() - 1) == ' ' ? '\n' : ' ';
            QVERIFY(writeBytes(path, theirs));
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
            f.close();
            QCOMPARE(QFileInfo(path).lastModified(), modified);
        }
        try {
            book->save();
            QFAIL("saved over another program's version");
        } catch (const wb::Error &e) {
            QVERIFY2(e.message().contains("was changed by another program after it was read"), qPrintable(e.message()));
        }
        QCOMPARE(bytes(path), theirs);
        QCOMPARE(filesIn(m_dir.path()), QStringList{QFileInfo(path).fileName()});
        QFile::remove(path);
    }

    // Unchanged, the workbook saves, and saves again: each save knows the file it wrote.
    void unchangedSavesTwice()
    {
        const QString path = copyOf(WB_FIXTURES_DIR "/libreoffice.xlsx", "twice.xlsx");
        const auto book = Workbook::open(path);
        book->setCellText(book->activeSheet(), 1, 1, QStringLiteral("one"));
        book->save();
        book->setCellText(book->activeSheet(), 1, 1, QStringLiteral("two"));
        book->save();
        QCOMPARE(Workbook::open(path)->cellText(Workbook::open(path)->activeSheet(), 1, 1), QStringLiteral("two"));
        QCOMPARE(filesIn(m_dir.path()), QStringList{"twice.xlsx"});
        QFile::remove(path);
    }

    // A save removes the temporary files of writers that are gone, in its folder, and nothing
    // else: not a temporary whose writer still holds it, not a file that only looks alike.
    void leftoversOfKilledRunsGo()
    {
        const QString folder = m_dir.filePath("leftovers");
        QVERIFY(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath("book.xlsx");
        QVERIFY(QFile::copy(WB_FIXTURES_DIR "/libreoffice.xlsx", path));
        const QString abandoned = ".~velmoexcel-999999999-7.tmp";
        for (const QString &name : {abandoned, QStringLiteral(".~velmoexcel-notes.tmp"), QStringLiteral("~velmoexcel-1-1.tmp"),
                                    QStringLiteral(".~velmoexcel-1-1.tmp.keep")})
            QVERIFY(writeBytes(QDir(folder).filePath(name), "half a workbook"));
        QVERIFY(wb::platform::isSaveTemporary(abandoned));
        QVERIFY(!wb::platform::isSaveTemporary(".~velmoexcel-notes.tmp"));

        // One in use by a living writer (here: this process, through the same kind of file).
        wb::platform::NewFile living;
        const QString inUse = QDir(folder).filePath(".~velmoexcel-1-2.tmp");
        QCOMPARE(living.create(inUse, QString()), 0);

        const auto book = Workbook::open(path);
        book->setCellText(book->activeSheet(), 1, 1, QStringLiteral("saved"));
        book->save();
        QCOMPARE(filesIn(folder), (QStringList{".~velmoexcel-1-1.tmp.keep", ".~velmoexcel-1-2.tmp",
                                               ".~velmoexcel-notes.tmp", "book.xlsx", "~velmoexcel-1-1.tmp"}));
    }

    // A sweep for leftovers running while another save makes its temporary file (threads of
    // one run, or two runs in one folder) never takes that file: each made file is still there,
    // under its name, and replaces its target.
    void sweepsNeverTakeATemporaryInTheMaking()
    {
        const QString folder = m_dir.filePath("sweeps");
        QVERIFY(QDir().mkpath(folder));
        std::atomic<bool> done{false};
        std::thread sweeper([&] {
            while (!done)
                for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
                    if (wb::platform::isSaveTemporary(name))
                        wb::platform::removeAbandonedTemporary(QDir(folder).filePath(name));
        });
        const auto stop = qScopeGuard([&] {
            done = true;
            sweeper.join();
        });
        const QString target = QDir(folder).filePath("target");
        int lost = 0;
        for (int i = 1; i <= 3000; ++i) {
            wb::platform::NewFile file;
            const QString path = QDir(folder).filePath(QStringLiteral(".~velmoexcel-1-%1.tmp").arg(i));
            QCOMPARE(file.create(path, QString()), 0);
            QCOMPARE(file.write("x", 1), 0);
            lost += file.replace(target) != 0;
        }
        QCOMPARE(lost, 0);
    }
};

QTEST_GUILESS_MAIN(SafetyTest)
#include "tst_wb_safety.moc"
