// Inputs the fuzzer found faults with (tests/data/fuzz), each through the same path as the
// fuzzer: fixed, each must now end in a result or a wb::Error.
#include "workbook_fuzz_input.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class FuzzFindingsTest : public QObject
{
    Q_OBJECT

private slots:
    void findingsRunThrough_data()
    {
        QTest::addColumn<QString>("path");
        const QDir dir(QStringLiteral(VELMO_TESTS_DIR "/data/fuzz"));
        for (const QString &name : dir.entryList(QDir::Files))
            QTest::newRow(qPrintable(name)) << dir.filePath(name);
        if (dir.entryList(QDir::Files).isEmpty())
            QTest::newRow("no findings kept") << QString();
    }
    void findingsRunThrough()
    {
        QFETCH(QString, path);
        if (path.isEmpty())
            return;
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        fuzzWorkbook(f.readAll());
    }
};

QTEST_GUILESS_MAIN(FuzzFindingsTest)
#include "tst_fuzz_findings.moc"
