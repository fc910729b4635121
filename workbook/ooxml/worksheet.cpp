#include "worksheet.h"

#include <algorithm>

namespace wb::ooxml {

Worksheet::Worksheet(std::string part, std::string xml, const QString &path)
    : m_part(std::move(part)), m_xml(std::move(xml))
{
    m_index.build(m_xml, path, m_part);
}

std::string_view Worksheet::cellXml(int row, int column) const
{
    if (!m_overlay.empty()) {
        if (const auto it = m_overlay.find(key(row, column)); it != m_overlay.end())
            return it->second;
    }
    if (const CellEntry *c = m_index.find(row, column))
        return std::string_view(m_xml.data() + c->begin, c->end - c->begin);
    return {};
}

void Worksheet::setCellXml(int row, int column, std::string xml)
{
    const CellEntry *c = m_index.find(row, column);
    if (!c && xml.empty()) { // removing a cell that was only ever in the overlay
        m_overlay.erase(key(row, column));
        return;
    }
    if (!xml.empty())
        m_written.add(row, column);
    m_overlay[key(row, column)] = std::move(xml);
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
    auto ov = m_overlay.lower_bound(key(box.top, 0));
    const auto ovEnd = m_overlay.upper_bound(key(box.bottom, 0xffff));
    std::size_t r = m_index.lowerRow(box.top);
    const auto &rows = m_index.rows;
    const auto &cells = m_index.cells;
    auto emitOverlayBefore = [&](uint64_t limit) {
        for (; ov != ovEnd && ov->first < limit; ++ov) {
            const int row = int(ov->first >> 16), col = int(ov->first & 0xffff);
            if (!ov->second.empty() && box.contains(row, col))
                visit(row, col, ov->second);
        }
    };
    for (; r < rows.size() && int(rows[r].row) <= box.bottom; ++r) {
        const CellEntry *first = cells.data() + rows[r].firstCell;
        const CellEntry *last = first + rows[r].cellCount;
        first = std::lower_bound(first, last, box.left, [](const CellEntry &c, int col) { return int(c.column) < col; });
        for (const CellEntry *c = first; c != last && int(c->column) <= box.right; ++c) {
            const int row = int(rows[r].row);
            const uint64_t k = key(row, c->column);
            emitOverlayBefore(k);
            if (ov != ovEnd && ov->first == k) {
                if (!ov->second.empty())
                    visit(row, c->column, ov->second);
                ++ov;
            } else {
                visit(row, c->column, std::string_view(m_xml.data() + c->begin, c->end - c->begin));
            }
        }
    }
    emitOverlayBefore(~uint64_t(0));
}

} // namespace wb::ooxml
