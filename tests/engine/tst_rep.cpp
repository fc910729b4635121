// The replace worker on real files: made by openpyxl, checked by openpyxl.
#include "rep.h"
#include "xlsxfixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using Pairs = QVector<ReplacePair>;
namespace fx = xlsxfixture;

// Tests put their files into the one temporary directory m_dir, run one or more Rep workers on
// them and mostly read the file back through the fixture helpers, so the checks cover what reached
// the disk and not just what the worker reports. Because the directory is shared, tests use
// different file names, and a test that uses one name for several data rows deletes the earlier
// copy first.
class RepTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Runs the jobs side by side, as the window does, and checks that each reports once.
    static void runAll(const std::vector<Rep *> &reps)
    {
        // A spy is attached before its job starts, because a short job could otherwise report
        // before anything listens. The spies sit behind unique_ptr because a QSignalSpy is a
        // QObject and cannot be copied or moved into the vector.
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (Rep *rep : reps) {
            spies.push_back(std::make_unique<QSignalSpy>(rep, &Rep::done));
            rep->start();
        }
        for (size_t i = 0; i < reps.size(); ++i) {
            // Later jobs may report while the loop still waits for an earlier one, and wait()
            // looks for a new signal, so the count is tested first. The 60 seconds apply to a job
            // that has not reported yet.
            QVERIFY(spies[i]->count() == 1 || spies[i]->wait(60000));
            // The second count is taken after the worker has ended and pending events have been
            // delivered, so a late second report shows up as 2 instead of being missed.
            reps[i]->wait();
            QCoreApplication::processEvents();
            QCOMPARE(spies[i]->count(), 1);
            QCOMPARE(spies[i]->at(0).at(0).value<Rep *>(), reps[i]);
        }
    }
    // The worker lives on this stack frame. runAll waits for it, so the outcome is complete when
    // it is copied out and the object is idle when it is destroyed.
    static RepOutcome runOne(const QString &file, const Pairs &pairs, bool byContent, bool dryRun = false)
    {
        Rep rep(file, pairs, byContent, nullptr);
        rep.setDryRun(dryRun);
        runAll({&rep});
        return rep.outcome();
    }

private slots:
    // When initTestCase fails, Qt Test skips the remaining tests, so none of them runs without a
    // usable directory.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void byContent_data()
    {
        QTest::addColumn<QVariantMap>("before");
        QTest::addColumn<Pairs>("pairs");
        QTest::addColumn<QVariantMap>("after");

        // A1 goes from x to y by the first pair and on to z by the second. "X" differs in case and
        // "x " by its trailing blank, so both stay.
        QTest::newRow("chain, case and blanks")
            << QVariantMap{{"A1", "x"}, {"A2", "X"}, {"A3", "x "}, {"B1", "名字"}}
            << Pairs{{"x", "y"}, {"y", "z"}, {"名字", "姓名 😀"}}
            << QVariantMap{{"A1", "z"}, {"A2", "X"}, {"A3", "x "}, {"B1", "姓名 😀"}};
        // The number 1000000 has to match as "1000000" and not in an exponent form, and "1.50"
        // keeps its last zero because it is written as text.
        QTest::newRow("numbers are matched and written as their text")
            << QVariantMap{{"A1", 5}, {"A2", 2.5}, {"A3", 1000000}, {"B1", "5"}}
            << Pairs{{"5", "6"}, {"2.5", "1.50"}, {"1000000", "=SUM(A1)"}}
            << QVariantMap{{"A1", "6"}, {"A2", "1.50"}, {"A3", "=SUM(A1)"}, {"B1", "6"}};
        // F7 is the bottom right corner of the range, so a scan that counted four columns and five
        // rows from A1 would miss it.
        QTest::newRow("the used range C3:F7 is scanned to its last row and column")
            << QVariantMap{{"C3", "k"}, {"D5", "k"}, {"F7", "k"}, {"E3", "k"}}
            << Pairs{{"k", "v"}}
            << QVariantMap{{"C3", "v"}, {"D5", "v"}, {"F7", "v"}, {"E3", "v"}};
        // The used range is A1:B2, so B1 and A2 are its two empty cells.
        QTest::newRow("empty find fills empty cells")
            << QVariantMap{{"A1", "a"}, {"B2", "b"}}
            << Pairs{{"", "-"}}
            << QVariantMap{{"A1", "a"}, {"B1", "-"}, {"A2", "-"}, {"B2", "b"}};
        // Column 26 is Z and column 27 is AA, the step from one letter to two.
        QTest::newRow("columns Z and AA")
            << QVariantMap{{"A1", "q"}, {"Z1", "q"}, {"AA1", "q"}}
            << Pairs{{"q", "r"}}
            << QVariantMap{{"A1", "r"}, {"Z1", "r"}, {"AA1", "r"}};
    }
    void byContent()
    {
        QFETCH(QVariantMap, before);
        QFETCH(Pairs, pairs);
        QFETCH(QVariantMap, after);
        // The row's name becomes the file name, which gives each row its own workbook. Blanks and
        // colons are replaced, as a colon is not allowed in Windows file names.
        const QString file = path(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_').replace(':', '_') + ".xlsx");
        QVERIFY(fx::makeSheet(file, before));
        const RepOutcome outcome = runOne(file, pairs, true);
        QCOMPARE(int(outcome.status), int(RepOutcome::Status::Done));
        // The whole map is compared, so a cell written by mistake fails the test as well as one
        // left unchanged.
        QCOMPARE(fx::cells(file), after);
    }

    void onlyTheActiveSheetChanges()
    {
        const QString file = path("active.xlsx");
        // The active index counts from 0, so 1 selects the sheet named Second.
        QVERIFY(fx::make(file, QJsonObject{
            {"sheets", QJsonArray{QJsonObject{{"name", "First"}, {"cells", QJsonObject{{"A1", "x"}}}},
                                  QJsonObject{{"name", "Second"}, {"cells", QJsonObject{{"A1", "x"}, {"B1", "x"}}}}}},
            {"active", 1}}));
        const RepOutcome outcome = runOne(file, {{"x", "y"}}, true);
        QCOMPARE(outcome.cellsChanged, 2);
        const QJsonObject sheets = fx::dump(file).value("sheets").toObject();
        // The extra parentheses are for the preprocessor: commas inside braces would otherwise
        // split the map into several macro arguments.
        QCOMPARE(sheets.value("First").toObject().toVariantMap(), (QVariantMap{{"A1", "x"}}));
        QCOMPARE(sheets.value("Second").toObject().toVariantMap(), (QVariantMap{{"A1", "y"}, {"B1", "y"}}));
    }

    void byPosition()
    {
        const QString file = path("position.xlsx");
        QVERIFY(fx::makeSheet(file, {{"B2", "x"}}));
        // D9 lies outside the used range and is still written, A0 has no valid row, and the
        // lower-case c3 lands in C3. Three writes succeed and one is refused, which makes the
        // status Partial rather than Failed.
        const RepOutcome outcome = runOne(file, {{"B2", "1"}, {"D9", "far"}, {"A0", "bad"}, {"c3", "7"}}, false);
        QCOMPARE(int(outcome.status), int(RepOutcome::Status::Partial));
        QCOMPARE(outcome.refusedWrites, 1);
        QVERIFY(outcome.refusals.first().contains("A0"));
        QCOMPARE(outcome.cellsChanged, 3);
        QCOMPARE(fx::cells(file), (QVariantMap{{"B2", "1"}, {"D9", "far"}, {"C3", "7"}}));
    }

    void nothingToDoLeavesTheFileAlone_data()
    {
        QTest::addColumn<Pairs>("pairs");
        QTest::addColumn<bool>("dryRun");
        QTest::addColumn<int>("changed");
        QTest::newRow("no pairs") << Pairs{} << false << 0;
        QTest::newRow("no match") << Pairs{{"absent", "x"}} << false << 0;
        QTest::newRow("dry run counts but writes nothing") << Pairs{{"a", "b"}} << true << 1;
    }
    void nothingToDoLeavesTheFileAlone()
    {
        QFETCH(Pairs, pairs);
        QFETCH(bool, dryRun);
        QFETCH(int, changed);
        const QString file = path("alone.xlsx");
        QFile::remove(file);
        QVERIFY(fx::makeSheet(file, {{"A1", "a"}}));
        // Comparing bytes is stricter than comparing cells: saving the workbook again with the
        // same contents could still alter the file.
        const QByteArray original = fx::bytes(file);
        const RepOutcome outcome = runOne(file, pairs, true, dryRun);
        QCOMPARE(int(outcome.status), int(RepOutcome::Status::Done));
        QCOMPARE(outcome.cellsChanged, changed);
        QCOMPARE(fx::bytes(file), original);
    }

    // Empty content means that no file is written for the row, and an empty reason means that only
    // the path is looked for in the message.
    void failuresAreReportedOnceAndWriteNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << "missing.xlsx" << QByteArray() << "no such file";
        QTest::newRow("not a workbook") << "notes.xlsx" << QByteArray("just some text\n") << "";
        // The length is given because the literal holds zero bytes; without it the array would end
        // before the first of them, after 5 bytes instead of 8.
        QTest::newRow("truncated zip") << "cut.xlsx" << QByteArray("PK\x03\x04\x14\x00\x00\x00", 8) << "";
        QTest::newRow("folder") << "folder.xlsx" << QByteArray() << "folder";
    }
    void failuresAreReportedOnceAndWriteNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString file = path(name);
        if (name == "folder.xlsx") {
            QVERIFY(QDir().mkpath(file));
        } else if (!content.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const RepOutcome outcome = runOne(file, {{"a", "b"}}, true);
        QCOMPARE(int(outcome.status), int(RepOutcome::Status::Failed));
        QVERIFY2(outcome.error.contains(QDir::toNativeSeparators(file)), qPrintable(outcome.error));
        if (!reason.isEmpty())
            QVERIFY2(outcome.error.contains(reason), qPrintable(outcome.error));
        if (!content.isEmpty())
            QCOMPARE(fx::bytes(file), content);
        // The pattern also finds names that begin with the file's name, so a temporary file left
        // beside it raises the count. QDir::Files leaves out directories, so the folder row
        // expects 0 like the missing file.
        QCOMPARE(QDir(m_dir.path()).entryList({name + "*"}, QDir::Files | QDir::Hidden).size(), content.isEmpty() ? 0 : 1);
    }

    void damagedPartsStopTheRunAndWriteNothing_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("byContent");
        QTest::addColumn<Pairs>("pairs");
        QTest::addColumn<QString>("reason");
        // Unread cells must never pass for empty ones that the empty find text then fills.
        QTest::newRow("string table cut short, empty find")
            << "bad_sst.xlsx" << true << Pairs{{"", "x"}} << "sharedStrings.xml";
        // Position mode needs no cell text to find its target, yet the same damage has to stop it
        // before it writes.
        QTest::newRow("string table cut short, by position")
            << "bad_sst.xlsx" << false << Pairs{{"A9", "new text"}} << "sharedStrings.xml";
        QTest::newRow("active sheet malformed") << "bad_malformed.xlsx" << true << Pairs{{"", "x"}} << "not a valid worksheet";
        QTest::newRow("active sheet missing") << "bad_missing_sheet.xlsx" << false << Pairs{{"A1", "x"}} << "is missing";
    }
    void damagedPartsStopTheRunAndWriteNothing()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, byContent);
        QFETCH(Pairs, pairs);
        QFETCH(QString, reason);
        const QString file = path("damaged-" + fixture);
        // QFile::copy does not overwrite, and two rows use the same fixture.
        QFile::remove(file);
        QVERIFY(QFile::copy(QStringLiteral(VELMO_TESTS_DIR "/data/xlsx/") + fixture, file));
        const QByteArray original = fx::bytes(file);
        const RepOutcome outcome = runOne(file, pairs, byContent);
        QCOMPARE(int(outcome.status), int(RepOutcome::Status::Failed));
        QVERIFY2(outcome.error.contains(reason), qPrintable(outcome.error));
        QCOMPARE(fx::bytes(file), original);
    }

    void sameFileTwiceRunsInTurn()
    {
        // The second job applies to the first one's result, whatever the threads do.
        const QString file = path("twice.xlsx");
        QVERIFY(fx::makeSheet(file, {{"A1", "x"}, {"A2", "y"}}));
        std::vector<std::unique_ptr<Rep>> owned;
        std::vector<Rep *> reps;
        // The six jobs turn both cells to y, then to x, and so on, ending at x after the sixth.
        // The last job then finds x in both. Had it run any earlier than that, at least one cell
        // would not end as "done".
        for (int i = 0; i < 6; ++i) {
            const Pairs pairs = i % 2 == 0 ? Pairs{{"x", "y"}} : Pairs{{"y", "x"}};
            // The pointers in reps stay valid while owned grows, because the vector moves the
            // unique_ptrs and not the workers.
            owned.push_back(std::make_unique<Rep>(file, pairs, true, nullptr));
            reps.push_back(owned.back().get());
        }
        owned.push_back(std::make_unique<Rep>(file, Pairs{{"x", "done"}}, true, nullptr));
        reps.push_back(owned.back().get());
        runAll(reps);
        for (Rep *rep : reps)
            QCOMPARE(int(rep->outcome().status), int(RepOutcome::Status::Done));
        QCOMPARE(fx::cells(file), (QVariantMap{{"A1", "done"}, {"A2", "done"}}));
    }

    void manyWorkbooksAtOnceAreGated()
    {
        WorkGate::instance().setCapacity(2);
        std::vector<std::unique_ptr<Rep>> owned;
        std::vector<Rep *> reps;
        for (int i = 0; i < 12; ++i) {
            const QString file = path(QStringLiteral("many%1.xlsx").arg(i));
            QVERIFY(fx::makeSheet(file, {{"A1", "x"}}));
            // Each workbook receives its own number, so a job that wrote into another job's file
            // would be noticed.
            owned.push_back(std::make_unique<Rep>(file, Pairs{{"x", QString::number(i)}}, true, nullptr));
            reps.push_back(owned.back().get());
        }
        runAll(reps);
        // The gate is one shared instance, so the limit of 2 would carry over into later tests. It
        // is replaced before the comparisons, which may leave the function early.
        WorkGate::instance().setCapacity(0);
        for (int i = 0; i < 12; ++i)
            QCOMPARE(fx::cells(path(QStringLiteral("many%1.xlsx").arg(i))), (QVariantMap{{"A1", QString::number(i)}}));
    }

    void setJobAndTheEmptyConstructor()
    {
        const QString file = path("setjob.xlsx");
        QVERIFY(fx::makeSheet(file, {{"A1", "old"}}));
        Rep rep(nullptr);
        // A worker built without a job must be given one before it is started.
        rep.setJob(file, {{"old", "new"}}, true);
        runAll({&rep});
        QCOMPARE(fx::cells(file), (QVariantMap{{"A1", "new"}}));
    }
};

// The tests need an event loop for the spies but no window system, so a QCoreApplication is
// enough.
QTEST_GUILESS_MAIN(RepTest)
#include "tst_rep.moc"
