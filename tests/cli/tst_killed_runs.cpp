// Runs killed at random moments (SIGKILL, standing in for a power cut) over a folder of
// workbooks: every workbook is afterwards exactly its old bytes or exactly its new bytes, never
// a temporary file in its place; undo puts back every one that was replaced; the next run
// removes the temporary files the killed ones left.
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <random>

class KilledRunsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_folder;
    QMap<QString, QByteArray> m_old; // file name -> bytes before a run
    QMap<QString, QByteArray> m_new; // file name -> bytes after a whole run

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
    static QStringList arguments(const QString &folder, const QString &backups)
    {
        return {"--by-position", "--pair", "A1", "after the run", "--backup", backups, folder};
    }
    static int runToEnd(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral(VELMO_CLI), args);
        return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    bool restoreOld()
    {
        for (auto it = m_old.cbegin(); it != m_old.cend(); ++it)
            if (!writeBytes(QDir(m_folder).filePath(it.key()), it.value()))
                return false;
        return true;
    }
    // The folder's files other than the workbooks, temporary files of a save left aside.
    QStringList strangers() const
    {
        QStringList out;
        for (const QString &name : QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (!m_old.contains(name) && !(name.startsWith(".~velmoexcel-") && name.endsWith(".tmp")))
                out << name;
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_folder = m_dir.filePath("books");
        QVERIFY(QDir().mkpath(m_folder));
        const QString data = QStringLiteral(VELMO_TESTS_DIR "/data/");
        const QStringList fixtures{"xlsx/grid.xlsx", "xlsx/libreoffice.xlsx", "xlsx/shared_formulas.xlsx",
                                   "xls/lo_mixed.xls", "xls/biff5_latin.xls", "xmlss/excel_style.xml"};
        for (int copy = 0; copy < 2; ++copy)
            for (const QString &fixture : fixtures) {
                const QFileInfo info(fixture);
                const QString name = QStringLiteral("%1-%2.%3").arg(info.completeBaseName()).arg(copy).arg(info.suffix());
                m_old[name] = bytes(data + fixture);
                QVERIFY(!m_old[name].isEmpty());
            }
        // The new bytes, from a whole run (twice: they must not depend on the moment).
        for (int round = 0; round < 2; ++round) {
            QVERIFY(restoreOld());
            QDir(m_dir.filePath("whole")).removeRecursively();
            QCOMPARE(runToEnd(arguments(m_folder, m_dir.filePath("whole"))), 0);
            for (auto it = m_old.cbegin(); it != m_old.cend(); ++it) {
                const QByteArray now = bytes(QDir(m_folder).filePath(it.key()));
                QVERIFY2(now != it.value(), qPrintable(it.key()));
                if (round == 1)
                    QVERIFY2(now == m_new.value(it.key()), qPrintable(it.key() + " differs between two whole runs"));
                m_new[it.key()] = now;
            }
        }
    }

    void everyWorkbookOldOrNew()
    {
        // How long a whole run takes here: the kills fall anywhere within it, and a little past.
        QVERIFY(restoreOld());
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(runToEnd(arguments(m_folder, m_dir.filePath("timed"))), 0);
        const qint64 wholeUs = std::max<qint64>(timer.nsecsElapsed() / 1000, 20000);

        std::mt19937 random(20261218); // fixed: a failure repeats
        std::uniform_int_distribution<qint64> moment(0, wholeUs * 11 / 10);
        const int kills = 300;
        int replacedSeen = 0, untouchedSeen = 0, mixedSeen = 0;
        for (int i = 0; i < kills; ++i) {
            QVERIFY(restoreOld());
            const QString backups = m_dir.filePath(QStringLiteral("backups-%1").arg(i));
            QProcess run;
            run.start(QStringLiteral(VELMO_CLI), arguments(m_folder, backups));
            QVERIFY(run.waitForStarted());
            QThread::usleep(static_cast<unsigned long>(moment(random)));
            run.kill();
            QVERIFY(run.waitForFinished(60000));

            int replaced = 0;
            for (auto it = m_old.cbegin(); it != m_old.cend(); ++it) {
                const QByteArray now = bytes(QDir(m_folder).filePath(it.key()));
                QVERIFY2(now == it.value() || now == m_new.value(it.key()),
                         qPrintable(QStringLiteral("kill %1: %2 is neither its old nor its new bytes").arg(i).arg(it.key())));
                replaced += now != it.value();
            }
            QVERIFY2(strangers().isEmpty(), qPrintable(strangers().join(", ")));
            (replaced == 0 ? untouchedSeen : replaced == m_old.size() ? replacedSeen : mixedSeen)++;

            // Whatever was replaced, undo finds its original.
            if (replaced > 0) {
                QVERIFY(QFileInfo::exists(backups + "/manifest.tsv"));
                // 1 when a workbook listed right before its save was never replaced: "already
                // back as it was".
                const int undone = runToEnd({"--undo", backups});
                QVERIFY(undone == 0 || undone == 1);
                for (auto it = m_old.cbegin(); it != m_old.cend(); ++it)
                    QVERIFY2(bytes(QDir(m_folder).filePath(it.key())) == it.value(),
                             qPrintable(QStringLiteral("kill %1: undo did not restore %2").arg(i).arg(it.key())));
            }
            QDir(backups).removeRecursively();
        }
        qInfo("%d kills: %d before any workbook was replaced, %d in the middle, %d after all were", kills,
              untouchedSeen, mixedSeen, replacedSeen);
        QVERIFY(mixedSeen > 0); // the kills did fall inside runs

        // A run to the end removes what the killed ones left beside the workbooks.
        QVERIFY(restoreOld());
        QCOMPARE(runToEnd(arguments(m_folder, m_dir.filePath("last"))), 0);
        for (auto it = m_new.cbegin(); it != m_new.cend(); ++it)
            QVERIFY(bytes(QDir(m_folder).filePath(it.key())) == it.value());
        QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), m_old.size());
    }
};

QTEST_GUILESS_MAIN(KilledRunsTest)
#include "tst_killed_runs.moc"
