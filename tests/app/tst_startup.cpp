// The window at start-up and the choices it remembers between runs.
#include "settingsfile.h"
#include "widget.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

// Builds real windows and inspects their child widgets by object name, with no settings file, with
// prepared ones and with ones that cannot be used. The settings live in a file named velPz that is
// found through the current folder, so that folder is the state to watch: init() moves the process
// into a new one before each case, and cleanupTestCase() moves it back. A case plays a restart by
// letting one Widget go out of scope and building another in the same folder.
class StartupTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_startDir;

    // A missing name ends the whole program through qFatal, so callers use the result without a
    // null check. A renamed widget therefore shows up as an abort naming the child, not as a
    // failed comparison.
    template<typename T>
    static T *child(QWidget &w, const char *name)
    {
        T *c = w.findChild<T *>(QLatin1String(name));
        if (!c)
            qFatal("no child %s", name);
        return c;
    }
    // A column without a header item gives an empty string, so the list keeps one entry per column
    // and a missing label fails the comparison.
    static QStringList headers(QTableWidget *t)
    {
        QStringList out;
        for (int c = 0; c < t->columnCount(); ++c)
            out << (t->horizontalHeaderItem(c) ? t->horizontalHeaderItem(c)->text() : QString());
        return out;
    }
    // The relative name lands in the folder init() chose. The content is on disk once f goes out
    // of scope, so call this before building the Widget that should read it.
    static void writeSettings(const QByteArray &content)
    {
        QFile f(QStringLiteral("velPz"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

private slots:
    void initTestCase()
    {
        m_startDir = QDir::currentPath();
        QVERIFY(m_dir.isValid());
    }
    // currentDataTag() is null for a case without data rows and then adds nothing to the name.
    // With rows, the tag gives every row its own folder, so no row sees a file left by the one
    // before.
    void init()
    {
        // Each case starts in an empty folder of its own.
        const QString sub = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction())
                                           + QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(sub));
        QVERIFY(QDir::setCurrent(sub));
    }
    // Leaves the temporary folder before m_dir is destroyed and deletes it.
    void cleanupTestCase() { QDir::setCurrent(m_startDir); }

    void firstStartInEmptyFolder()
    {
        Widget w;
        QVERIFY(w.isMaximized());
        QVERIFY(w.windowTitle().startsWith(QStringLiteral("VelmoEXCEL批量替换 V3.8")));
        QCOMPARE(w.focusPolicy(), Qt::NoFocus);
        QVERIFY(w.acceptDrops());
        QCOMPARE(child<QTabWidget>(w, "tabWidget_1")->currentIndex(), 0);
        QCOMPARE(child<QTabWidget>(w, "tabWidget_1")->tabText(0), QStringLiteral("方式1"));
        QCOMPARE(child<QTabWidget>(w, "tabWidget_2")->currentIndex(), 0);
        QCOMPARE(child<QTabWidget>(w, "tabWidget_2")->tabText(0), QStringLiteral("表格视图"));
        QVERIFY(child<QRadioButton>(w, "radioButton_position")->isChecked());
        QVERIFY(!child<QRadioButton>(w, "radioButton_key")->isChecked());

        auto *list1 = child<QTableWidget>(w, "tableWidget_list1");
        QCOMPARE(list1->rowCount(), 0);
        QCOMPARE(headers(list1), QStringList{QStringLiteral("文件名")});
        QCOMPARE(list1->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(list1->hasMouseTracking());

        auto *key = child<QTableWidget>(w, "tableWidget_key");
        QCOMPARE(key->rowCount(), 1);
        // The extra parentheses keep the comma inside the braces from being read as a macro
        // argument separator.
        QCOMPARE(headers(key), (QStringList{QStringLiteral("被替换关键字或位置"), QStringLiteral("预替换内容")}));
        // The item has to exist as well as be empty; a missing item would look the same on screen.
        QVERIFY(key->item(0, 0) && key->item(0, 0)->text().isEmpty());
        QVERIFY(key->item(0, 1) && key->item(0, 1)->text().isEmpty());
        QVERIFY(key->editTriggers() != QAbstractItemView::NoEditTriggers);
        QVERIFY(!key->hasMouseTracking());

        auto *list2 = child<QTableWidget>(w, "tableWidget_list2");
        QCOMPARE(list2->rowCount(), 1);
        QCOMPARE(headers(list2), QStringList{QStringLiteral("关键字或位置")});
        QVERIFY(list2->item(0, 0) && list2->item(0, 0)->text().isEmpty());
        QVERIFY(list2->hasMouseTracking());

        // Labels keyboard users rely on: the key names are text only at start-up.
        auto *replace = child<QPushButton>(w, "pushButton_replace");
        QCOMPARE(replace->text(), QStringLiteral("开始替换(CTRL_SHIFT+H)"));
        QVERIFY(replace->shortcut().isEmpty());
        QCOMPARE(child<QPushButton>(w, "pushButton_ClearAll")->text(), QStringLiteral("全部清空(CTRL_SHIFT+C)"));

        // The restored size is the form's, unless the fonts make the layout need more.
        w.showNormal();
        // expandedTo() takes the larger value for width and height separately: a minimum hint of
        // 730 x 400 would make the expected size 730 x 420.
        QCOMPARE(w.size(), QSize(710, 420).expandedTo(w.minimumSizeHint()));
    }

    void focusChainFollowsCreationOrder()
    {
        Widget w;
        const QStringList expected = {
            "pushButton_ClearAll", "tabWidget_1", "tableWidget_list1", "pushButton_list1_Adds",
            "pushButton_list1_Add", "pushButton_list1_Remove", "pushButton_list1_Clear",
            "tabWidget_2", "tableWidget_key", "pushButton_key_Remove", "pushButton_key_Clear",
            "plainTextEdit_s1", "plainTextEdit_s2", "pushButton_list2_RemoveRow",
            "pushButton_list2_Add", "pushButton_list2_Clear", "pushButton_list2_RemoveColumn",
            "pushButton_list2_Adds", "tableWidget_list2", "radioButton_key",
            "pushButton_replace", "radioButton_position"};
        QStringList chain;
        // The focus chain is a ring, so the walk ends when it is back at the window. It also
        // passes through helper widgets inside the tabs and tables, which the name filter drops;
        // what remains must match in both order and number.
        for (QWidget *x = w.nextInFocusChain(); x != &w; x = x->nextInFocusChain())
            if (expected.contains(x->objectName()))
                chain << x->objectName();
        QCOMPARE(chain, expected);
    }

    void choicesSurviveTwoLifetimes()
    {
        {
            Widget w;
            child<QTabWidget>(w, "tabWidget_1")->setCurrentIndex(1);
            child<QTabWidget>(w, "tabWidget_2")->setCurrentIndex(1);
            child<QRadioButton>(w, "radioButton_key")->setChecked(true);
        }
        // The file is read only after the first window is gone, so this holds whether a choice is
        // saved at once or on closing. Tab index 1 and a checked keyword button are both stored as
        // "1".
        QCOMPARE(SettingsFile::read("velPz", "set", "way"), QStringLiteral("1"));
        QCOMPARE(SettingsFile::read("velPz", "set", "tt"), QStringLiteral("1"));
        QCOMPARE(SettingsFile::read("velPz", "set", "key"), QStringLiteral("1"));
        {
            Widget w;
            QCOMPARE(child<QTabWidget>(w, "tabWidget_1")->currentIndex(), 1);
            QCOMPARE(child<QTabWidget>(w, "tabWidget_2")->currentIndex(), 1);
            QVERIFY(child<QRadioButton>(w, "radioButton_key")->isChecked());
            // The two radio buttons exclude each other, so checking this one must clear the
            // keyword button without a call on it.
            child<QRadioButton>(w, "radioButton_position")->setChecked(true);
            QVERIFY(!child<QRadioButton>(w, "radioButton_key")->isChecked());
        }
        // Going back to position has to overwrite the earlier "1" with "0"; otherwise the third
        // window below would open in keyword mode again.
        QCOMPARE(SettingsFile::read("velPz", "set", "key"), QStringLiteral("0"));
        Widget w;
        QVERIFY(child<QRadioButton>(w, "radioButton_position")->isChecked());
        QVERIFY(!child<QRadioButton>(w, "radioButton_key")->isChecked());
    }

    void storedValuesAreInterpreted_data()
    {
        // The columns are the raw file, the expected page of each tab widget, and whether the
        // keyword button ends up checked.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("way");
        QTest::addColumn<int>("tt");
        QTest::addColumn<bool>("byKey");
        // Both ends of the range are tried: 5 lies past the last page and -1 before the first, and
        // each falls back to page 0.
        QTest::newRow("page out of range") << QByteArray("[set]\nway=5\ntt=-1\nkey=0\n") << 0 << 0 << false;
        QTest::newRow("not numbers") << QByteArray("[set]\nway=abc\ntt=x1\nkey=abc\n") << 0 << 0 << false;
        // The key value is a flag, not an index: 2 checks the keyword button just as 1 does.
        QTest::newRow("any non-zero checks keyword") << QByteArray("[set]\nway=1\ntt=0\nkey=2\n") << 1 << 0 << true;
        QTest::newRow("empty file") << QByteArray() << 0 << 0 << false;
        QTest::newRow("garbage") << QByteArray("\x00\xff[[[=\n==\r\n\x01key=1", 19) << 0 << 0 << false;
    }
    void storedValuesAreInterpreted()
    {
        QFETCH(QByteArray, content);
        // The file must be in place before the Widget is built, because the checks follow
        // construction directly.
        writeSettings(content);
        Widget w;
        QFETCH(int, way);
        QFETCH(int, tt);
        QFETCH(bool, byKey);
        QCOMPARE(child<QTabWidget>(w, "tabWidget_1")->currentIndex(), way);
        QCOMPARE(child<QTabWidget>(w, "tabWidget_2")->currentIndex(), tt);
        QCOMPARE(child<QRadioButton>(w, "radioButton_key")->isChecked(), byKey);
        QCOMPARE(child<QRadioButton>(w, "radioButton_position")->isChecked(), !byKey);
    }

    void eachWorkingDirectoryHasItsOwnFile()
    {
        QVERIFY(QDir().mkpath("a"));
        QVERIFY(QDir().mkpath("b"));
        QDir::setCurrent("a");
        SettingsFile::write("velPz", "set", "way", "1");
        QDir::setCurrent("../b");
        // Folder b has no file yet, so the read gives an empty string, and the next check shows
        // that reading does not create one.
        QCOMPARE(SettingsFile::read("velPz", "set", "way"), QString());
        QVERIFY(!QFile::exists("velPz"));
        QDir::setCurrent("../a");
        QCOMPARE(SettingsFile::read("velPz", "set", "way"), QStringLiteral("1"));
    }

    void unwritableFolderKeepsTheWindowWorking()
    {
        const QString here = QDir::currentPath();
        // The immutable flag stops root as well, which plain permission bits would not. Setting it
        // takes privileges and a file system that knows it, hence the skip when the command fails.
        if (QProcess::execute("chattr", {"+i", here}) != 0)
            QSKIP("chattr +i is not available on this file system; cannot make the folder unwritable as root");
        {
            Widget w;
            child<QTabWidget>(w, "tabWidget_1")->setCurrentIndex(1);
        } // saving fails silently
        // The flag comes off before the first check, since a failing check returns at once and
        // would leave a folder that m_dir cannot delete.
        QProcess::execute("chattr", {"-i", here});
        QVERIFY(!QFile::exists("velPz"));
        Widget w;
        // Nothing was stored, so the page chosen in the first window is forgotten and the new one
        // opens on page 0.
        QCOMPARE(child<QTabWidget>(w, "tabWidget_1")->currentIndex(), 0);
    }

    void unreadableFileReadsAsDefaults()
    {
        QVERIFY(QDir().mkdir("velPz")); // a folder in the file's place cannot be read
        Widget w;
        QCOMPARE(child<QTabWidget>(w, "tabWidget_1")->currentIndex(), 0);
        QVERIFY(child<QRadioButton>(w, "radioButton_position")->isChecked());
    }
};

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
