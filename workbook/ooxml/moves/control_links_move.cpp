// Form controls' properties (xl/ctrlProps) follow the cells they are linked to.
#include "part_moves.h"

#include "link_move.h"
#include "part_refusals.h"
#include "part_scan.h"

namespace wb::ooxml {

// Moves the three link attributes of formControlPr elements. Problems are only noted during the
// walk and reported after it, in a fixed order: malformed XML, then a link that cannot be read,
// then a link pushed off the sheet.
std::optional<std::string> movedControlProperties(std::string_view xml, const CellMove &move, const QString &path,
                                                  const std::string &part)
{
    PartEdits edits;
    // Views into xml, so it stays valid after the walk. It keeps the first unreadable link, which
    // the refusal quotes.
    std::string_view unmovable;
    bool offSheet = false;
    const bool walked = walkElements(
        xml,
        [&](const ScannedElement &e) {
            if (e.local != "formControlPr")
                return;
            for (const char *name : {"fmlaLink", "fmlaRange", "fmlaTxbx"}) {
                const std::optional<ByteSpan> value = attributeSpan(xml, e, name);
                // An absent or empty attribute links to no cell and is left as it is.
                if (!value || value->begin == value->end)
                    continue;
                const MovedLink moved = movedLink(value->in(xml), move);
                if (!moved.readable && unmovable.empty())
                    unmovable = value->in(xml);
                offSheet = offSheet || moved.offSheet;
                // The text is replaced only when the link was understood, stays on the sheet and
                // really changed.
                if (moved.readable && !moved.offSheet && moved.text != value->in(xml))
                    edits.replace(*value, moved.text);
            }
        },
        [](const ScannedElement &, std::size_t) {});
    if (!walked)
        refuseUnreadablePositions(path, part);
    if (!unmovable.empty())
        refuseUnmovableLink(path, part, unmovable);
    if (offSheet)
        refuseObjectOffSheet(path, part);
    return edits.apply(xml);
}

} // namespace wb::ooxml
