// Pivot tables on a sheet and the pivot caches reading it follow inserted cells.
#include "part_moves.h"

#include "../cell_ref.h"
#include "part_refusals.h"
#include "part_scan.h"
#include "../xml_scan.h"
#include "../../text/xml_text.h"

#include <algorithm>

namespace wb::ooxml {

namespace {

CellRange toRange(const RefBox &box)
{
    return CellRange{box.top, box.left, box.bottom, box.right};
}

std::string toRef(const CellRange &range)
{
    RefBox box;
    box.add(range.top, range.left);
    box.add(range.bottom, range.right);
    return box.toRef();
}

// The first element of the part's own vocabulary with this local name.
std::optional<ScannedElement> findElement(std::string_view xml, std::string_view local, bool &walked)
{
    std::optional<ScannedElement> found;
    walked = walkElements(
        xml,
        [&](const ScannedElement &e) {
            if (!found && e.local == local && ns::isSpreadsheetMl(e.uri))
                found = e;
        },
        [](const ScannedElement &, std::size_t) {});
    return found;
}

int attributeNumber(std::string_view xml, const ScannedElement &e, std::string_view name)
{
    const auto span = attributeSpan(xml, e, name);
    return span ? parseWholeNumber(span->in(xml)).value_or(0) : 0;
}

// A relationship id (r:id) names another workbook as the source.
bool hasRelationshipId(std::string_view xml, const ScannedElement &e)
{
    std::vector<Attribute> attrs;
    parseAttributes(xml.substr(e.begin, e.end - e.begin), attrs);
    return std::any_of(attrs.begin(), attrs.end(), [](const Attribute &a) {
        return localName(a.name) == "id" && !prefixOf(a.name).empty() && prefixOf(a.name) != "xmlns:";
    });
}

} // namespace

std::optional<std::string> movedPivotTable(std::string_view xml, const CellMove &move, const QString &path, const std::string &part)
{
    bool walked = false;
    const std::optional<ScannedElement> location = findElement(xml, "location", walked);
    const std::optional<ByteSpan> ref = location ? attributeSpan(xml, *location, "ref") : std::nullopt;
    RefBox box;
    if (!walked || !ref || !parseRangeRef(ref->in(xml), box))
        refuseUnreadablePositions(path, part);
    const CellRange body = toRange(box);
    // Report filters sit above the body: one row each, then a blank row; each takes two columns.
    CellRange whole = body;
    if (const int pageRows = attributeNumber(xml, *location, "rowPageCount"); pageRows > 0) {
        whole.top = std::max(1, body.top - pageRows - 1);
        whole.right = std::max(whole.right, std::min(move.lastColumn, body.left + 2 * attributeNumber(xml, *location, "colPageCount") - 1));
    }
    // As Excel refuses to change part of a pivot table.
    if (splitsRange(whole, move))
        throwRefusal(path, Message::tr("%1 cannot insert cells: they would split the pivot table of %2."), part);
    const std::optional<CellRange> moved = movedRange(whole, move);
    if (!moved || moved->rowCount() != whole.rowCount() || moved->columnCount() != whole.columnCount())
        throwRefusal(path, Message::tr("%1 cannot insert cells: they would push the pivot table of %2 off the sheet."), part);
    const int rows = moved->top - whole.top, columns = moved->left - whole.left;
    if (rows == 0 && columns == 0)
        return std::nullopt;
    PartEdits edits;
    edits.replace(*ref, toRef(CellRange{body.top + rows, body.left + columns, body.bottom + rows, body.right + columns}));
    return edits.apply(xml);
}

std::optional<std::string> movedPivotCacheSource(std::string_view xml, const std::string &sheet, const CellMove &move,
                                                 const QString &path, const std::string &part)
{
    bool walked = false;
    const std::optional<ScannedElement> source = findElement(xml, "worksheetSource", walked);
    if (!walked)
        refuseUnreadablePositions(path, part);
    if (!source)
        return std::nullopt; // no range of a sheet: external data, consolidation, …
    const std::optional<ByteSpan> name = attributeSpan(xml, *source, "sheet");
    const std::optional<ByteSpan> ref = attributeSpan(xml, *source, "ref");
    // A source given by a table or defined name moves with it; one in another workbook stays.
    if (!name || !ref || attributeSpan(xml, *source, "name") || hasRelationshipId(xml, *source))
        return std::nullopt;
    // Sheet names compare as Excel compares them: in any letter case.
    if (QString::fromStdString(text::decodeXml(name->in(xml))).compare(QString::fromStdString(sheet), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    RefBox box;
    if (!parseRangeRef(ref->in(xml), box))
        refuseUnreadablePositions(path, part);
    const CellRange range = toRange(box);
    const std::optional<CellRange> moved = movedRange(range, move);
    if (!moved)
        throwRefusal(path, Message::tr("%1 cannot insert cells: they would push the source range of %2 off the sheet."), part);
    if (moved->top == range.top && moved->left == range.left && moved->bottom == range.bottom && moved->right == range.right)
        return std::nullopt;
    PartEdits edits;
    edits.replace(*ref, toRef(*moved));
    return edits.apply(xml);
}

} // namespace wb::ooxml
