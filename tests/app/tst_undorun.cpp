// Every window run keeps the originals of what it saves; 撤销上次替换 puts them back, except
// where a workbook has changed since. Workbooks made and judged by openpyxl.
#include "backupmanifest.h"
#include "runbackups.h"
#include "widget.h"
#include "windowdriver.h"
#include "xlsxfixture.h"

#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace fx = xlsxfixture;

namespace {
// The button's caption doubles as the end-of-run signal: runOver waits for exactly this text, so
// it must match what the window shows.
const QString kFinished = QStringLiteral("开始替换(CTRL+SHIFT+H)【替换完成!】");

// Answers every message box: Yes to a question, OK to the rest, recording "title: text".
class BoxAnswerer : public QObject
{
public:
    BoxAnswerer()
    {
        // A modal box spins its own event loop, in which this timer still fires, so a click() that
        // opens a box can return without a user.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // Recorded before the click, which closes the box. The detailed text is included so
            // that tests can match lines shown only there.
            texts << box->windowTitle() + QStringLiteral(": ") + box->text() + QLatin1Char('\n') + box->detailedText();
            QAbstractButton *answer = box->button(QMessageBox::Yes);
            if (!answer)
                answer = box->button(QMessageBox::Ok);
            answer->click();
        });
        m_timer.start(5);
    }
    QStringList texts;

private:
    QTimer m_timer;
};
} // namespace

// Each test gets a fresh window, a fresh answerer and an empty backup root, while m_dir is shared
// by all of them, hence the different workbook names.
class UndoRunTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Widget> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QPushButton *button(const char *name) { return child<QPushButton>(*m_window, name); }

    void runOver(const QStringList &books, const QList<QPair<QString, QString>> &pairs)
    {
        QVERIFY(listWorkbooksAndPairs(*m_window, books, pairs));
        button("pushButton_replace")->click();
        QTRY_COMPARE_WITH_TIMEOUT(button("pushButton_replace")->text(), kFinished, 60000);
    }
    static QStringList runFolders()
    {
        return QDir(runbackups::root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

private slots:
    void initTestCase()
    {
        // Must come before the first init(), whose removeRecursively() would otherwise act on the
        // user's real backups.
        QStandardPaths::setTestModeEnabled(true); // backups go to a test folder of the user's
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }
    void init()
    {
        // Leftover runs would upset the folder counts and what latest() finds.
        QDir(runbackups::root()).removeRecursively();
        m_window = std::make_unique<Widget>();
        child<QRadioButton>(*m_window, "radioButton_key")->setChecked(true);
        m_boxes = std::make_unique<BoxAnswerer>();
    }
    void cleanup()
    {
        // The window goes first, so the answerer is still there for a box raised while it is torn
        // down.
        m_window.reset();
        m_boxes.reset();
    }
    void cleanupTestCase() { QDir(runbackups::root()).removeRecursively(); }

    void undoRestoresWhatHasNotChangedSince()
    {
        const QString a = path("a.xlsx"), b = path("b.xlsx");
        QVERIFY(fx::makeSheet(a, {{"A1", "北京"}}));
        QVERIFY(fx::makeSheet(b, {{"A1", "北京"}}));
        // Bytes rather than cells: undo has to bring back the original file itself, not a workbook
        // with equal values.
        const QByteArray aBefore = fx::bytes(a);
        runOver({a, b}, {{"北京", "上海"}});
        // A run without failures shows no box, so the undo question below is texts[0] and its
        // outcome texts[1].
        QVERIFY2(m_boxes->texts.isEmpty(), qPrintable(m_boxes->texts.join(QLatin1Char('\n'))));
        QCOMPARE(fx::cells(a), (QVariantMap{{"A1", "上海"}}));
        QCOMPARE(runFolders().size(), 1);
        QVector<BackupEntry> entries;
        QString error;
        QVERIFY(backupmanifest::read(QDir(runbackups::latest()).filePath("manifest.tsv"), &entries, &error));
        QCOMPARE(entries.size(), 2);

        // b no longer holds what the run saved. The question still counts 2 workbooks, but only a
        // is restored.
        QVERIFY(fx::makeSheet(b, {{"A1", "edited after the run"}}));
        QVERIFY(button("pushButton_undo")->isEnabled());
        button("pushButton_undo")->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_boxes->texts.size(), 2, 60000); // the question, then the outcome
        QVERIFY2(m_boxes->texts[0].contains("2个Excel文件"), qPrintable(m_boxes->texts[0]));
        QVERIFY2(m_boxes->texts[1].contains("已还原1个Excel文件"), qPrintable(m_boxes->texts[1]));
        QVERIFY2(m_boxes->texts[1].contains(QDir::toNativeSeparators(b) + ": left alone"), qPrintable(m_boxes->texts[1]));
        QCOMPARE(fx::bytes(a), aBefore);
        QCOMPARE(fx::cells(b), (QVariantMap{{"A1", "edited after the run"}}));

        // A new window (after a restart) finds the same run on disk.
        m_window = std::make_unique<Widget>();
        // m_boxes outlives the window swap, so this undo adds texts[2] and texts[3]. The run is
        // still offered after being undone, and a is reported as already back.
        button("pushButton_undo")->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_boxes->texts.size(), 4, 60000);
        QVERIFY2(m_boxes->texts[3].contains(QDir::toNativeSeparators(a) + ": left alone, it is already back"), qPrintable(m_boxes->texts[3]));
    }

    void onlyTheLastRunsAreKept()
    {
        // With 20 runs kept this makes 000000 to 000022. The real run is one more, 24 in all, so
        // the oldest four, 000000 to 000003, must go.
        for (int i = 0; i < runbackups::kRunsKept + 3; ++i)
            QVERIFY(QDir().mkpath(QDir(runbackups::root()).filePath(QStringLiteral("20200101-0000%1-000").arg(i, 2, 10, QLatin1Char('0')))));
        // A folder not named like a run must neither be deleted nor count towards the limit.
        QVERIFY(QDir().mkpath(QDir(runbackups::root()).filePath("not a run")));
        const QString a = path("keep.xlsx");
        QVERIFY(fx::makeSheet(a, {{"A1", "x"}}));
        runOver({a}, {{"x", "y"}});
        const QStringList folders = runFolders();
        QCOMPARE(folders.size(), runbackups::kRunsKept + 1); // the newest 20 runs and the stranger
        QVERIFY(folders.contains("not a run"));
        QVERIFY(!folders.contains("20200101-000003-000"));
        QVERIFY(folders.contains("20200101-000004-000"));
    }

    void aRunThatCannotKeepItsOriginalsSavesNothing()
    {
        const QString a = path("guarded.xlsx");
        QVERIFY(fx::makeSheet(a, {{"A1", "x"}}));
        const QByteArray before = fx::bytes(a);
        // init() removed the root, and chattr needs an existing folder to mark.
        QVERIFY(QDir().mkpath(runbackups::root()));
        // The immutable flag stops even root from creating entries, which plain permissions would
        // not. A chattr that is missing or refused also gives a nonzero result and skips the test.
        if (QProcess::execute("chattr", {"+i", runbackups::root()}) != 0)
            QSKIP("chattr +i is not available on this file system; cannot make the folder unwritable as root");
        runOver({a}, {{"x", "y"}});
        // Cleared before the checks, since a failing one returns at once and would leave a folder
        // that later cleanup cannot remove.
        QProcess::execute("chattr", {"-i", runbackups::root()});
        QCOMPARE(m_boxes->texts.size(), 1); // the failure warning of the run
        QVERIFY2(m_boxes->texts[0].contains(a) && m_boxes->texts[0].contains("no backup"), qPrintable(m_boxes->texts[0]));
        // No backup means no save: the workbook must stay byte for byte as it was.
        QCOMPARE(fx::bytes(a), before);
    }
};

QTEST_MAIN(UndoRunTest)
#include "tst_undorun.moc"
