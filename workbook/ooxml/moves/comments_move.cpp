// Comments (notes) and threaded comments follow their cells.
#include "part_moves.h"

#include "../cell_ref.h"
#include "part_refusals.h"
#include "part_scan.h"
#include "../xml_scan.h"

namespace wb::ooxml {

namespace {

// Notes and threaded comments use different namespaces but both keep their cell in a ref
// attribute, so one walk serves either kind of part.
bool isCommentElement(const ScannedElement &e)
{
    return (e.local == "comment" && ns::isSpreadsheetMl(e.uri))
        || (e.local == "threadedComment" && e.uri == "http://schemas.microsoft.com/office/spreadsheetml/2018/threadedcomments");
}

} // namespace

// Gathers replacements of ref values during the walk and applies them at the end, so the spans
// keep pointing into the unchanged text.
std::optional<std::string> movedComments(std::string_view xml, const CellMove &move, const QString &path, const std::string &part)
{
    PartEdits edits;
    bool readable = true;
    std::string lost; // the first comment pushed off the sheet
    const bool walked = walkElements(
        xml,
        [&](const ScannedElement &e) {
            if (!isCommentElement(e))
                return;
            const std::optional<ByteSpan> ref = attributeSpan(xml, e, "ref");
            int row = 0, column = 0;
            // A comment without a ref, or with one that does not parse, makes the whole part
            // unreadable rather than being skipped.
            if (!ref || !parseCellRef(ref->in(xml), row, column)) {
                readable = false;
                return;
            }
            const auto moved = movedCell(row, column, move);
            if (!moved) {
                // Only the first lost comment is named in the message, but the walk goes on, so an
                // unreadable ref further down is still found and is reported first.
                if (lost.empty())
                    lost = cellRef(row, column);
            } else if (*moved != std::make_pair(row, column)) {
                // Comments whose cell stays put get no edit.
                edits.replace(*ref, cellRef(moved->first, moved->second));
            }
        },
        [](const ScannedElement &, std::size_t) {});
    if (!walked || !readable)
        refuseUnreadablePositions(path, part);
    if (!lost.empty())
        throwRefusal(path, Message::tr("%1 cannot insert cells: they would push the comment on %2 in %3 off the sheet."), lost, part);
    return edits.apply(xml);
}

} // namespace wb::ooxml
