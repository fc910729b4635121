#pragma once

#include "sheet_index.h"

#include <QString>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>
#include <string>
#include <string_view>

namespace wb::ooxml {

// A worksheet part: its original bytes, their index, and an overlay of rewritten cells.
// Reads look in the overlay first; save splices the overlay into the original bytes.
class Worksheet
{
public:
    Worksheet(std::string part, std::string xml, const QString &path);

    const std::string &part() const { return m_part; }
    const SheetIndex &index() const { return m_index; }
    const std::string &prefix() const { return m_index.prefix; }
    // The bytes the index describes: the part as read (written cells live in the overlay).
    std::string_view indexedXml() const { return m_xml; }

    // The cell's current element, empty when the cell is not stored.
    std::string_view cellXml(int row, int column) const;
    // The format a new cell at (row, column) would take from its row or column.
    unsigned inheritedStyle(int row, int column) const { return m_index.inheritedStyle(m_xml, row, column); }
    // Replaces the cell's element; an empty xml removes the cell.
    void setCellXml(int row, int column, std::string xml);
    bool isModified() const { return !m_overlay.empty() || m_tailModified; }
    // What comes before the rows of the cell table, up to and with the <sheetData> start tag.
    std::string_view head() const { return std::string_view(m_xml).substr(0, m_index.sheetDataTagEnd); }
    // What follows the cell table, as it stands.
    std::string_view tail() const;
    // Rewrites what follows the cell table (conditional formats, data validations, …): the
    // cells' byte spans all lie before it, so the index stays true. rewrite gives nullopt when
    // it changes nothing.
    void rewriteTail(const std::function<std::optional<std::string>(std::string_view)> &rewrite);

    // Cells with a value or a style, including written ones (never shrinks, like Excel's).
    RefBox usedBox() const;
    // Every stored cell inside box, in row-major order, with its current element.
    void forEachStored(const RefBox &box, const std::function<void(int, int, std::string_view)> &visit) const;

    // The part's bytes with the overlay spliced in. Consumes the worksheet: the edit happens
    // in the original buffer where it can (no second copy of a big sheet), so the object must
    // be dropped afterwards.
    std::string takeSpliced();

private:
    std::size_t tailBegin() const; // npos when the part has no cell table end
    static uint64_t key(int row, int column) { return (uint64_t(row) << 16) | uint64_t(column); }

    std::string m_part;
    std::string m_xml;
    SheetIndex m_index;
    // Rewritten cells by key (empty string: removed). Hashed, as writes and lookups come one
    // cell at a time; scans and the splice walk a sorted view, rebuilt when cells were added.
    using OverlayEntry = std::pair<uint64_t, const std::string *>;
    const std::vector<OverlayEntry> &sortedOverlay() const;
    std::unordered_map<uint64_t, std::string> m_overlay;
    mutable std::vector<OverlayEntry> m_sorted;
    mutable bool m_sortedValid = true;
    RefBox m_written;
    bool m_tailModified = false;
};

} // namespace wb::ooxml
