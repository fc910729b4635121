// Saving a worksheet: the original bytes with rewritten cells put in place and new cells and
// rows inserted where order puts them. Every byte no edit touches is copied as it was.
#include "worksheet.h"

#include "xml_scan.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <sstream>

namespace wb::ooxml {

namespace {

struct Edit
{
    std::size_t begin, end;
    std::string_view text; // into the overlay or into Worksheet::takeSpliced's own store
};

// Applies sorted, non-overlapping edits to buf in place when its capacity allows, moving each
// untouched stretch once: stretches that move left go first, left to right, then those that
// move right, right to left, so that no stretch is overwritten before it has moved; the new
// texts go in last. Returns false (buf untouched) when the result would not fit.
bool spliceInPlace(std::string &buf, const std::vector<Edit> &edits)
{
    long long delta = 0;
    for (const Edit &e : edits)
        delta += (long long)e.text.size() - (long long)(e.end - e.begin);
    const std::size_t oldSize = buf.size(), newSize = std::size_t((long long)oldSize + delta);
    if (newSize > buf.capacity())
        return false;
    struct Move { std::size_t src, dst, len; };
    std::vector<Move> moves;
    moves.reserve(edits.size() + 1);
    std::vector<std::size_t> textAt(edits.size());
    std::size_t src = 0, dst = 0;
    for (std::size_t i = 0; i < edits.size(); ++i) {
        moves.push_back({src, dst, edits[i].begin - src});
        dst += edits[i].begin - src;
        textAt[i] = dst;
        dst += edits[i].text.size();
        src = edits[i].end;
    }
    moves.push_back({src, dst, oldSize - src});
    if (newSize > oldSize)
        buf.resize(newSize);
    char *b = buf.data();
    for (const Move &m : moves)
        if (m.dst < m.src)
            std::memmove(b + m.dst, b + m.src, m.len);
    for (auto it = moves.rbegin(); it != moves.rend(); ++it)
        if (it->dst > it->src)
            std::memmove(b + it->dst, b + it->src, it->len);
    for (std::size_t i = 0; i < edits.size(); ++i)
        std::memcpy(b + textAt[i], edits[i].text.data(), edits[i].text.size());
    buf.resize(newSize);
    return true;
}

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

std::string Worksheet::takeSpliced()
{
    const SheetIndex &ix = m_index;
    const std::string &p = ix.prefix;
    std::vector<Edit> edits;
    edits.reserve(m_overlay.size() + 16);
    std::deque<std::string> store; // texts made here; a deque never moves them
    auto own = [&](std::string text) -> std::string_view { return store.emplace_back(std::move(text)); };
    RefBox stored = ix.stored;

    // New cells grouped by row (std::map iterates row-major already).
    const std::vector<OverlayEntry> &sorted = sortedOverlay();
    auto it = sorted.begin();
    std::string newRows; // rows to insert at one position, flushed when the position changes
    std::size_t newRowsAt = std::string::npos;
    auto flushRows = [&] {
        if (!newRows.empty())
            edits.push_back({newRowsAt, newRowsAt, own(std::move(newRows))});
        newRows.clear();
    };
    while (it != sorted.end()) {
        const int row = int(it->first >> 16);
        const std::size_t k = ix.lowerRow(row);
        const bool rowExists = k < ix.rows.size() && int(ix.rows[k].row) == row;
        std::string inserted; // new cells of a self-closing row
        int lo = 1 << 20, hi = 0;
        for (; it != sorted.end() && int(it->first >> 16) == row; ++it) {
            const std::string &xml = *it->second;
            const int col = int(it->first & 0xffff);
            const CellEntry *c = ix.find(row, col);
            if (c) {
                edits.push_back({c->begin, c->end, xml});
                continue;
            }
            if (xml.empty())
                continue;
            stored.add(row, col);
            lo = std::min(lo, col);
            hi = std::max(hi, col);
            if (!rowExists || ix.rows[k].selfClosing) {
                inserted += xml;
                continue;
            }
            const RowEntry &r = ix.rows[k];
            const CellEntry *first = ix.cells.data() + r.firstCell, *last = first + r.cellCount;
            const CellEntry *next = std::lower_bound(first, last, col, [](const CellEntry &e, int x) { return int(e.column) < x; });
            const std::size_t at = next == last ? r.contentEnd : next->begin;
            edits.push_back({at, at, xml});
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
            edits.push_back({r.begin, r.end, own(open + inserted + "</" + p + "row>")});
        } else if (!set.empty()) {
            edits.push_back({r.begin, r.tagEnd, own(rewriteStartTag(tag, set))});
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
        edits.push_back({ix.sheetDataBegin, ix.sheetDataTagEnd, own(open + rows + "</" + p + "sheetData>")});
    }

    if (ix.dimensionBegin != std::string::npos) {
        const std::string_view tag(m_xml.data() + ix.dimensionBegin, ix.dimensionEnd - ix.dimensionBegin);
        RefBox dim;
        parseRangeRef(attributeValueOf(tag, "ref"), dim);
        if (!dim.covers(stored)) {
            dim.add(stored);
            edits.push_back({ix.dimensionBegin, ix.dimensionEnd, own(rewriteStartTag(tag, {{"ref", dim.toRef()}}))});
        }
    }

    std::stable_sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) {
        return a.begin != b.begin ? a.begin < b.begin : a.end < b.end;
    });
    if (spliceInPlace(m_xml, edits))
        return std::move(m_xml);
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
