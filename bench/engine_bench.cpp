// The workbook engine against the floor of any correct in-place edit of an .xlsx: inflate
// every entry, deflate the changed ones, write the archive. Each mode runs in its own process
// so that peak memory is that mode's alone. Run through bench/run-engine.sh.
#include "engine_workload.h"
#include "platform/atomic_file.h"
#include "workbook.h"
#include "zip/deflate_codec.h"
#include "zip/zip_archive.h"
#include "zip/zip_writer.h"

#include <QFile>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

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
            const bool changed = e.name == "xl/worksheets/sheet1.xml" || e.name == "xl/sharedStrings.xml";
            if (changed)
                w.addDeflated(e.name, inflated[i], &e);
            else
                w.copyRaw(zip, e);
        }
        w.finish(zip.comment());
    });
    std::printf("floor_ms %.1f\ninflate_ms %.1f\nsheet_xml_bytes %zu\npeak_kib %ld\n", msSince(t0), inflateMs,
                sheetBytes, peakKiB());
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
    struct Write { int row, column; QString text; };
    std::vector<Write> writes;
    book->forEachCell(sheet, range, [&](int row, int column, const QString &text) {
        chars += std::size_t(text.size());
        if (cells++ % 10 == 0) {
            bool number = false;
            const double v = text.toDouble(&number);
            writes.push_back({row, column, number ? QString::number(v + 1, 'g', 15) : text + QStringLiteral(" (edited)")});
        }
    });
    const double readMs = msSince(t);
    t = Clock::now();
    for (const Write &w : writes)
        book->setCellText(sheet, w.row, w.column, w.text);
    const double writeMs = msSince(t);
    t = Clock::now();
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
        std::fprintf(stderr, "usage: bench_engine generate FILE [rows columns [distinct-strings]] | floor FILE OUT | engine FILE | insert FILE\n");
        return 2;
    }
    const std::string mode = argv[1];
    const QString file = QString::fromLocal8Bit(argv[2]);
    try {
        if (mode == "generate") {
            const int rows = argc > 4 ? std::atoi(argv[3]) : 50000, columns = argc > 4 ? std::atoi(argv[4]) : 20;
            const int pool = argc > 5 ? std::atoi(argv[5]) : 20000;
            std::printf("sheet_xml_bytes %lld\n", static_cast<long long>(bench::writeWorkload(file, rows, columns, pool)));
            return 0;
        }
        if (mode == "floor" && argc > 3)
            return floorRun(file, QString::fromLocal8Bit(argv[3]));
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
