// Bad .xls input never crashes and never writes: encrypted, BIFF5, damaged or truncated
// streams each get a message naming the file, and the file stays as it was. A table of
// truncated and bit-flipped workbook streams shows that no input crashes the engine.
#include "probe.h"
#include "xls_probe.h"
#include "cfb/compound_file.h"
#include "workbook.h"

#include <random>

using namespace wb;

class XlsBadInputTest : public QObject
{
    Q_OBJECT

private slots:
    void refused_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("onRead"); // the error comes when the first sheet is read
        QTest::newRow("encrypted (FILEPASS)") << "bad_filepass.xls" << "is password-protected" << false;
        QTest::newRow("BIFF5 Book stream") << "bad_biff5.xls" << "Excel 95 or older (BIFF5)" << false;
        QTest::newRow("no BOF") << "bad_no_bof.xls" << "does not start with a BOF record" << false;
        QTest::newRow("record past the stream") << "bad_past_end.xls" << "runs past the stream's end" << true;
        QTest::newRow("string table cut short") << "bad_sst.xls" << "is damaged" << true;
    }
    void refused()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, reason);
        QFETCH(bool, onRead);
        QTemporaryDir dir;
        const QString path = xlsprobe::copyFixture(dir, fixture);
        const QByteArray hash = probe::fileHash(path);
        QString message;
        try {
            const auto book = Workbook::open(path);
            QVERIFY2(onRead, "opened without complaint");
            book->cellText(0, 1, 1);
            book->setCellText(0, 1, 1, QStringLiteral("x"));
            book->save();
            QFAIL("read and written without complaint");
        } catch (const Error &e) {
            message = e.message();
        }
        QVERIFY2(message.startsWith(path), qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
        QCOMPARE(probe::fileHash(path), hash);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{fixture});
    }

    void damagedStreamsNeverCrash_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("LibreOffice") << "lo_mixed.xls";
        QTest::newRow("xlwt") << "xlwt_1904.xls";
    }
    void damagedStreamsNeverCrash()
    {
        // Truncations at many lengths and random bit flips of the workbook stream: each opens,
        // reads every sheet, writes and saves, or fails with a message naming the file.
        QFETCH(QString, fixture);
        QFile f(xlsprobe::fixturePath(fixture));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const cfb::CompoundFile container(std::string(bytes.constData(), std::size_t(bytes.size())), f.fileName());
        const std::string stream = container.stream(QStringLiteral("Workbook"));
        std::mt19937 random(20261216);
        std::vector<std::string> cases;
        for (std::size_t cut = 0; cut < stream.size(); cut += 1 + stream.size() / 60)
            cases.push_back(stream.substr(0, cut));
        for (int i = 0; i < 120; ++i) {
            std::string flipped = stream;
            const int flips = 1 + int(random() % 4);
            for (int k = 0; k < flips; ++k)
                flipped[random() % flipped.size()] ^= char(1 << (random() % 8));
            cases.push_back(std::move(flipped));
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fuzz.xls"));
        int opened = 0, refused = 0;
        for (const std::string &mutated : cases) {
            const std::string file = container.withStream(QStringLiteral("Workbook"), mutated);
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(file.data(), qint64(file.size()));
            out.close();
            try {
                const auto book = Workbook::open(path);
                ++opened;
                for (int s = 0; s < book->sheetCount(); ++s) {
                    book->forEachCell(s, book->usedRange(s), [](int, int, const QString &) {});
                    book->cellText(s, 1, 1);
                }
                book->setCellText(book->activeSheet(), 2, 2, QStringLiteral("written"));
                book->save();
            } catch (const Error &e) {
                ++refused;
                QVERIFY2(e.message().startsWith(path), qPrintable(e.message()));
            }
        }
        qInfo("%d opened, %d refused", opened, refused);
        QVERIFY(opened > 0 && refused > 0);
    }
};

QTEST_GUILESS_MAIN(XlsBadInputTest)
#include "tst_wb_xls_badinput.moc"
