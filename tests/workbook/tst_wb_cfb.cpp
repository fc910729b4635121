// The compound file container of .xls workbooks. Fixtures come from LibreOffice and from a
// compound-file writer in Python (tests/data/xls/make_cfb_fixtures.py); what we read and what we
// write is checked with olefile (cfb_probe.py), a reader independent of ours.
#include "cfb/compound_directory.h"
#include "cfb/compound_file.h"
#include "error.h"
#include "../tools/hostprocess.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using wb::cfb::CompoundFile;

namespace {

// Compares the compound-file reader and writer with independent programs. A test loads a fixture's
// bytes, gives them to CompoundFile, and checks its names and streams against the JSON that a
// Python probe prints; withStream returns the bytes of a whole new file, which is written to a
// temporary directory, probed again and compared entry by entry with the first dump. Further tests
// let a spreadsheet reader and LibreOffice open such results, or feed in files with damaged
// structures. A failed Python run yields empty output, so tests check for that before they trust a
// comparison.
QString xlsDir() { return QStringLiteral(WB_FIXTURES_DIR "/../xls"); }
QString fixture(const QString &name) { return xlsDir() + QLatin1Char('/') + name; }
// The compound-file probe lies in the same directory as the script WB_PROBE_SCRIPT names; just the
// directory of that path is used.
QString probeScript() { return QFileInfo(QStringLiteral(WB_PROBE_SCRIPT)).absolutePath() + QStringLiteral("/cfb_probe.py"); }

// Gives an empty string for a file that cannot be opened. The length is passed along, so zero
// bytes inside the file do not end the string early.
std::string readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    return std::string(all.constData(), std::size_t(all.size()));
}

// True only if the file opened and took every byte; an existing file is replaced, which lets a
// loop reuse one output path.
bool writeFile(const QString &path, std::string_view bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

QByteArray python(const QStringList &args)
{
    HostProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), args);
    // The exit code means something only after a normal exit, so a crash is asked for separately.
    // A program that never started or ran past five minutes ends here too, with an empty result.
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("python failed: %s", p.readAllStandardError().constData());
        return QByteArray();
    }
    return p.readAllStandardOutput();
}

// What olefile reads: header facts, directory entries by index, streams by path.
QJsonObject dump(const QString &path)
{
    return QJsonDocument::fromJson(python({probeScript(), QStringLiteral("dump"), path})).object();
}

QString sha256(std::string_view bytes)
{
    // fromRawData does not copy: the array borrows the caller's bytes, which outlive the hash made
    // within this one expression.
    return QString::fromLatin1(QCryptographicHash::hash(QByteArray::fromRawData(bytes.data(), int(bytes.size())),
                                                        QCryptographicHash::Sha256).toHex());
}

// Deterministic content that shares nothing with any fixture's streams.
std::string content(std::size_t size, quint32 seed)
{
    // The same size and seed give the same bytes in every run, so a failure can be repeated.
    QRandomGenerator gen(seed);
    std::string s(size, '\0');
    for (char &c : s)
        c = char(gen.bounded(256));
    return s;
}

// The root's children as olefile sees them (its tree walked), in directory order.
QStringList rootNamesOf(const QJsonObject &d)
{
    const QJsonArray entries = d.value(QLatin1String("entries")).toArray();
    QList<int> ids;
    // Entry 0 is the root, and its child is the top of the tree that links the entries directly
    // below it. With no child the id becomes -1 and the walk ends at once.
    QList<int> todo{entries.at(0).toObject().value(QLatin1String("child")).toInt(-1)};
    while (!todo.isEmpty()) {
        const qint64 id = qint64(todo.takeLast());
        // An id outside the entry array leads to no entry, so this branch of the tree ends here.
        if (id < 0 || id >= entries.size())
            continue;
        ids.append(int(id));
        const QJsonObject e = entries.at(int(id)).toObject();
        // Left and right lead to siblings. The child link is not followed, so what lies inside a
        // storage stays out of the list.
        todo << int(e.value(QLatin1String("left")).toDouble()) << int(e.value(QLatin1String("right")).toDouble());
    }
    // The stack gives the ids in the order of the walk, say 3, 1, 2; sorting restores the
    // directory order 1, 2, 3 in which rootNames() is expected to list them.
    std::sort(ids.begin(), ids.end());
    QStringList names;
    for (int id : ids)
        names << entries.at(id).toObject().value(QLatin1String("name")).toString();
    return names;
}

// olefile reads `out` as `in` with `stream` (a root-level stream) holding `data`: every other
// stream byte-identical, every directory entry where it was with its name, class ID, state
// bits, timestamps and tree links, every other stream's chain where it started.
void compareRewrite(const QJsonObject &in, const QJsonObject &out, const QString &stream, const std::string &data)
{
    // A failing check returns from this helper only, not from the test that called it. A caller
    // with more to do afterwards asks QTest::currentTestFailed(), as rewrite() does.
    QVERIFY2(!out.isEmpty(), "olefile cannot read the rewritten file");
    QCOMPARE(out.value(QLatin1String("version")), in.value(QLatin1String("version")));
    QCOMPARE(out.value(QLatin1String("sectorSize")), in.value(QLatin1String("sectorSize")));
    const QJsonObject inStreams = in.value(QLatin1String("streams")).toObject();
    const QJsonObject outStreams = out.value(QLatin1String("streams")).toObject();
    // Equal key lists mean that no stream was lost, added or renamed, so the loop below may look
    // up each key in both objects.
    QCOMPARE(outStreams.keys(), inStreams.keys());
    for (const QString &key : inStreams.keys()) {
        if (key == stream)
            QCOMPARE(outStreams.value(key).toObject().value(QLatin1String("sha256")).toString(), sha256(data));
        else
            QVERIFY2(outStreams.value(key) == inStreams.value(key), qPrintable(key));
    }
    const QJsonArray inEntries = in.value(QLatin1String("entries")).toArray();
    const QJsonArray outEntries = out.value(QLatin1String("entries")).toArray();
    QCOMPARE(outEntries.size(), inEntries.size());
    for (int i = 0; i < inEntries.size(); ++i) {
        QJsonObject a = inEntries.at(i).toObject();
        QJsonObject b = outEntries.at(i).toObject();
        // Start and size are dropped for the two entries where they may change. A Workbook cut to
        // 100 bytes, for example, moves into the mini stream and gets a new start as well as a new
        // size. Its name, links and other fields are still compared.
        if (i == 0 || a.value(QLatin1String("name")).toString() == stream) {
            // The root's start and size are the mini stream's, which may grow.
            for (const char *moved : {"start", "size"}) {
                a.remove(QLatin1String(moved));
                b.remove(QLatin1String(moved));
            }
        }
        // The two JSON texts go in through one arg() call, which fills both places in a single
        // pass; a percent sign and digit inside the first text is therefore not taken for a place
        // marker.
        QVERIFY2(a == b, qPrintable(QStringLiteral("entry %1: %2 became %3").arg(i)
                                        .arg(QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact)),
                                             QString::fromUtf8(QJsonDocument(b).toJson(QJsonDocument::Compact)))));
    }
}

// An empty result means that f threw no wb::Error, so a test that expects a refusal checks for a
// non-empty message. Exceptions of other types pass through.
QString messageOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const wb::Error &e) {
        return e.message();
    }
    return QString();
}

} // namespace

// Each rewriting test starts from bytes read from a fixture or a generated file and writes only
// into its own temporary directory, so the tests share no state and can run singly or in any
// order.
class CfbTest : public QObject
{
    Q_OBJECT

private slots:
    void readsWhatOlefileReads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("LibreOffice") << "cfb_lo.xls";
        QTest::newRow("storages, mini workbook, scrambled chains") << "cfb_storages_v3.xls";
        QTest::newRow("4096-byte sectors") << "cfb_sectors_4096.xls";
        QTest::newRow("no mini stream") << "cfb_no_mini_stream.xls";
        QTest::newRow("stale mini pointers") << "cfb_stale_mini_pointers.xls";
        QTest::newRow("BIFF helper's LibreOffice file") << "lo_mixed.xls";
    }
    void readsWhatOlefileReads()
    {
        QFETCH(QString, name);
        const QString path = fixture(name);
        if (!QFile::exists(path))
            QSKIP("fixture not present");
        const QJsonObject d = dump(path);
        // An empty object means the probe failed; it must not be taken for a file without streams.
        QVERIFY(!d.isEmpty());
        const CompoundFile file(readFile(path), path);
        QCOMPARE(file.rootNames(), rootNamesOf(d));
        QStringList listed;
        // listDirectory works on the bare bytes, without a CompoundFile, and must arrive at the
        // same names.
        QVERIFY(wb::cfb::listDirectory(readFile(path), listed));
        QCOMPARE(listed, file.rootNames());
        const QJsonObject streams = d.value(QLatin1String("streams")).toObject();
        int checked = 0;
        for (const QString &root : file.rootNames()) {
            // A name at the root that olefile does not list as a stream belongs to a storage, for
            // which hasStream must say no.
            if (!streams.contains(root)) {
                QVERIFY2(!file.hasStream(root), qPrintable(root)); // a storage
                continue;
            }
            QVERIFY(file.hasStream(root));
            // Stream names are found whatever their case, so the upper-case form must match as
            // well.
            QVERIFY(file.hasStream(root.toUpper()));
            QCOMPARE(sha256(file.stream(root)), streams.value(root).toObject().value(QLatin1String("sha256")).toString());
            ++checked;
        }
        // At least two streams must really have been compared; a file that yields only storages
        // would otherwise pass with nothing checked.
        QVERIFY(checked >= 2);
        QVERIFY(!file.hasStream(QStringLiteral("Module1"))); // nested, not at the root
        const QString missing = messageOf([&] { file.stream(QStringLiteral("Nope")); });
        QVERIFY2(missing.startsWith(QDir::toNativeSeparators(path)) && missing.contains(QLatin1String("Nope")), qPrintable(missing));
        // withStream replaces the content of a root-level stream that exists. A name that is a
        // storage, or is not there at all, must raise an Error.
        QVERIFY(!messageOf([&] { file.withStream(QStringLiteral("_VBA_PROJECT_CUR"), "x"); }).isEmpty());
    }

    void rewrite_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stream");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("difat"); // DIFAT sectors the result must have
        const QString wbs = QStringLiteral("Workbook");
        // The hex escape ends before the S because S is no hex digit; a name going on with a
        // letter from A to F would need the literal split in two.
        const QString summary = QStringLiteral("\x05SummaryInformation");
        QTest::newRow("LO: grows, new FAT sectors") << "cfb_lo.xls" << wbs << 300000 << 0;
        // With 512-byte sectors a FAT sector has 128 entries. 8000000 bytes take 15625 sectors and
        // so at least 123 FAT sectors, while the header has room for the places of 109; the rest
        // need a DIFAT sector.
        QTest::newRow("LO: grows past 109 FAT sectors (DIFAT)") << "cfb_lo.xls" << wbs << 8000000 << 1;
        // 16500000 bytes take 32227 sectors and at least 252 FAT sectors. That is 143 beyond the
        // header's 109, and a DIFAT sector lists 127, so two are needed.
        QTest::newRow("LO: grows past two DIFAT sectors") << "cfb_lo.xls" << wbs << 16500000 << 2;
        // Streams shorter than 4096 bytes live in the mini stream. 4200 stays just above that
        // limit, so this row shrinks within regular sectors, while the 100 of the next row crosses
        // it.
        QTest::newRow("LO: shrinks") << "cfb_lo.xls" << wbs << 4200 << 0;
        QTest::newRow("LO: into the mini stream") << "cfb_lo.xls" << wbs << 100 << 0;
        QTest::newRow("LO: empty") << "cfb_lo.xls" << wbs << 0 << 0;
        QTest::newRow("LO: mini stream grows") << "cfb_lo.xls" << summary << 3000 << 0;
        QTest::newRow("LO: mini stream to regular") << "cfb_lo.xls" << summary << 5000 << 0;
        QTest::newRow("storages: mini to regular") << "cfb_storages_v3.xls" << wbs << 70000 << 0;
        // 4095 is the largest size that still belongs in the mini stream: it fills 64 mini sectors
        // of 64 bytes, the last one short by a single byte.
        QTest::newRow("storages: mini grows, mini FAT grows") << "cfb_storages_v3.xls" << wbs << 4095 << 0;
        QTest::newRow("storages: mini shrinks") << "cfb_storages_v3.xls" << wbs << 64 << 0;
        // A 4096-byte FAT sector has 1024 entries and covers 4194304 bytes; 5000000 bytes take
        // 1221 sectors, so one FAT sector is not enough.
        QTest::newRow("4096: grows past a FAT sector") << "cfb_sectors_4096.xls" << wbs << 5000000 << 0;
        QTest::newRow("4096: into the mini stream") << "cfb_sectors_4096.xls" << wbs << 500 << 0;
        // Exactly 4096 bytes is the smallest size kept in regular sectors, and here it fills one
        // sector with nothing left over.
        QTest::newRow("4096: shrinks") << "cfb_sectors_4096.xls" << wbs << 4096 << 0;
        QTest::newRow("no mini stream: one is made") << "cfb_no_mini_stream.xls" << wbs << 1000 << 0;
        QTest::newRow("stale mini pointers: a mini stream is made") << "cfb_stale_mini_pointers.xls" << wbs << 1000 << 0;
    }
    void rewrite()
    {
        QFETCH(QString, name);
        QFETCH(QString, stream);
        QFETCH(int, size);
        QFETCH(int, difat);
        QTemporaryDir dir;
        const QString in = fixture(name);
        const std::string original = readFile(in);
        // The size doubles as the seed, so rows of different sizes also get different bytes.
        const std::string data = content(std::size_t(size), quint32(size));
        const std::string out = CompoundFile(original, in).withStream(stream, data);
        const QString outPath = dir.filePath(QStringLiteral("out.xls"));
        QVERIFY(writeFile(outPath, out));
        const QJsonObject written = dump(outPath);
        compareRewrite(dump(in), written, stream, data);
        // The failed checks in compareRewrite only ended that helper; without this return the test
        // would go on with a file already found wrong.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(written.value(QLatin1String("difatSectors")).toInt(), difat);
        // Our own reader must also get the data back out of the file it wrote, besides olefile
        // above.
        QCOMPARE(CompoundFile(out, outPath).stream(stream), data);
        // Freed sectors are cleared: the replaced workbook's text is gone from the file.
        if (name == QLatin1String("cfb_lo.xls") && stream == QLatin1String("Workbook"))
            QVERIFY(out.find("OLD-SECRET-TEXT") == std::string::npos);
    }

    // A stream that grows and then shrinks back leaves no free tail behind: the FAT sectors the
    // growth added go, the file returns to its first length.
    void growThenShrinkBack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::newRow("LO, regular") << "cfb_lo.xls" << 4200;
        QTest::newRow("storages, mini") << "cfb_storages_v3.xls" << 100;
        QTest::newRow("4096, regular") << "cfb_sectors_4096.xls" << 10000;
    }
    void growThenShrinkBack()
    {
        QFETCH(QString, name);
        QFETCH(int, size);
        QTemporaryDir dir;
        const QString in = fixture(name);
        const std::string original = readFile(in);
        const QString wbs = QStringLiteral("Workbook");
        const std::string grown = CompoundFile(original, in).withStream(wbs, content(5000000, 1));
        // Makes sure that the file really grew; otherwise the equal lengths checked below would
        // say nothing about giving sectors back.
        QVERIFY(grown.size() > 5000000);
        const std::string data = content(std::size_t(size), 2);
        const std::string back = CompoundFile(grown, in).withStream(wbs, data);
        QCOMPARE(back.size(), original.size());
        const QString outPath = dir.filePath(QStringLiteral("out.xls"));
        QVERIFY(writeFile(outPath, back));
        compareRewrite(dump(in), dump(outPath), wbs, data);
    }

    // A real workbook stream moved into other containers (crossing out of the mini stream, into
    // a file that had no mini stream, with padding that needs new FAT sectors or a DIFAT) reads
    // in xlrd, whose compound-file reader is its own, as in the original. (xlrd cannot read
    // 4096-byte sectors: it takes every header to be 512 bytes long.)
    void spreadsheetReaderReadsTheResult_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("padding");
        QTest::newRow("mini to regular") << "cfb_storages_v3.xls" << 0;
        QTest::newRow("no mini stream, padded") << "cfb_no_mini_stream.xls" << 300000;
        QTest::newRow("own container, padded") << "cfb_lo.xls" << 300000;
        QTest::newRow("own container, DIFAT") << "cfb_lo.xls" << 8000000;
    }
    void spreadsheetReaderReadsTheResult()
    {
        QFETCH(QString, name);
        QFETCH(int, padding);
        QTemporaryDir dir;
        const QString donor = fixture(QStringLiteral("cfb_lo.xls"));
        const QByteArray expected = python({probeScript(), QStringLiteral("cells"), donor});
        // A failed Python run gives empty output, and two empty outputs would compare equal at the
        // end. Finding row 39 shows that the donor's cells were really read.
        QVERIFY(expected.contains("OLD-SECRET-TEXT row 39"));
        // The zero bytes after the workbook's own data only lengthen the sector chain: the cells
        // read from the result must still equal those of the unpadded donor.
        const std::string stream = CompoundFile(readFile(donor), donor).stream(QStringLiteral("Workbook"))
            + std::string(std::size_t(padding), '\0');
        const QString in = fixture(name);
        const QString outPath = dir.filePath(QStringLiteral("out.xls"));
        QVERIFY(writeFile(outPath, CompoundFile(readFile(in), in).withStream(QStringLiteral("Workbook"), stream)));
        QCOMPARE(python({probeScript(), QStringLiteral("cells"), outPath}), expected);
    }

    // LibreOffice reads the workbook stream out of rewritten containers too: one with storages
    // where the stream left the mini stream, one that needed a DIFAT (one soffice run for both;
    // LibreOffice reads no 4096-byte sectors).
    void libreOfficeReadsTheResult()
    {
        const QString soffice = HostProcess::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        QTemporaryDir dir;
        const QString donor = fixture(QStringLiteral("cfb_lo.xls"));
        const std::string stream = CompoundFile(readFile(donor), donor).stream(QStringLiteral("Workbook"));
        QStringList outputs;
        for (const char *name : {"cfb_storages_v3.xls", "cfb_lo.xls"}) {
            const QString in = fixture(QLatin1String(name));
            // outputs is still empty in the first pass, so the file with storages gets no padding
            // and cfb_lo.xls gets 8000000 bytes, enough to need a DIFAT. This has to be worked out
            // before the next statement appends to the list.
            const std::size_t padding = outputs.isEmpty() ? 0 : 8000000;
            outputs << dir.filePath(QStringLiteral("out_") + QLatin1String(name));
            QVERIFY(writeFile(outputs.last(), CompoundFile(readFile(in), in).withStream(QStringLiteral("Workbook"),
                                                                                       stream + std::string(padding, '\0'))));
        }
        HostProcess p;
        // A profile of its own inside the temporary directory keeps this run apart from the user's
        // settings and from a LibreOffice that is already open.
        p.start(soffice, QStringList{QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("lo-profile")),
                                     QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("csv"),
                                     QStringLiteral("--outdir"), dir.path()} + outputs);
        QVERIFY(p.waitForFinished(180000));
        // The path is taken by value because replace() changes it in place to the name of the CSV
        // file that LibreOffice puts beside the workbook.
        for (QString csvPath : outputs) {
            QFile csv(csvPath.replace(QLatin1String(".xls"), QLatin1String(".csv")));
            QVERIFY2(csv.open(QIODevice::ReadOnly), qPrintable(csvPath));
            // The comma is the CSV separator, so this finds a text and a number in neighbouring
            // cells of one row.
            QVERIFY(csv.readAll().contains("OLD-SECRET-TEXT row 39,58.5"));
        }
    }

    // Overwriting a stream with content of the same length is what olefile can do itself:
    // both must give the very same file.
    void sameSizeMatchesOlefile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stream");
        QTest::newRow("regular") << "cfb_lo.xls" << "Workbook";
        QTest::newRow("mini") << "cfb_storages_v3.xls" << "Workbook";
        QTest::newRow("4096") << "cfb_sectors_4096.xls" << "Workbook";
        QTest::newRow("mini, 4096") << "cfb_sectors_4096.xls" << "\x05SummaryInformation";
    }
    void sameSizeMatchesOlefile()
    {
        QFETCH(QString, name);
        QFETCH(QString, stream);
        QTemporaryDir dir;
        const QString in = fixture(name);
        const CompoundFile file(readFile(in), in);
        // Taking the length from the stream itself keeps the size unchanged, so no chain has to
        // grow, shrink or move between mini and regular sectors.
        const std::string data = content(file.stream(stream).size(), 7);
        const QString dataPath = dir.filePath(QStringLiteral("data"));
        const QString theirs = dir.filePath(QStringLiteral("olefile.xls"));
        QVERIFY(writeFile(dataPath, data));
        // The output is not looked at: if the script fails before writing its file, readFile gives
        // an empty string and the comparison below fails.
        python({probeScript(), QStringLiteral("same-size"), in, stream, dataPath, theirs});
        QVERIFY(file.withStream(stream, data) == readFile(theirs));
    }

    // An 8 MB file whose FAT needs a DIFAT sector, made at test time rather than committed.
    void bigFileWithDifat()
    {
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("big.xls"));
        python({xlsDir() + QStringLiteral("/make_cfb_fixtures.py"), QStringLiteral("--big"), in});
        const QJsonObject d = dump(in);
        // Confirms that the generated file has the structure this test is about. A failed script
        // also ends here, since an empty dump gives 0.
        QVERIFY(d.value(QLatin1String("difatSectors")).toInt() >= 1);
        const CompoundFile file(readFile(in), in);
        const QString wbs = QStringLiteral("Workbook");
        QCOMPARE(sha256(file.stream(wbs)),
                 d.value(QLatin1String("streams")).toObject().value(wbs).toObject().value(QLatin1String("sha256")).toString());
        // 9000000 bytes take at least 138 FAT sectors and so still need the DIFAT; 100 bytes move
        // the stream into the mini stream. Both results start from the same unchanged file object
        // and are compared with the same first dump.
        for (int size : {9000000, 100}) {
            const std::string data = content(std::size_t(size), 3);
            const QString outPath = dir.filePath(QStringLiteral("out.xls"));
            QVERIFY(writeFile(outPath, file.withStream(wbs, data)));
            compareRewrite(d, dump(outPath), wbs, data);
        }
    }

    void damaged_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("truncated") << "cfb_bad_truncated.xls" << "runs past the end of the file";
        QTest::newRow("no signature") << "cfb_bad_signature.xls" << "header is missing";
        QTest::newRow("sector shift") << "cfb_bad_sector_shift.xls" << "unknown version or sector size";
        // The quoted name is part of the expected text: the message must say which stream has the
        // broken chain.
        QTest::newRow("FAT chain loops") << "cfb_bad_fat_loop.xls" << "\"Workbook\" loops";
        QTest::newRow("chain past the end") << "cfb_bad_chain_past_end.xls" << "runs past the end of the file";
        QTest::newRow("chains cross") << "cfb_bad_chains_cross.xls" << "crosses another";
        QTest::newRow("FAT sector past the end") << "cfb_bad_fat_past_end.xls" << "FAT runs past the end";
        QTest::newRow("DIFAT loops") << "cfb_bad_difat_loop.xls" << "DIFAT loops";
        QTest::newRow("directory loops") << "cfb_bad_dir_loop.xls" << "directory loops";
        QTest::newRow("directory entry out of range") << "cfb_bad_dir_out_of_range.xls" << "entry out of range";
        QTest::newRow("size beyond the chain") << "cfb_bad_size_beyond_chain.xls" << "longer than its chain";
        QTest::newRow("mini chain loops") << "cfb_bad_mini_loop.xls" << "loops";
        QTest::newRow("no root entry") << "cfb_bad_no_root.xls" << "no root entry";
        QTest::newRow("empty") << "" << "header is missing";
    }
    void damaged()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        // The row without a fixture uses a path that need not exist, because the constructor is
        // handed the bytes; the path serves to begin the message.
        const QString path = name.isEmpty() ? QStringLiteral("/nowhere/empty.xls") : fixture(name);
        const std::string bytes = name.isEmpty() ? std::string() : readFile(path);
        // Constructing the object must be enough to find the damage, chains included; no stream is
        // read here.
        const QString message = messageOf([&] { CompoundFile(bytes, path); });
        QVERIFY2(message.startsWith(QDir::toNativeSeparators(path) + QStringLiteral(" is damaged: ")), qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
        QStringList names;
        // Given the same bytes, listDirectory reports the damage by returning false, not by an
        // Error.
        QVERIFY(!wb::cfb::listDirectory(bytes, names));
    }

    // Random damage to the structures of real files: every variant is either refused with a
    // message or read and rewritten into a file we read back; none crashes.
    void mutatedFilesNeverCrash()
    {
        for (const char *name : {"cfb_lo.xls", "cfb_storages_v3.xls", "cfb_sectors_4096.xls"}) {
            const std::string original = readFile(fixture(QLatin1String(name)));
            QRandomGenerator gen(42);
            // Small numbers can point to real sectors or entries, and those near the top of the
            // 32-bit range include the format's special markers, so a hit often yields a plausible
            // but wrong link.
            const quint32 values[] = {0, 1, 2, 3, 0x7f, 0x1000, 0xfffffffa, 0xfffffffc, 0xfffffffd, 0xfffffffe, 0xffffffff};
            int accepted = 0;
            for (int round = 0; round < 1500; ++round) {
                std::string bytes = original;
                // Between one and three 32-bit words are overwritten in each round.
                for (int k = 0, n = 1 + int(gen.bounded(3)); k < n; ++k) {
                    // Half of the hits go to the first 512 bytes, where the header is, the others
                    // anywhere in the file. Clearing the two low bits aligns the place to a word:
                    // 514 becomes 512.
                    const std::size_t at = (gen.bounded(2) ? gen.bounded(quint32(512)) : gen.bounded(quint32(bytes.size()))) & ~3u;
                    // About two hits in three take a value from the list, the rest a random one.
                    const quint32 v = gen.bounded(3) ? values[gen.bounded(quint32(std::size(values)))] : gen.generate();
                    // Writes the value low byte first, as the format stores its numbers:
                    // 0xfffffffe becomes fe ff ff ff. The bound stops the write when the file ends
                    // inside the word.
                    for (int b = 0; b < 4 && at + b < bytes.size(); ++b)
                        bytes[at + b] = char(v >> (8 * b));
                }
                // Every tenth round, beginning with round 0, also cuts the file to a random
                // shorter length, which may be zero.
                if (round % 10 == 0)
                    bytes.resize(gen.bounded(quint32(bytes.size())));
                try {
                    const CompoundFile file(bytes, QStringLiteral("m.xls"));
                    ++accepted;
                    for (const QString &root : file.rootNames()) {
                        if (!file.hasStream(root))
                            continue;
                        // The content does not matter here: the call must either return or throw a
                        // wb::Error, which the handler below accepts as a refusal.
                        file.stream(root);
                        // Sizes from 0 to 8999 fall on both sides of the 4096-byte limit, so
                        // rewrites go to the mini stream as well as to regular sectors.
                        const std::string data = content(gen.bounded(9000), round);
                        QCOMPARE(CompoundFile(file.withStream(root, data), QStringLiteral("m.xls")).stream(root), data);
                    }
                } catch (const wb::Error &) {
                }
            }
            // If every variant were refused, the reading and rewriting above would never have run,
            // so at least one must have been accepted.
            QVERIFY(accepted > 0);
        }
    }
};

// The moc file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_GUILESS_MAIN(CfbTest)
#include "tst_wb_cfb.moc"
