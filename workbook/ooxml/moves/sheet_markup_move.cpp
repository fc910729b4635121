/*
 * Walks the start tags of the markup in document order, lets MarkupMove decide on each, and copies
 * the stretches between changed tags as they are. MarkupMove remembers which kind of page break
 * list it is in and the filter's range, so one object has to see the tags in order. Two passes
 * over the result follow, for ranges and then for formulas held as element text. A range that has
 * to be refused throws, so no half-moved markup is returned.
 */
#include "sheet_markup_move.h"

#include "../cell_ref.h"
#include "../formula_elements.h"
#include "formula_move.h"
#include "../xml_scan.h"
#include "../../file_error.h"

#include <vector>

namespace wb::ooxml {

namespace {

QString utf8(std::string_view s) { return QString::fromUtf8(s.data(), int(s.size())); }

// What the user calls the element that holds a range.
QString rangeKind(std::string_view element)
{
    if (element == "mergeCell")
        return Message::tr("merged range");
    if (element == "conditionalFormatting")
        return Message::tr("conditional format");
    if (element == "dataValidation")
        return Message::tr("data validation");
    if (element == "autoFilter" || element == "sortState" || element == "sortCondition")
        return Message::tr("filter");
    if (element == "table")
        return Message::tr("table");

    return Message::tr("range");
}

// Callers count on this not returning: range() reads its moved range right after the call.
[[noreturn]] void refuseFor(const QString &path, std::string_view element, std::string_view value)
{
    throwRefusal(path, Message::tr("%1 cannot insert cells: that would split the %2 in %3 or push it off the sheet."),
                 rangeKind(element), utf8(value));
}

// Keeps references to the move and the path, so both have to outlive it.
class MarkupMove
{
public:
    MarkupMove(const CellMove &move, const QString &path) : m_move(move), m_path(path) {}

    // The start tag rewritten; empty to drop a self-closing element.
    std::optional<std::string> tag(std::string_view startTag);

private:
    std::optional<std::string> range(std::string_view value, std::string_view element);
    [[noreturn]] void refuse(std::string_view element, std::string_view value) const { refuseFor(m_path, element, value); }

    const CellMove &m_move;
    const QString &m_path;
    bool m_rowBreaks = false;       // inside <rowBreaks> (else <colBreaks>)
    RefBox m_autoFilter;            // the sheet's filter range, for its columns' numbers
};

// Nullopt means leave the attribute alone, either because it holds no readable range or because
// the range stays the same.
std::optional<std::string> MarkupMove::range(std::string_view value, std::string_view element)
{
    RefBox box;
    if (!parseRangeRef(value, box))
        return std::nullopt;
    const CellRange r{box.top, box.left, box.bottom, box.right};
    // Whole rows or columns cannot cut a range apart, so the check is for partial insertions. A
    // hyperlink and the dimension are not refused for being cut.
    if (!m_move.entire() && splitsRange(r, m_move) && element != "dimension" && element != "hyperlink")
        refuse(element, value);
    // The dimension only has to cover the cells: it grows as if every cell along it moved.
    CellMove whole = m_move;
    // With a used range of A1:F20 and 2 cells inserted downwards at row 5 in column B, the band is
    // widened to every column and the range becomes A1:F22.
    if (element == "dimension")
        whole.bandFirst = 1, whole.bandLast = m_move.maxAcross();
    const auto moved = movedRange(r, whole);
    if (!moved)
        refuse(element, value);
    const std::string out = RefBox{moved->top, moved->left, moved->bottom, moved->right}.toRef();
    return out == value ? std::nullopt : std::optional<std::string>(out);
}

// Nullopt keeps the tag as it stands, an empty string asks for it to be dropped, other text
// replaces it. Names are compared without their prefix.
std::optional<std::string> MarkupMove::tag(std::string_view startTag)
{
    const std::string_view name = localName(tagName(startTag));
    std::vector<std::pair<std::string, std::string>> set;
    const auto value = [&](std::string_view attribute) { return attributeValueOf(startTag, attribute); };
    if (name == "controlPr") {
        // A form control's own anchor in the sheet (Excel 2010 on) is not moved yet.
        throwRefusal(m_path, Message::tr("%1 cannot insert cells: moving the sheet's form controls is not supported."));
    } else if (name == "rowBreaks" || name == "colBreaks") {
        m_rowBreaks = name == "rowBreaks";
    } else if (name == "dimension" || name == "table" || name == "mergeCell" || name == "hyperlink" || name == "autoFilter" || name == "sortState"
               || name == "sortCondition") {
        // Kept as it was before the move, because the filterColumn elements inside are checked
        // against the old columns. For a filter over B to E, columns inserted at C, D or E are
        // refused there, while at B the whole filter moves along.
        if (name == "autoFilter")
            parseRangeRef(value("ref"), m_autoFilter);
        if (auto moved = range(value("ref"), name))
            set.emplace_back("ref", *moved);
    } else if (name == "filterColumn") {
        // Its number counts from the filter's first column: columns inserted inside the
        // filter would renumber them.
        if (!m_move.down && !m_autoFilter.empty() && m_move.at > m_autoFilter.left && m_move.at <= m_autoFilter.right)
            refuse("autoFilter", m_autoFilter.toRef());
    } else if (name == "selection" || name == "conditionalFormatting" || name == "dataValidation" || name == "protectedRange"
               || name == "ignoredError") {
        const std::string_view sqref = value("sqref");
        if (!sqref.empty()) {
            const std::string moved = moveRangeList(sqref, m_move);
            // An empty list means the ranges cannot be kept. That refuses the insertion, except
            // for a selection, which then keeps its old sqref.
            if (moved.empty() && name != "selection")
                refuse(name, sqref);
            if (!moved.empty() && moved != sqref)
                set.emplace_back("sqref", moved);
        }
        int row = 0, column = 0;
        if (name == "selection" && parseCellRef(value("activeCell"), row, column))
            if (const auto to = movedCell(row, column, m_move); to && (to->first != row || to->second != column))
                set.emplace_back("activeCell", cellRef(to->first, to->second));
    } else if (name == "pane" || name == "inputCells" || name == "cellWatch") {
        const char *attribute = name == "pane" ? "topLeftCell" : "r";
        int row = 0, column = 0;
        // A cell that would leave the sheet keeps its old reference here, as the active cell does
        // above.
        if (parseCellRef(value(attribute), row, column))
            if (const auto to = movedCell(row, column, m_move); to && (to->first != row || to->second != column))
                set.emplace_back(attribute, cellRef(to->first, to->second));
    } else if (name == "col" && !m_move.down && m_move.entire()) {
        // Column formats: a span the insertion falls into, or that ends just before it, grows
        // (new columns take the format of the column on their left); later spans move right.
        const int min = std::atoi(std::string(value("min")).c_str()), max = std::atoi(std::string(value("max")).c_str());
        // atoi gives 0 for a missing or unreadable number, so such a span is left alone.
        if (min < 1 || max < min)
            return std::nullopt;
        // With 2 columns inserted at 4, span 2 to 3 becomes 2 to 5, 3 to 6 becomes 3 to 8, 4 to 4
        // becomes 6 to 6, and 1 to 2 stays.
        int newMin = min, newMax = max;
        if (min >= m_move.at)
            newMin = min + m_move.count;
        // A span that already reaches the last column keeps that end; one that would grow past it
        // is cut there.
        if (max >= m_move.at - 1 && max != m_move.lastColumn)
            newMax = std::min(max + m_move.count, m_move.lastColumn);
        if (newMin > m_move.lastColumn)
            return std::string(); // formats pushed off the sheet go, as in spreadsheet applications
        if (newMin != min)
            set.emplace_back("min", std::to_string(newMin));
        if (newMax != max)
            set.emplace_back("max", std::to_string(newMax));
    } else if (name == "brk" && m_move.entire() && m_rowBreaks == m_move.down) {
        // A break's id is the 0-based row (column) it stands above (left of).
        const int id = std::atoi(std::string(value("id")).c_str());
        // Id 4 is the break above row 5. With 2 rows inserted at 5 it becomes 6; with the rows
        // inserted at 6, along is 5 and the break stays.
        const int along = id + 1;
        if (along >= m_move.at) {
            if (along + m_move.count > m_move.maxAlong())
                return std::string();
            set.emplace_back("id", std::to_string(id + m_move.count));
        }
    }
    if (set.empty())
        return std::nullopt;
    return rewriteStartTag(startTag, set);
}

} // namespace

std::string movedSheetMarkup(std::string_view xml, const CellMove &move, const std::string &sheet, const QString &path)
{
    MarkupMove mover(move, path);
    std::string out;
    out.reserve(xml.size() + 64);
    // Everything before this offset is already in out or was dropped on purpose.
    std::size_t copied = 0;
    for (std::size_t lt = xml.find('<'); lt != std::string_view::npos; lt = xml.find('<', lt)) {
        if (const std::size_t next = pastMarkup(xml, lt); next != lt) {
            lt = next;
            continue;
        }
        const std::size_t gt = startTagEnd(xml, lt);
        // An unfinished tag ends the walk, and the rest is copied unchanged.
        if (gt == std::string_view::npos)
            break;
        const std::string_view startTag = xml.substr(lt, gt + 1 - lt);
        if (const auto changed = mover.tag(startTag)) {
            out.append(xml.substr(copied, lt - copied));
            // Only a self-closing tag can be dropped. For another one the end tag would be left
            // without its start, so the start tag is written back.
            if (!changed->empty() || startTag[startTag.size() - 2] != '/')
                out += changed->empty() ? std::string(startTag) : *changed;
            copied = gt + 1;
        }
        lt = gt + 1;
    }
    out.append(xml.substr(copied));
    // Ranges written as element text (x14 extensions' <xm:sqref>), then formulas.
    if (auto ranges = rewriteElementTexts(out, {"sqref"}, [&](const std::string &sqref) {
            const std::string moved = moveRangeList(sqref, move);
            if (moved.empty())
                refuseFor(path, "sqref", sqref);
            return moved;
        }))
        out = std::move(*ranges);
    // The markup belongs to the sheet that received the cells, so that sheet is both target and
    // home.
    return movedMarkupFormulas(out, move, sheet, sheet);
}

std::string movedMarkupFormulas(std::string_view xml, const CellMove &move, const std::string &target, const std::string &home)
{
    auto changed = rewriteElementTexts(xml, {"formula", "formula1", "formula2", "f"},
                                       [&](const std::string &f) { return moveReferences(f, move, target, home); });
    return changed ? std::move(*changed) : std::string(xml);
}

} // namespace wb::ooxml
