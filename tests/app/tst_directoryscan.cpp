// The folder scan behind both "添加目录" buttons.
#include "widget.h"
#include "windowdriver.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Lays out one temporary folder tree, runs the window's "ergodic" slot over parts of it and
// compares the paths it appends with an expected list, order included. initTestCase builds the
// tree and finds out whether folder links work here; the later tests read that shared tree, and
// the unreadable-folder test puts its own folder beside it. scan() makes a new Widget per call, so
// the list handed in is what carries over from one scan to the next.
class DirectoryScanTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_root;
    bool m_folderLinks = false; // Windows makes a shortcut file of QFile::link, no folder link

    // Creates an empty file together with its missing parent folders, so the names can come in any
    // order. Empty files are enough because the scan lists them by name. A failed QVERIFY returns
    // from this helper alone; the caller goes on.
    static void touch(const QString &path)
    {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // The list is a copy: the slot appends to it through the pointer and the caller gets the
    // result back, its own list unchanged.
    static QStringList scan(const QString &path, bool onlyRoot, QStringList list = {})
    {
        Widget w;
        // The slot is found by name and by the spelled argument types, so these must match its
        // declaration; on a mismatch the call does nothing and the list comes back as it went in.
        // On the same thread it runs directly, so the list is filled before the return.
        QMetaObject::invokeMethod(&w, "ergodic", Q_ARG(QString, path), Q_ARG(QStringList *, &list),
                                  Q_ARG(bool, onlyRoot));
        return list;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path())); // the window's settings file goes here
        m_root = m_dir.filePath("root");
        // Name order ignoring case puts B_sub between B.XLSX and c.xlsx.
        for (const char *name : {"a.xls", "B.XLSX", "c.xlsx", "d.xlsm", "e.xls.bak", ".hidden.xls", "~$c.xlsx",
                                 ".~lock.a.xls#", "B_sub/~$x.xlsx", "B_sub/deeper/~$z.xls",
                                 "B_sub/x.xlsx", "B_sub/deeper/z.xls", "B_sub/.secret/h.xls",
                                 "outside/o.xls"})
            touch(m_dir.filePath(name == QByteArray("outside/o.xls") ? name : "root/" + QString(name)));
        // A link back to the top folder, and a link to a folder outside the tree.
        QVERIFY(QFile::link(m_root, m_root + "/B_sub/deeper/loop"));
        QVERIFY(QFile::link(m_dir.filePath("outside"), m_root + "/m_link"));
        // isDir follows a link to its target, so true means the platform made a link that can be
        // walked into.
        m_folderLinks = QFileInfo(m_root + "/m_link").isDir();
    }

    void findsWorkbooks_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("onlyRoot");
        QTest::addColumn<QStringList>("expected"); // relative to the temporary folder
        // B.XLSX is left out because the ending is compared with case; B_sub and m_link are not
        // entered.
        QTest::newRow("top folder only") << "root" << true
                                         << QStringList{"root/a.xls", "root/c.xlsx"};
        QTest::newRow("trailing slash joins once") << "root/" << true
                                                   << QStringList{"root/a.xls", "root/c.xlsx"};
        // Folders and files are walked in one name order: in B_sub, "deeper" comes before x.xlsx.
        // The loop link leads back to root, already walked, and adds nothing; hidden folders such
        // as .secret are not entered.
        QTest::newRow("with subfolders, depth-first, each folder once")
            << "root" << false
            << QStringList{"root/a.xls", "root/B_sub/deeper/z.xls", "root/B_sub/x.xlsx",
                           "root/c.xlsx", "root/m_link/o.xls"};
        QTest::newRow("missing folder") << "nowhere" << false << QStringList{};
    }
    void findsWorkbooks()
    {
        QFETCH(QString, path);
        QFETCH(bool, onlyRoot);
        QFETCH(QStringList, expected);
        const QString base = m_dir.path() + '/';
        // The entry already in the list must stay in front: a scan appends and does not start
        // afresh.
        QStringList want{"kept"};
        for (const QString &e : expected) {
            // Where links cannot be walked, root/m_link/o.xls drops out of the expectation and the
            // rest stays.
            if (m_folderLinks || !e.contains(QLatin1String("_link/")))
                want << base + e;
        }
        QCOMPARE(scan(base + path, onlyRoot, {"kept"}), want);
        QCOMPARE(QApplication::overrideCursor(), nullptr); // the busy cursor is gone again
    }

    void unreadableFolderAddsNothing()
    {
        // Lies beside root, not in it, so the lists expected by the other tests do not change.
        const QString locked = m_dir.filePath("locked");
        touch(locked + "/inside.xls");
        if (!QFile::setPermissions(locked, QFileDevice::Permissions()))
            QSKIP("no permission bits on this file system (Windows)");
        // Asks the file system directly whether the missing permissions have an effect. The answer
        // is used only after the clean-up, since QSKIP leaves the function at once.
        const bool readable = !QDir(locked).entryList(QDir::Files).isEmpty();
        const QStringList found = scan(locked, false);
        // Without these rights back, neither the file below nor the temporary folder could be
        // removed.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::remove(locked + "/inside.xls");
        if (readable)
            QSKIP("running as root: mode bits do not keep the folder from being read");
        QCOMPARE(found, QStringList{});
    }

    void sameFolderTwiceListsTwice()
    {
        QStringList list = scan(m_root, true);
        // The second scan gets the first one's result and adds the same two paths again: entries
        // already listed are not compared.
        list = scan(m_root, true, list);
        QCOMPARE(list, (QStringList{m_root + "/a.xls", m_root + "/c.xlsx", m_root + "/a.xls",
                                    m_root + "/c.xlsx"}));
    }

    // Each call is a walk of its own: a folder seen by an earlier scan is walked again.
    void scanOfALinkedFolderStartsAtTheLink()
    {
        if (!m_folderLinks)
            QSKIP("QFile::link makes no folder link here (Windows: a shortcut file)");
        // The loop link stands for root, so this path reaches root/B_sub. The result keeps the
        // path as given instead of the resolved one.
        QCOMPARE(scan(m_root + "/B_sub/deeper/loop/B_sub", true),
                 QStringList{m_root + "/B_sub/deeper/loop/B_sub/x.xlsx"});
    }
};

QTEST_MAIN(DirectoryScanTest)
#include "tst_directoryscan.moc"
