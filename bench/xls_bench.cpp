// Floors of the .xls benchmark, parsing no record:
//   bench_xls floor FILE        read the file and its workbook stream (prints the stream's size)
//   bench_xls floor-save FILE OUT   the same, then write the file back with that stream
//                                    through the compound-file writer and the atomic save
//   bench_xls insert-rows FILE   the engine: open FILE, insert a row at row 2 of its first
//                                sheet (every reference carried), save in place
#include "cfb/compound_file.h"
#include "error.h"
#include "file_error.h"
#include "platform/atomic_file.h"
#include "workbook.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool save = args.size() == 4 && args[1] == QLatin1String("floor-save");
    const bool insert = args.size() == 3 && args[1] == QLatin1String("insert-rows");
    if (!save && !insert && !(args.size() == 3 && args[1] == QLatin1String("floor"))) {
        std::fprintf(stderr, "usage: bench_xls floor FILE | floor-save FILE OUT | insert-rows FILE\n");
        return 2;
    }
    try {
        if (insert) {
            const auto book = wb::Workbook::open(args[2]);
            book->insertRows(0, 2, 1);
            book->save();
            return 0;
        }
        QFile f(args[2]);
        if (!f.open(QIODevice::ReadOnly))
            wb::throwFileFailure(args[2], QStringLiteral("%1 cannot be read."));
        const wb::cfb::CompoundFile file(wb::readWholeFile(f, args[2]), args[2]);
        const std::string stream = file.stream(QStringLiteral("Workbook"));
        if (save) {
            const std::string bytes = file.withStream(QStringLiteral("Workbook"), stream);
            wb::platform::writeAtomically(args[3], args[3], [&](QIODevice &out) { out.write(bytes.data(), qint64(bytes.size())); });
        }
        std::printf("%zu\n", stream.size());
    } catch (const wb::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
