/*
 * Serves cell reads from two layers: rewritten cells in a hash map first, then the byte spans the
 * index holds into the part's XML. Writes go to the map alone, so those spans stay true; only the
 * bytes after the cell table are edited in place. Whole-box scans merge both layers in key order,
 * using a sorted view of the map that is rebuilt lazily.
 */
#include "worksheet.h"

#include <algorithm>

namespace wb::ooxml {

Worksheet::Worksheet(std::string part, std::string xml, const QString &path)
    : m_part(std::move(part)), m_xml(std::move(xml))
{
    // Built from the members, since both parameters have been moved from by now.
    m_index.build(m_xml, path, m_part);
}

std::string_view Worksheet::cellXml(int row, int column) const
{
    if (!m_overlay.empty()) {
        if (const auto it = m_overlay.find(key(row, column)); it != m_overlay.end())
            return it->second;
    }
    // Reached only without an overlay entry: an empty entry has already returned, which keeps a
    // removed cell from showing its original bytes.
    if (const CellEntry *c = m_index.find(row, column))
        return std::string_view(m_xml.data() + c->begin, c->end - c->begin);
    return {};
}

void Worksheet::setCellXml(int row, int column, std::string xml)
{
    const CellEntry *c = m_index.find(row, column);
    if (!c && xml.empty()) { // removing a cell that was only ever in the overlay
        if (m_overlay.erase(key(row, column)))
            m_sortedValid = false;
        return;
    }
    if (!xml.empty())
        m_written.add(row, column);
    // A replace run writes up to one cell in a few of a big sheet: room for one in sixteen
    // at once spares the table a dozen rehashes of every cell written so far.
    if (m_overlay.empty())
        m_overlay.reserve(std::min<std::size_t>(m_index.cells.size() / 16, std::size_t(1) << 20));
    // A stored cell being removed gets an empty entry here, to mask its indexed bytes. Overwriting
    // an existing entry leaves the sorted view valid, as it points at the map's strings and these
    // stay put even through a rehash.
    const auto [it, added] = m_overlay.try_emplace(key(row, column));
    it->second = std::move(xml);
    if (added)
        m_sortedValid = false;
}

std::size_t Worksheet::tailBegin() const
{
    const std::size_t tail = m_index.sheetDataSelfClosing ? m_index.sheetDataTagEnd : m_xml.find('>', m_index.sheetDataClose) + 1;
    // A failed find gives npos, and npos + 1 wraps to 0, hence the test for 0.
    return tail == 0 || tail > m_xml.size() ? std::string::npos : tail;
}

std::string_view Worksheet::tail() const
{
    const std::size_t tail = tailBegin();
    return tail == std::string::npos ? std::string_view() : std::string_view(m_xml).substr(tail);
}

void Worksheet::rewriteTail(const std::function<std::optional<std::string>(std::string_view)> &rewrite)
{
    const std::size_t tail = tailBegin();
    if (tail == std::string::npos)
        return;
    if (std::optional<std::string> changed = rewrite(std::string_view(m_xml).substr(tail))) {
        // May reallocate the buffer, so views handed out earlier by cellXml or tail must not be
        // kept across this call.
        m_xml.replace(tail, std::string::npos, *changed);
        m_tailModified = true;
    }
}

const std::vector<Worksheet::OverlayEntry> &Worksheet::sortedOverlay() const
{
    if (!m_sortedValid) {
        m_sorted.clear();
        m_sorted.reserve(m_overlay.size());
        for (const auto &[k, xml] : m_overlay)
            m_sorted.emplace_back(k, &xml);
        std::sort(m_sorted.begin(), m_sorted.end(),
                  [](const OverlayEntry &a, const OverlayEntry &b) { return a.first < b.first; });
        m_sortedValid = true;
    }
    return m_sorted;
}

RefBox Worksheet::usedBox() const
{
    RefBox b = m_index.used;
    b.add(m_written);
    return b;
}

void Worksheet::forEachStored(const RefBox &box, const std::function<void(int, int, std::string_view)> &visit) const
{
    if (box.empty())
        return;
    // The rewritten cells of the box, by key, taken before visiting: a visitor may write cells
    // (the overlay's sorted view is rebuilt then), so each one is looked up when its turn comes.
    const std::vector<OverlayEntry> &sorted = sortedOverlay();
    const auto byKey = [](const OverlayEntry &e, uint64_t k) { return e.first < k; };
    const auto from = std::lower_bound(sorted.begin(), sorted.end(), key(box.top, 0), byKey);
    // Keys hold the row above 16 bits of column, so the first key of the row after the box ends
    // the range. It spans whole rows; columns outside the box are dropped in visitOverlay.
    const auto to = std::lower_bound(from, sorted.end(), key(box.bottom + 1, 0), byKey);
    std::vector<uint64_t> keys;
    keys.reserve(std::size_t(to - from));
    for (auto e = from; e != to; ++e)
        keys.push_back(e->first);
    std::size_t ov = 0;
    const auto visitOverlay = [&](uint64_t k) {
        const auto it = m_overlay.find(k);
        const int row = int(k >> 16), col = int(k & 0xffff);
        if (it != m_overlay.end() && !it->second.empty() && box.contains(row, col))
            visit(row, col, it->second);
    };
    const auto &rows = m_index.rows;
    const auto &cells = m_index.cells;
    for (std::size_t r = m_index.lowerRow(box.top); r < rows.size() && int(rows[r].row) <= box.bottom; ++r) {
        const int row = int(rows[r].row);
        const CellEntry *first = cells.data() + rows[r].firstCell;
        const CellEntry *last = first + rows[r].cellCount;
        first = std::lower_bound(first, last, box.left, [](const CellEntry &c, int col) { return int(c.column) < col; });
        for (const CellEntry *c = first; c != last && int(c->column) <= box.right; ++c) {
            const uint64_t k = key(row, c->column);
            // With stored columns 2 and 5 and a new cell in 3, the new one is visited when the
            // loop reaches 5. New cells past a row's last stored one come out before the next
            // stored row.
            for (; ov < keys.size() && keys[ov] < k; ++ov)
                visitOverlay(keys[ov]); // new cells before this one
            if (ov < keys.size() && keys[ov] == k) {
                visitOverlay(keys[ov++]); // rewritten (or removed) stored cell
                continue;
            }
            visit(row, c->column, std::string_view(m_xml.data() + c->begin, c->end - c->begin));
        }
    }
    // What is left sorts after the last stored cell visited, including rows the index doesn't
    // have.
    for (; ov < keys.size(); ++ov)
        visitOverlay(keys[ov]);
}

} // namespace wb::ooxml
