// Merged ranges of an .xls worksheet: MergeCells records after the sheet's window records.
#include "merged_cells.h"

#include "biff_workbook.h"
#include "records.h"
#include "../file_error.h"

namespace wb::biff {

namespace {

namespace rt2 {
inline constexpr uint16_t MergeCells = 0x00E5, Pane = 0x0041, Selection = 0x001D, Scl = 0x00A0, Plv = 0x088B;
inline constexpr uint16_t FeatHdr11 = 0x0871, Feature11 = 0x0872;
} // namespace rt2

constexpr std::size_t kRangesPerRecord = 1026; // 2 + 1026 * 8 bytes fit one record

// Calls visit for every record of the sheet's own substream (not of an embedded chart's).
template <typename Visit>
void forEachOwnRecord(std::string_view stream, std::size_t bof, const QString &path, Visit &&visit)
{
    RecordReader reader(stream, bof, path);
    int depth = 0;
    for (Record r; reader.next(r);) {
        if (r.type == rt::BOF) {
            ++depth;
        } else if (r.type == rt::Eof) {
            if (--depth == 0) {
                visit(r);
                return;
            }
        } else if (depth == 1) {
            visit(r);
        }
    }
}

} // namespace

std::vector<CellRange> readMergedCells(std::string_view stream, uint32_t bof, const QString &path)
{
    std::vector<CellRange> out;
    forEachOwnRecord(stream, bof, path, [&](const Record &r) {
        if (r.type != rt2::MergeCells || r.size < 2)
            return;
        const std::size_t count = std::min<std::size_t>(le16(r.data), (r.size - 2) / 8);
        for (std::size_t i = 0; i < count; ++i) {
            const char *ref = r.data + 2 + 8 * i;
            out.push_back(CellRange{le16(ref) + 1, le16(ref + 4) + 1, le16(ref + 2) + 1, le16(ref + 6) + 1});
        }
    });
    return out;
}

bool holdsTables(std::string_view stream, uint32_t bof, const QString &path)
{
    bool found = false;
    forEachOwnRecord(stream, bof, path, [&](const Record &r) {
        found = found || r.type == rt2::FeatHdr11 || r.type == rt2::Feature11;
    });
    return found;
}

void replaceMergedCells(std::string &out, std::size_t bof, const std::vector<CellRange> &ranges, const QString &path)
{
    std::vector<std::pair<uint32_t, uint32_t>> old; // [begin, end) of each MergeCells record
    uint32_t afterWindows = 0, eof = 0;
    forEachOwnRecord(out, bof, path, [&](const Record &r) {
        if (r.type == rt2::MergeCells)
            old.emplace_back(r.offset, r.end());
        else if (r.type == rt::Window2 || r.type == rt2::Plv || r.type == rt2::Scl || r.type == rt2::Pane || r.type == rt2::Selection)
            afterWindows = r.end();
        else if (r.type == rt::Eof)
            eof = r.offset;
    });
    if (!eof)
        throwFileFailure(path, Message::tr("%1 is damaged: a record of its workbook stream is cut short."));

    std::string records;
    for (std::size_t first = 0; first < ranges.size(); first += kRangesPerRecord) {
        const std::size_t n = std::min(kRangesPerRecord, ranges.size() - first);
        char head[6];
        set16(head, rt2::MergeCells);
        set16(head + 2, uint16_t(2 + 8 * n));
        set16(head + 4, uint16_t(n));
        records.append(head, 6);
        for (std::size_t i = first; i < first + n; ++i) {
            char ref[8];
            set16(ref, uint16_t(ranges[i].top - 1));
            set16(ref + 2, uint16_t(ranges[i].bottom - 1));
            set16(ref + 4, uint16_t(ranges[i].left - 1));
            set16(ref + 6, uint16_t(ranges[i].right - 1));
            records.append(ref, 8);
        }
    }
    // Remove the old records from the last, then put the new ones where the first one was.
    const uint32_t at = !old.empty() ? old.front().first : afterWindows ? afterWindows : eof;
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        out.erase(it->first, it->second - it->first);
    out.insert(at, records);
}

} // namespace wb::biff

namespace wb::biff {

std::vector<CellRange> BiffWorkbook::mergedRanges(int sheet)
{
    ensureOpen();
    const Sheet &s = sheetAt(sheet);
    if (s.edits.merges)
        return *s.edits.merges;
    if (!index(sheet) || m_globals.biff5)
        return {};
    return readMergedCells(m_stream, s.entry.bof, path());
}

void BiffWorkbook::checkMergeable(int sheet, const CellRange &range)
{
    ensureOpen();
    const SheetIndex *ix = index(sheet);
    const QString name = sheetAt(sheet).entry.name;
    if (!ix)
        throwRefusal(path(), Message::tr("%1 cannot merge cells on sheet \"%2\": it has no cells."), name);
    if (m_globals.biff5 || hasBook95()) // (a copy in Excel 5.0/95 beside could not follow)
        throwRefusal(path(), Message::tr("%1 cannot merge cells: Excel 5.0/95 workbooks keep no merged cells."));
    if (range.bottom > maxRows() || range.right > kMaxColumns)
        throwRefusal(path(), Message::tr("%1 refuses the write to %2: an .xls sheet ends at row 65536 and column IV."),
                     refText(sheet, range.bottom, range.right));
    if (ix->protectedSheet)
        throwRefusal(path(), Message::tr("%1 cannot merge %2!%3: the sheet is protected."), name, rangeText(range));
    for (const FormulaRange &a : ix->arrays) {
        const CellRange box{a.top + 1, a.left + 1, a.bottom + 1, a.right + 1};
        if (!a.isSingleCell() && box.top <= range.bottom && range.top <= box.bottom && box.left <= range.right && range.left <= box.right)
            throwRefusal(path(), Message::tr("%1 cannot merge %2!%3: it meets the array formula in %4."), name, rangeText(range), rangeText(box));
    }
    if (holdsTables(m_stream, sheetAt(sheet).entry.bof, path()))
        throwRefusal(path(), Message::tr("%1 cannot merge %2!%3: the sheet holds a table."), name, rangeText(range));
}

void BiffWorkbook::setMergedRanges(int sheet, const std::vector<CellRange> &ranges)
{
    ensureOpen();
    m_sheets[std::size_t(sheet)].edits.merges = ranges;
}

} // namespace wb::biff
