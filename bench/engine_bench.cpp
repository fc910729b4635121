// The workbook engine against the floor of any correct in-place edit of an .xlsx: inflate
// every entry, deflate the changed ones, write the archive. Each mode runs in its own process
// so that peak memory is that mode's alone. Run through bench/run-engine.sh.
#include "engine_workload.h"
#include "platform/atomic_file.h"
#include "workbook.h"
#include "zip/deflate_codec.h"
#include "zip/zip_archive.h"
#include "zip/zip_writer.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <vector>
#include <zlib.h>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// On Linux ru_maxrss counts KiB and is the high-water mark of the whole process: it does not fall
// when memory is released. In floor-dir mode the preparation before the clock starts therefore
// counts too.
long peakKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

std::string readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray b = f.readAll();
    return std::string(b.constData(), std::size_t(b.size()));
}

int floorRun(const QString &in, const QString &out)
{
    wb::zip::setDeflateThreads(1); // the floor deflates on one core
    const auto t0 = Clock::now();
    wb::zip::Archive zip(in, readAll(in));
    // Runs parallel to zip.entries(): the entry at index i has its contents at inflated[i], and
    // the writing loop below relies on that.
    std::vector<std::string> inflated;
    std::size_t sheetBytes = 0;
    for (const auto &e : zip.entries()) {
        inflated.push_back(zip.read(e));
        if (e.name.find("worksheets/") != std::string::npos)
            sheetBytes += inflated.back().size();
    }
    const double inflateMs = msSince(t0);
    wb::platform::writeAtomically(out, out, [&](QIODevice &dev) {
        wb::zip::Writer w(dev, out);
        for (std::size_t i = 0; i < zip.entries().size(); ++i) {
            const auto &e = zip.entries()[i];
            // These two parts stand for what an edit would touch. Their contents go back
            // unaltered, since it is the deflating that is measured, not an edit.
            const bool changed = e.name == "xl/worksheets/sheet1.xml" || e.name == "xl/sharedStrings.xml";
            if (changed)
                w.addDeflated(e.name, inflated[i], &e);
            else
                w.copyRaw(zip, e);
        }
        w.finish(zip.comment());
    });
    // The total is read after the atomic write has returned and includes inflate_ms, which itself
    // covers reading the file; the difference between the two is the share of deflating and
    // writing.
    std::printf("floor_ms %.1f\ninflate_ms %.1f\nsheet_xml_bytes %zu\npeak_kib %ld\n", msSince(t0), inflateMs,
                sheetBytes, peakKiB());
    return 0;
}

// zlib level 6 in one piece, the way a single-core tool compresses a part.
std::string zlibDeflate(const std::string &data, uint32_t &crc)
{
    z_stream s{};
    // The minus sign before MAX_WBITS asks zlib for raw deflate data, without its own header and
    // trailer; that is the form a zip entry holds.
    if (deflateInit2(&s, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    // deflateBound gives the largest size the packed data can take, so the single deflate call
    // with Z_FINISH has room to end the stream and no loop is needed. The string is cut to
    // total_out afterwards.
    std::string out(deflateBound(&s, uLong(data.size())), '\0');
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef *>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    // A zip entry records the CRC of the contents before packing, so it is taken over data, not
    // over out.
    crc = uint32_t(crc32(0, reinterpret_cast<const Bytef *>(data.data()), uInt(data.size())));
    return out;
}

// The floor of a run over every workbook of a folder, given the run's result in another folder
// (same file names): before the clock starts, the parts the run changed or added are found and
// their new contents kept; then, for each workbook on one thread, the file is read, every entry
// inflated (CRC checked), the changed parts deflated (zlib, or the engine's codec on one core)
// and the archive written through the same atomic save. No XML is looked at.
int floorDirRun(const std::string &codec, const QString &inDir, const QString &refDir, const QString &outDir)
{
    const auto prep = Clock::now();
    wb::zip::setDeflateThreads(1);
    struct Book { QString in, out; std::vector<std::pair<std::string, std::string>> parts; };
    std::vector<Book> books;
    const QStringList names = QDir(inDir).entryList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        Book b{inDir + QLatin1Char('/') + name, outDir + QLatin1Char('/') + name, {}};
        const QString refPath = refDir + QLatin1Char('/') + name;
        // Both archives go out of scope at the end of each round; of their contents, only what
        // b.parts keeps stays in memory for the timed part.
        wb::zip::Archive in(b.in, readAll(b.in)), ref(refPath, readAll(refPath));
        for (const auto &e : ref.entries()) {
            // find gives null for a part the run added. The test of old comes first, so that a
            // null pointer is not dereferenced; a part present in both is kept only when its
            // inflated contents differ, however it was packed.
            const wb::zip::Entry *old = in.find(e.name);
            std::string now = ref.read(e);
            if (!old || in.read(*old) != now)
                b.parts.emplace_back(e.name, std::move(now));
        }
        books.push_back(std::move(b));
    }
    std::size_t sheetBytes = 0, changedBytes = 0, packedBytes = 0;
    const double prepMs = msSince(prep);
    const auto t0 = Clock::now();
    for (const Book &b : books) {
        wb::zip::Archive zip(b.in, readAll(b.in));
        std::vector<std::string> inflated;
        for (const auto &e : zip.entries()) {
            inflated.push_back(zip.read(e));
            if (e.name.find("worksheets/") != std::string::npos)
                sheetBytes += inflated.back().size();
        }
        wb::platform::writeAtomically(b.out, b.out, [&](QIODevice &dev) {
            wb::zip::Writer w(dev, b.out);
            auto add = [&](const std::string &name, const std::string &data, const wb::zip::Entry *like) {
                uint32_t crc = 0;
                // Any codec word other than zlib selects the engine's codec. The packing call
                // fills in crc, so addPacked has to come after it.
                std::string packed = codec == "zlib" ? zlibDeflate(data, crc)
                                                     : wb::zip::deflatePart(data.data(), data.size(), crc);
                changedBytes += data.size();
                packedBytes += packed.size();
                std::vector<std::string> pieces;
                pieces.push_back(std::move(packed));
                w.addPacked(name, std::move(pieces), crc, data.size(), like);
            };
            std::vector<bool> done(b.parts.size());
            for (const auto &e : zip.entries()) {
                // Entries keep the order of the input and added parts follow at the end. With A,
                // B, C in the input and A, a changed B and D in the result, A is copied, B
                // deflated in its place, C copied because only entries of the result were
                // compared, and D added last.
                const auto it = std::find_if(b.parts.begin(), b.parts.end(), [&](const auto &p) { return p.first == e.name; });
                if (it == b.parts.end()) {
                    w.copyRaw(zip, e);
                } else {
                    add(it->first, it->second, &e);
                    done[std::size_t(it - b.parts.begin())] = true;
                }
            }
            for (std::size_t i = 0; i < b.parts.size(); ++i)
                if (!done[i])
                    add(b.parts[i].first, b.parts[i].second, nullptr);
            w.finish(zip.comment());
        });
    }
    std::printf("floor_ms %.1f\nprep_ms %.1f\nworkbooks %zu\nsheet_xml_bytes %zu\nchanged_bytes %zu\ndeflated_bytes %zu\npeak_kib %ld\n",
                msSince(t0), prepMs, books.size(), sheetBytes, changedBytes, packedBytes, peakKiB());
    return 0;
}

int engineRun(const QString &path)
{
    const auto t0 = Clock::now();
    auto book = wb::Workbook::open(path);
    const int sheet = book->activeSheet();
    const double openMs = msSince(t0);
    auto t = Clock::now();
    const wb::CellRange range = book->usedRange(sheet); // parses (indexes) the sheet
    const double indexMs = msSince(t);
    t = Clock::now();
    std::size_t cells = 0, chars = 0;
    // The edits are gathered during the walk and applied after it, so reading and writing are
    // timed apart and the sheet is not changed while it is being walked.
    struct Write { int row, column; QString text; };
    std::vector<Write> writes;
    book->forEachCell(sheet, range, [&](int row, int column, const QString &text) {
        chars += std::size_t(text.size());
        // The count is tested before it is raised, so the cells numbered 0, 10, 20 and so on are
        // edited: 25 cells give 3 writes.
        if (cells++ % 10 == 0) {
            bool number = false;
            const double v = text.toDouble(&number);
            // A text that parses as a number goes up by one, 41 becoming 42; other text gets the
            // suffix. Fifteen digits print 0.1 + 1 as 1.1, where seventeen would give
            // 1.1000000000000001.
            writes.push_back({row, column, number ? QString::number(v + 1, 'g', 15) : text + QStringLiteral(" (edited)")});
        }
    });
    const double readMs = msSince(t);
    t = Clock::now();
    for (const Write &w : writes)
        book->setCellText(sheet, w.row, w.column, w.text);
    const double writeMs = msSince(t);
    t = Clock::now();
    // Saves over the file that was opened, so a second run on the same file starts from the edited
    // cells.
    book->save();
    const double saveMs = msSince(t);
    std::printf("engine_ms %.1f\nopen_ms %.1f\nindex_ms %.1f\nread_ms %.1f\nwrite_ms %.1f\nsave_ms %.1f\n"
                "cells_read %zu\ncells_written %zu\npeak_kib %ld\n",
                msSince(t0), openMs, indexMs, readMs, writeMs, saveMs, cells, writes.size(), peakKiB());
    return chars > 0 ? 0 : 1;
}

// Rows inserted at the top of the sheet move every cell below them: the dearest insertion.
int insertRun(const QString &path)
{
    const auto t0 = Clock::now();
    auto book = wb::Workbook::open(path);
    const int sheet = book->activeSheet();
    auto t = Clock::now();
    book->insertRows(sheet, 2, 1);
    const double insertMs = msSince(t);
    t = Clock::now();
    book->save();
    const double saveMs = msSince(t);
    std::printf("insert_total_ms %.1f\ninsert_ms %.1f\nsave_ms %.1f\npeak_kib %ld\n", msSince(t0), insertMs, saveMs, peakKiB());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_engine generate FILE [rows columns [distinct-strings]] | floor FILE OUT | floor-dir zlib|engine IN REF OUT | engine FILE | insert FILE\n");
        return 2;
    }
    const std::string mode = argv[1];
    // In floor-dir mode argv[2] is the codec word, not a path; file goes unused there and the
    // folders start at argv[3].
    const QString file = QString::fromLocal8Bit(argv[2]);
    try {
        if (mode == "generate") {
            // Rows and columns count only as a pair: with rows alone argc is 4 and both defaults
            // apply, 50000 by 20.
            const int rows = argc > 4 ? std::atoi(argv[3]) : 50000, columns = argc > 4 ? std::atoi(argv[4]) : 20;
            const int pool = argc > 5 ? std::atoi(argv[5]) : 20000;
            std::printf("sheet_xml_bytes %lld\n", static_cast<long long>(bench::writeWorkload(file, rows, columns, pool)));
            return 0;
        }
        // A mode with too few arguments fails its test, as an unknown word does, and control
        // reaches the last return with status 2.
        if (mode == "floor" && argc > 3)
            return floorRun(file, QString::fromLocal8Bit(argv[3]));
        if (mode == "floor-dir" && argc > 5)
            return floorDirRun(argv[2], QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]),
                               QString::fromLocal8Bit(argv[5]));
        if (mode == "engine")
            return engineRun(file);
        if (mode == "insert")
            return insertRun(file);
    } catch (const wb::Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 2;
}
