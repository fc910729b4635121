// One input through the workbook engine as a run uses it: detect the format, open, read every
// sheet's cells, write a few cells, insert a row, save to another file and read that back. A
// wb::Error (bad input, refused write) is the expected way out; anything else the sanitizers
// and the fuzzer catch (crash, hang, leak, undefined behaviour). Built by tests/fuzz/run.sh
// for libFuzzer; the same function runs the kept findings in tst_fuzz_findings.
#include "workbook_fuzz_input.h"

#include "workbook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void readSheets(wb::Workbook &book)
{
    const int sheets = std::min(book.sheetCount(), 16);
    for (int s = 1; s <= sheets; ++s) {
        book.sheetName(s);
        if (book.sheetKind(s) != wb::SheetKind::Worksheet)
            continue;
        const wb::CellRange used = book.usedRange(s);
        int cells = 0;
        book.forEachCell(s, used, [&](int, int, const QString &) { ++cells; });
        book.cellRichText(s, used.top, used.left);
        book.cellFormula(s, used.bottom, used.right);
        book.mergedRanges(s);
    }
}

} // namespace

void fuzzWorkbook(const QByteArray &input)
{
    static QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("input")), out = dir.filePath(QStringLiteral("output"));
    {
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly) || f.write(input) != input.size())
            return;
    }
    QFile::remove(out);
    try {
        const auto book = wb::Workbook::open(in);
        readSheets(*book);
        const int active = book->activeSheet();
        if (active >= 1 && active <= book->sheetCount() && book->sheetKind(active) == wb::SheetKind::Worksheet) {
            const wb::CellRange used = book->usedRange(active);
            for (const auto &[row, column] : {std::pair{1, 1}, std::pair{used.bottom, used.right}, std::pair{used.top, used.left + 1}}) {
                try {
                    book->setCellText(active, row, column, QStringLiteral("fuzz 替换"));
                    book->setCellText(active, row, column, QStringLiteral("42"));
                } catch (const wb::WriteRefused &) {
                }
            }
            try {
                book->insertRows(active, 1, 1);
            } catch (const wb::Error &) {
            }
            book->saveAs(out);
            const auto again = wb::Workbook::open(out);
            readSheets(*again);
        }
    } catch (const wb::Error &) {
    }
}
