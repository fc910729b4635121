// Saving a worksheet: the original bytes with rewritten cells put in place and new cells and
// rows inserted where order puts them. Every byte no edit touches is copied as it was.
#include "worksheet.h"

#include "xml_scan.h"

#include <algorithm>
#include <sstream>

namespace wb::ooxml {

namespace {

struct Edit
{
    std::size_t begin, end;
    std::string text;
};

// A row's spans attribute ("1:5" or "1:3 7:9") widened to cover [lo, hi]; "" when it already does.
std::string widenedSpans(std::string_view spans, int lo, int hi)
{
    if (spans.empty())
        return {};
    int min = lo, max = hi;
    std::string s(spans);
    for (char &c : s)
        if (c == ':')
            c = ' ';
    std::istringstream in(s);
    for (int v; in >> v;) {
        min = std::min(min, v);
        max = std::max(max, v);
    }
    const std::string widened = std::to_string(min) + ":" + std::to_string(max);
    // Unchanged when the old spans already had these bounds in a single range.
    return widened == spans ? std::string() : widened;
}

} // namespace

std::string Worksheet::splice() const
{
    const SheetIndex &ix = m_index;
    const std::string &p = ix.prefix;
    std::vector<Edit> edits;
    RefBox stored = ix.stored;

    // New cells grouped by row (std::map iterates row-major already).
    auto it = m_overlay.begin();
    std::string newRows; // rows to insert at one position, flushed when the position changes
    std::size_t newRowsAt = std::string::npos;
    auto flushRows = [&] {
        if (!newRows.empty())
            edits.push_back({newRowsAt, newRowsAt, std::move(newRows)});
        newRows.clear();
    };
    while (it != m_overlay.end()) {
        const int row = int(it->first >> 16);
        const std::size_t k = ix.lowerRow(row);
        const bool rowExists = k < ix.rows.size() && int(ix.rows[k].row) == row;
        std::string inserted; // new cells of a self-closing row
        int lo = 1 << 20, hi = 0;
        for (; it != m_overlay.end() && int(it->first >> 16) == row; ++it) {
            const int col = int(it->first & 0xffff);
            const CellEntry *c = ix.find(row, col);
            if (c) {
                edits.push_back({c->begin, c->end, it->second});
                continue;
            }
            if (it->second.empty())
                continue;
            stored.add(row, col);
            lo = std::min(lo, col);
            hi = std::max(hi, col);
            if (!rowExists || ix.rows[k].selfClosing) {
                inserted += it->second;
                continue;
            }
            const RowEntry &r = ix.rows[k];
            const CellEntry *first = ix.cells.data() + r.firstCell, *last = first + r.cellCount;
            const CellEntry *next = std::lower_bound(first, last, col, [](const CellEntry &e, int x) { return int(e.column) < x; });
            const std::size_t at = next == last ? r.contentEnd : next->begin;
            edits.push_back({at, at, it->second});
        }
        if (hi == 0)
            continue;
        if (!rowExists) {
            const std::size_t at = k < ix.rows.size() ? ix.rows[k].begin : ix.sheetDataClose;
            if (at != newRowsAt)
                flushRows();
            newRowsAt = at;
            newRows += "<" + p + "row r=\"" + std::to_string(row) + "\">" + inserted + "</" + p + "row>";
            continue;
        }
        const RowEntry &r = ix.rows[k];
        const std::string_view tag(m_xml.data() + r.begin, r.tagEnd - r.begin);
        std::vector<std::pair<std::string, std::string>> set;
        if (const std::string spans = widenedSpans(attributeValueOf(tag, "spans"), lo, hi); !spans.empty())
            set.emplace_back("spans", spans);
        if (r.selfClosing) {
            std::string open = rewriteStartTag(tag, set);
            open.replace(open.size() - 2, 2, ">");
            edits.push_back({r.begin, r.end, open + inserted + "</" + p + "row>"});
        } else if (!set.empty()) {
            edits.push_back({r.begin, r.tagEnd, rewriteStartTag(tag, set)});
        }
    }
    flushRows();

    if (ix.sheetDataSelfClosing && !edits.empty()) {
        // <sheetData/> gains content: it becomes <sheetData>rows</sheetData>.
        std::string rows;
        for (Edit &e : edits)
            rows += e.text;
        edits.clear();
        std::string open = rewriteStartTag(std::string_view(m_xml.data() + ix.sheetDataBegin, ix.sheetDataTagEnd - ix.sheetDataBegin), {});
        open.replace(open.size() - 2, 2, ">");
        edits.push_back({ix.sheetDataBegin, ix.sheetDataTagEnd, open + rows + "</" + p + "sheetData>"});
    }

    if (ix.dimensionBegin != std::string::npos) {
        const std::string_view tag(m_xml.data() + ix.dimensionBegin, ix.dimensionEnd - ix.dimensionBegin);
        RefBox dim;
        parseRangeRef(attributeValueOf(tag, "ref"), dim);
        if (!dim.covers(stored)) {
            dim.add(stored);
            edits.push_back({ix.dimensionBegin, ix.dimensionEnd, rewriteStartTag(tag, {{"ref", dim.toRef()}})});
        }
    }

    std::stable_sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) {
        return a.begin != b.begin ? a.begin < b.begin : a.end < b.end;
    });
    std::size_t grow = 0;
    for (const Edit &e : edits)
        grow += e.text.size();
    std::string out;
    out.reserve(m_xml.size() + grow);
    std::size_t pos = 0;
    for (const Edit &e : edits) {
        out.append(m_xml, pos, e.begin - pos);
        out += e.text;
        pos = e.end;
    }
    out.append(m_xml, pos, std::string::npos);
    return out;
}

} // namespace wb::ooxml
