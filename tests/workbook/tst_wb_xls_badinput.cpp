// Bad .xls input never crashes: truncated and bit-flipped workbook streams open and work, or
// fail with a message naming the file. (The damaged fixtures are in tst_wb_badinput.)
#include "xls_probe.h"
#include "cfb/compound_file.h"
#include "workbook.h"

#include <random>

using namespace wb;

// Damages only the workbook stream and puts it back into a well-formed container, so the cases
// reach the record parser instead of stopping at the container.
class XlsBadInputTest : public QObject
{
    Q_OBJECT

private slots:
    void damagedStreamsNeverCrash_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("LibreOffice") << "lo_mixed.xls";
        QTest::newRow("xlwt") << "xlwt_1904.xls";
        QTest::newRow("Excel 95 from gnumeric, code page 936") << "biff5_cp936.xls";
        QTest::newRow("Excel 95 from gnumeric, code page 1252") << "biff5_latin.xls";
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
        // Excel 5.0/95 files name the stream "Book", later ones "Workbook".
        const QString name = container.hasStream(QStringLiteral("Workbook")) ? QStringLiteral("Workbook") : QStringLiteral("Book");
        const std::string stream = container.stream(name);
        // The fixed seed gives the same cases on each run, so a failure can be repeated.
        std::mt19937 random(20261216);
        std::vector<std::string> cases;
        // The step gives about 60 lengths whatever the size: 6000 bytes make a step of 101 and
        // cuts at 0, 101, up to 5959. The first case is an empty stream.
        for (std::size_t cut = 0; cut < stream.size(); cut += 1 + stream.size() / 60)
            cases.push_back(stream.substr(0, cut));
        for (int i = 0; i < 400; ++i) {
            std::string flipped = stream;
            // One to four flips; two may hit the same bit and cancel out.
            const int flips = 1 + int(random() % 4);
            for (int k = 0; k < flips; ++k)
                flipped[random() % flipped.size()] ^= char(1 << (random() % 8));
            cases.push_back(std::move(flipped));
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fuzz.xls"));
        int opened = 0, refused = 0;
        for (const std::string &mutated : cases) {
            const std::string file = container.withStream(name, mutated);
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(file.data(), qint64(file.size()));
            out.close();
            try {
                const auto book = Workbook::open(path);
                ++opened;
                for (int s = 0; s < book->sheetCount(); ++s) {
                    // The texts are dropped; the call is there to make the parser visit each cell.
                    book->forEachCell(s, book->usedRange(s), [](int, int, const QString &) {});
                    book->cellText(s, 1, 1);
                }
                book->setCellText(book->activeSheet(), 2, 2, QStringLiteral("written"));
                book->save();
            } catch (const Error &e) {
                // A file that opens and then fails in a later step counts in both totals, so they
                // can add up to more than the number of cases.
                ++refused;
                QVERIFY2(e.message().startsWith(QDir::toNativeSeparators(path)), qPrintable(e.message()));
            }
        }
        qInfo("%d opened, %d refused", opened, refused);
        // Both outcomes must occur, or the cases would exercise only one of the two paths.
        QVERIFY(opened > 0 && refused > 0);
    }
};

QTEST_GUILESS_MAIN(XlsBadInputTest)
#include "tst_wb_xls_badinput.moc"
