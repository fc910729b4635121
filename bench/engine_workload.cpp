/*
 * Generates a synthetic .xlsx for the benchmarks. The small package parts are constants, the
 * string table and the sheet are built as strings in memory, and one zip writer then stores them
 * all. Cell values come from a generator with a fixed seed, so equal arguments give equal XML and
 * runs can be compared. The parts refer to one another by path, relationship id and index, so a
 * change to one usually needs a matching change in another.
 */
#include "engine_workload.h"

#include "zip/zip_writer.h"

#include <QFile>
#include <string>

namespace bench {

namespace {

// Column letters for a 1-based number. There is no zero digit in this notation, hence the c - 1 at
// each step: 26 gives Z and stops, while 28 gives B, leaves 1, and puts A in front for AB. Zero or
// less gives an empty string.
std::string column(int c)
{
    std::string s;
    for (; c > 0; c = (c - 1) / 26)
        s.insert(s.begin(), char('A' + (c - 1) % 26));
    return s;
}

// Each part with a type of its own is listed by its absolute path, which must match the entry
// names written in writeWorkload(). The .rels parts are covered by their extension.
const char kContentTypes[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
    "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
    "</Types>";
const char kRootRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
    "</Relationships>";
// The sheet is found through r:id, which must equal an Id in kWorkbookRels; sheetId is a separate
// number and plays no part in that lookup.
const char kWorkbook[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<bookViews><workbookView activeTab=\"0\"/></bookViews>"
    "<sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets><calcPr calcId=\"191029\"/></workbook>";
const char kWorkbookRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
    "</Relationships>";
// Cells choose a format by its position in cellXfs: those without an s attribute use entry 0, and
// those with s="1" use entry 1, the one that sets a number format. The sheet needs both entries.
const char kStyles[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
    "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
    "<borders count=\"1\"><border/></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"4\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/></cellXfs>"
    "</styleSheet>";

} // namespace

qint64 writeWorkload(const QString &path, int rows, int columns, int pool)
{
    std::string sst = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                      "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"";
    // Half of the cells are strings: 50000 rows of 20 columns announce 500000 uses. Widening rows
    // first keeps the product from overflowing int.
    sst += std::to_string(std::size_t(rows) * columns / 2) + "\" uniqueCount=\"" + std::to_string(pool) + "\">";
    // The position in this table is what a string cell stores, so index 7 reads "item 7 of the
    // pool". The number also makes each text distinct, as uniqueCount promises. The pool must hold
    // at least one text, because its size is a divisor below.
    for (int i = 0; i < pool; ++i)
        sst += "<si><t>item " + std::to_string(i) + " of the pool</t></si>";
    sst += "</sst>";

    std::string sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                        "<dimension ref=\"A1:" + column(columns) + std::to_string(rows) + "\"/>"
                        "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
                        "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData>";
    // About 36 bytes a cell is an estimate that spares repeated regrowth of a large string; a
    // wrong guess costs time or memory, not correctness.
    sheet.reserve(std::size_t(rows) * columns * 36);
    // The same for each row, so it is built once. Its first quote closes the r attribute opened in
    // the loop: row 7 of 20 columns starts as <row r="7" spans="1:20">.
    const std::string spans = "\" spans=\"1:" + std::to_string(columns) + "\">";
    uint32_t seed = 12345;
    for (int r = 1; r <= rows; ++r) {
        sheet += "<row r=\"" + std::to_string(r) + spans;
        for (int c = 1; c <= columns; ++c) {
            // A linear congruential step for each cell, relying on unsigned wrap-around. The
            // values below are taken after a right shift because the lowest bits of such a
            // generator repeat after very few steps.
            seed = seed * 1103515245u + 12345u;
            const std::string ref = column(c) + std::to_string(r);
            // Strings and numbers alternate like a chessboard: A1 (1+1) is a string, B1 (1+2) a
            // number. Every fifth column holds styled decimals where it is not a string, so E1 is
            // a string and E2 a decimal.
            if ((r + c) % 2 == 0)
                sheet += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string((seed >> 8) % pool) + "</v></c>";
            else if (c % 5 == 0)
                sheet += "<c r=\"" + ref + "\" s=\"1\"><v>" + std::to_string((seed >> 8) % 100000) + "." +
                         std::to_string((seed >> 4) % 100) + "</v></c>";
            else
                sheet += "<c r=\"" + ref + "\"><v>" + std::to_string((seed >> 8) % 1000000) + "</v></c>";
        }
        sheet += "</row>";
    }
    sheet += "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/></worksheet>";

    QFile out(path);
    // The XML is complete before the file is opened, and an existing file is emptied here. If it
    // cannot be opened the result is -1, which no real size can be.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    wb::zip::Writer w(out, path);
    // The null last argument says that no existing entry is being replaced; the floor benchmark
    // passes the old entry there.
    w.addDeflated("[Content_Types].xml", kContentTypes, nullptr);
    w.addDeflated("_rels/.rels", kRootRels, nullptr);
    w.addDeflated("xl/workbook.xml", kWorkbook, nullptr);
    w.addDeflated("xl/_rels/workbook.xml.rels", kWorkbookRels, nullptr);
    w.addDeflated("xl/worksheets/sheet1.xml", sheet, nullptr);
    w.addDeflated("xl/styles.xml", kStyles, nullptr);
    w.addDeflated("xl/sharedStrings.xml", sst, nullptr);
    w.finish({});
    return qint64(sheet.size());
}

} // namespace bench
