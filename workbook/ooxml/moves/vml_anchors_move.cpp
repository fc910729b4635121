// Legacy VML drawings (comment boxes, form controls) follow inserted cells. VML is often not
// well-formed XML (Excel writes <br> in it), so it is read and edited as bytes: each shape's
// x:ClientData and the values in it.
#include "part_moves.h"

#include "anchor_move.h"
#include "../cell_ref.h"
#include "link_move.h"
#include "part_refusals.h"
#include "part_scan.h"
#include "../xml_scan.h"

#include <algorithm>
#include <array>

namespace wb::ooxml {

namespace {

constexpr std::string_view kExcelVml = "urn:schemas-microsoft-com:office:excel";

// Keeps a search for x:Row from matching a longer name such as x:RowHidden. A name cut off by the
// end of the text does not count.
bool nameEndsAt(std::string_view xml, std::size_t at)
{
    return at < xml.size() && (xml[at] == '>' || xml[at] == '/' || xml[at] == ' ' || xml[at] == '\t' || xml[at] == '\r' || xml[at] == '\n');
}

// The prefixes the part binds to Excel's VML vocabulary ("x" in what Excel writes).
std::vector<std::string> excelPrefixes(std::string_view xml)
{
    std::vector<std::string> out;
    // Looks for the vocabulary's name and reads backwards to the attribute that declares it. For
    // xmlns:x, i steps back over the quote and the equals sign, end is set just after the x, and
    // the walk to the blank before xmlns leaves x as the prefix.
    for (std::size_t at = xml.find(kExcelVml); at != std::string_view::npos; at = xml.find(kExcelVml, at + 1)) {
        std::size_t i = at;
        if (i == 0 || (xml[i - 1] != '"' && xml[i - 1] != '\''))
            continue;
        --i;
        while (i > 0 && (xml[i - 1] == ' ' || xml[i - 1] == '='))
            --i;
        const std::size_t end = i;
        while (i > 0 && !nameEndsAt(xml, i - 1) && xml[i - 1] != '<')
            --i;
        const std::string_view name = xml.substr(i, end - i);
        // openpyxl declares the prefix again on every shape: each prefix once.
        if (name.size() > 6 && name.compare(0, 6, "xmlns:") == 0 && std::find(out.begin(), out.end(), name.substr(6)) == out.end())
            out.emplace_back(name.substr(6));
    }
    // Without a declaration the usual prefix is tried.
    if (out.empty())
        out.emplace_back("x");
    return out;
}

// The text of the first child element qname inside [from, to); nullopt when absent.
std::optional<ByteSpan> childText(std::string_view xml, std::size_t from, std::size_t to, const std::string &qname)
{
    const std::string open = "<" + qname;
    for (std::size_t at = xml.find(open, from); at != std::string_view::npos && at < to; at = xml.find(open, at + 1)) {
        if (!nameEndsAt(xml, at + open.size()))
            continue;
        const std::size_t gt = startTagEnd(xml, at);
        if (gt == std::string_view::npos || gt >= to)
            return std::nullopt;
        // A self-closing element gives an empty span just behind it, which flag() reads as true.
        if (xml[gt - 1] == '/')
            return ByteSpan{gt + 1, gt + 1};
        const std::size_t close = xml.find("</" + qname, gt);
        if (close == std::string_view::npos || close > to)
            return std::nullopt;
        return ByteSpan{gt + 1, close};
    }
    return std::nullopt;
}

// A flag element (x:MoveWithCells): present means true unless it says False.
bool flag(std::string_view xml, std::size_t from, std::size_t to, const std::string &qname)
{
    const std::optional<ByteSpan> text = childText(xml, from, to, qname);
    if (!text)
        return false;
    std::string_view v = text->in(xml);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\n' || v.front() == '\r' || v.front() == '\t'))
        v.remove_prefix(1);
    // Only the first letter decides: False and f are false, an empty element is true.
    return v.empty() || (v.front() != 'F' && v.front() != 'f');
}

// x:Anchor: "LeftColumn, LeftOffset, TopRow, TopOffset, RightColumn, RightOffset, BottomRow,
// BottomOffset", each number's span kept so that only changed numbers are rewritten.
struct VmlAnchor
{
    // Spans and values share their index: 0 and 4 are columns, 2 and 6 are rows, the odd ones are
    // offsets inside them.
    std::array<ByteSpan, 8> spans;
    std::array<int, 8> values{};
};

std::optional<VmlAnchor> parseAnchor(std::string_view xml, ByteSpan text)
{
    VmlAnchor a;
    std::size_t i = text.begin;
    // Fewer than eight numbers make the anchor unreadable; text after the eighth is not looked at.
    for (int k = 0; k < 8; ++k) {
        while (i < text.end && (xml[i] == ' ' || xml[i] == '\n' || xml[i] == '\r' || xml[i] == '\t' || (k > 0 && xml[i] == ',')))
            ++i;
        const std::size_t begin = i;
        while (i < text.end && xml[i] >= '0' && xml[i] <= '9')
            ++i;
        const std::optional<int> n = parseWholeNumber(xml.substr(begin, i - begin));
        if (!n)
            return std::nullopt;
        a.spans[k] = {begin, i};
        a.values[k] = *n;
    }
    return a;
}

} // namespace

// Edits are collected as spans of the original text and applied once at the end, so offsets found
// along the way stay valid. Refusals throw before that, and no drawing is left half changed.
std::optional<std::string> movedVmlDrawing(std::string_view xml, const CellMove &move, const QString &path, const std::string &part)
{
    PartEdits edits;
    // Numbers that keep their value are not rewritten, which keeps their original spelling.
    const auto setNumber = [&](ByteSpan span, int before, int after) {
        if (after != before)
            edits.replace(span, std::to_string(after));
    };
    for (const std::string &p : excelPrefixes(xml)) {
        const std::string tag = p + ":ClientData", open = "<" + tag;
        for (std::size_t at = xml.find(open); at != std::string_view::npos; at = xml.find(open, at + 1)) {
            if (!nameEndsAt(xml, at + open.size()))
                continue;
            const std::size_t gt = startTagEnd(xml, at);
            if (gt == std::string_view::npos)
                refuseUnreadablePositions(path, part);
            if (xml[gt - 1] == '/')
                continue;
            // The lookups for this shape stay between from and to, so values of the next shape are
            // not taken for its own.
            const std::size_t from = gt + 1, to = xml.find("</" + tag, from);
            if (to == std::string_view::npos)
                refuseUnreadablePositions(path, part);

            // The cells a form control reads or writes, linked by reference.
            for (const char *link : {"FmlaLink", "FmlaRange", "FmlaTxbx", "FmlaPict", "FmlaGroup"}) {
                const std::optional<ByteSpan> text = childText(xml, from, to, p + ":" + link);
                if (!text || text->in(xml).find_first_not_of(" \t\r\n") == std::string_view::npos)
                    continue;
                const MovedLink moved = movedLink(text->in(xml), move);
                if (!moved.readable)
                    refuseUnmovableLink(path, part, text->in(xml));
                if (moved.offSheet)
                    refuseObjectOffSheet(path, part);
                if (moved.text != text->in(xml))
                    edits.replace(*text, moved.text);
            }

            const std::optional<ByteSpan> rowText = childText(xml, from, to, p + ":Row");
            const std::optional<ByteSpan> columnText = childText(xml, from, to, p + ":Column");
            const std::optional<ByteSpan> anchorText = childText(xml, from, to, p + ":Anchor");
            std::optional<VmlAnchor> anchor;
            // A missing anchor is accepted, one that is there but cannot be read is not.
            if (anchorText && !(anchor = parseAnchor(xml, *anchorText)))
                refuseUnreadablePositions(path, part);
            int rowShift = 0, columnShift = 0;
            if (rowText || columnText) { // a comment's box: it belongs to its cell
                const std::optional<int> row = rowText ? parseWholeNumber(rowText->in(xml)) : std::nullopt;
                const std::optional<int> column = columnText ? parseWholeNumber(columnText->in(xml)) : std::nullopt;
                // Both numbers are needed. Past this check rowText and columnText are set, which
                // the edits below depend on.
                if (!row || !column)
                    refuseUnreadablePositions(path, part);
                // Row and Column count from 0, movedCell from 1. A comment on B5 has Row 4 and
                // Column 1; with 2 rows inserted at 5 it goes to B7, so Row becomes 6 and rowShift
                // is 2.
                const auto moved = movedCell(*row + 1, *column + 1, move);
                if (!moved)
                    throwRefusal(path, Message::tr("%1 cannot insert cells: they would push the comment on %2 in %3 off the sheet."),
                                 cellRef(*row + 1, *column + 1), part);
                setNumber(*rowText, *row, moved->first - 1);
                setNumber(*columnText, *column, moved->second - 1);
                rowShift = moved->first - 1 - *row;
                columnShift = moved->second - 1 - *column;
                if (anchor) { // the box goes with its cell as far as the sheet lets it
                    // The shift is cut so that the box's bottom row stays on the sheet. On a sheet
                    // of 100 rows, a box ending at row index 98 that should go down 3 goes down 1,
                    // as 99 is the last index. The outer max keeps a box already past the edge
                    // from moving back up.
                    rowShift = std::max(0, std::min(rowShift, move.lastRow - 1 - anchor->values[6]));
                    columnShift = std::max(0, std::min(columnShift, move.lastColumn - 1 - anchor->values[4]));
                }
            } else if (anchor) { // a form control or other shape, placed as its flags say
                const bool moves = flag(xml, from, to, p + ":MoveWithCells"), sizes = flag(xml, from, to, p + ":SizeWithCells");
                // SizeWithCells counts only together with MoveWithCells.
                const AnchorMode mode = !moves ? AnchorMode::Stay : sizes ? AnchorMode::MoveAndSize : AnchorMode::Move;
                const auto &v = anchor->values;
                // The anchor names columns before rows, CellAnchor takes rows before columns. The
                // last two values tell whether the shape ends exactly where its bottom row or
                // right column begins and so covers nothing of it.
                const CellAnchor cells{v[2], v[0], v[6], v[4], v[7] == 0, v[5] == 0};
                const std::optional<CellAnchor> moved = movedAnchor(cells, mode, move);
                if (!moved)
                    refuseObjectOffSheet(path, part);
                setNumber(anchor->spans[0], v[0], moved->fromColumn);
                setNumber(anchor->spans[2], v[2], moved->fromRow);
                setNumber(anchor->spans[4], v[4], moved->toColumn);
                setNumber(anchor->spans[6], v[6], moved->toRow);
            }
            // The shifts are set only for a comment's box, so the numbers of a control, edited
            // just above, are not edited twice.
            if (anchor && (rowShift || columnShift)) {
                const auto &v = anchor->values;
                setNumber(anchor->spans[0], v[0], v[0] + columnShift);
                setNumber(anchor->spans[4], v[4], v[4] + columnShift);
                setNumber(anchor->spans[2], v[2], v[2] + rowShift);
                setNumber(anchor->spans[6], v[6], v[6] + rowShift);
            }
            at = to;
        }
    }
    return edits.apply(xml);
}

} // namespace wb::ooxml
