// Deflating a big part in pieces on several threads: the pieces must make one raw deflate
// stream that zlib (not the compressor's own library) inflates back to the input, with the
// final block at its very end, and a workbook saved that way must open in openpyxl and pass
// Python's zipfile CRC check.
#include "probe.h"
#include "workbook.h"
#include "zip/deflate_codec.h"

#include <random>
#include <zlib.h>

using namespace wb;

namespace {

std::string makeData(const QString &kind, std::size_t size)
{
    std::string s;
    s.reserve(size);
    std::mt19937 random(7);
    if (kind == QLatin1String("random")) {
        while (s.size() < size)
            s.push_back(char(random() & 0xff));
    } else if (kind == QLatin1String("zeros")) {
        s.assign(size, '\0');
    } else { // sheet-like XML: repetitive with some variety
        for (int row = 1; s.size() < size; ++row)
            s += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) + "\" t=\"s\"><v>"
                + std::to_string(random() % 5000) + "</v></c></row>";
        s.resize(size);
    }
    return s;
}

// zlib's inflate must end the stream exactly at the end of the bytes, with exactly the input.
bool inflatesBackTo(const std::string &packed, const std::string &expected)
{
    std::string out(expected.size() + 1, '\0');
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.data()));
    z.avail_in = uInt(packed.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = inflate(&z, Z_FINISH);
    const bool ok = rc == Z_STREAM_END && z.avail_in == 0 && z.total_out == expected.size()
        && out.compare(0, expected.size(), expected) == 0;
    inflateEnd(&z);
    return ok;
}

} // namespace

class DeflateTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { zip::setDeflateThreads(0); }

    void pieces_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("pieceSize");
        QTest::addColumn<int>("threads");
        QTest::newRow("empty") << "xml" << 0 << 1000 << 2;
        QTest::newRow("one byte") << "xml" << 1 << 1000 << 2;
        for (int size : {999, 1000, 1001, 1999, 2000, 2001, 3999, 4000, 4001, 12345})
            for (int threads : {1, 2, 3})
                QTest::addRow("xml %d bytes, %d threads", size, threads) << "xml" << size << 1000 << threads;
        for (int size : {65535, 65536, 65537, 300000})
            QTest::addRow("random %d bytes", size) << "random" << size << 65536 << 2;
        QTest::newRow("zeros") << "zeros" << 1 << 1 << 2;
        QTest::newRow("long zeros") << "zeros" << 5000000 << 1000000 << 2;
        QTest::newRow("pieces of one byte") << "xml" << 200 << 1 << 4;
        QTest::newRow("three megabytes, pieces of 1 MiB") << "xml" << 3 * 1024 * 1024 + 17 << 1024 * 1024 << 2;
    }
    void pieces()
    {
        QFETCH(QString, kind);
        QFETCH(int, size);
        QFETCH(int, pieceSize);
        QFETCH(int, threads);
        const std::string data = makeData(kind, std::size_t(size));
        uint32_t crc = 0;
        const std::string packed = zip::deflateRawPieces(data.data(), data.size(), std::size_t(pieceSize),
                                                         unsigned(threads), crc);
        QVERIFY(inflatesBackTo(packed, data));
        QCOMPARE(crc, uint32_t(crc32(0, reinterpret_cast<const Bytef *>(data.data()), uInt(data.size()))));
        // Pieces of the size the writer uses cost next to nothing in size.
        if (pieceSize >= 1024 * 1024)
            QVERIFY(packed.size() <= zip::deflateRaw(data.data(), data.size()).size() * 102 / 100);
    }

    // A part big enough to be cut into pieces, through the workbook's own save.
    void bigWorkbookReadByOthers()
    {
        zip::setDeflateThreads(2);
        QTemporaryDir dir;
        const QString path = probe::copyFixture(dir, QStringLiteral("grid.xlsx"));
        QVERIFY(!path.isEmpty());
        const int rows = 30000;
        {
            auto book = Workbook::open(path);
            for (int r = 1; r <= rows; ++r)
                for (int c = 1; c <= 4; ++c)
                    book->setCellText(0, r, c, QStringLiteral("row %1 column %2").arg(r).arg(c));
            book->save();
        }
        const QString sheetXml = probe::part(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        QVERIFY2(sheetXml.size() > 2 * 1024 * 1024, "the sheet must be big enough to be cut");
        QVERIFY(!probe::entries(path).order.isEmpty()); // zipfile's testzip checked every CRC
        const QJsonObject sheet = probe::cells(path).begin().value().toObject();
        QCOMPARE(sheet.value(QStringLiteral("A1")).toArray().at(1).toString(), QStringLiteral("row 1 column 1"));
        QCOMPARE(sheet.value(QStringLiteral("C15000")).toArray().at(1).toString(), QStringLiteral("row 15000 column 3"));
        QCOMPARE(sheet.value(QStringLiteral("D30000")).toArray().at(1).toString(), QStringLiteral("row 30000 column 4"));
    }
};

QTEST_GUILESS_MAIN(DeflateTest)
#include "tst_wb_deflate.moc"
