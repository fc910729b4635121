// A drawing's anchors follow inserted cells: pictures, charts, shapes, connectors and groups,
// inside mc:AlternateContent too.
#include "part_moves.h"

#include "anchor_move.h"
#include "part_refusals.h"
#include "part_scan.h"

namespace wb::ooxml {

namespace {

bool isDrawingNamespace(std::string_view uri)
{
    return uri == "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"
        || uri == "http://purl.oclc.org/ooxml/drawingml/spreadsheetDrawing";
}

// The spans of one corner's values (their text between the tags).
struct Corner
{
    // Unset until the matching element closes, which is how a missing value is told from a zero.
    std::optional<ByteSpan> column, row, columnOffset, rowOffset;
};

// State of the one anchor being read. The corner pointer refers to this object's own from or to,
// so a copy made while it is set would point into the source.
struct Anchor
{
    int depth = -1; // -1: outside any anchor
    AnchorMode mode = AnchorMode::MoveAndSize;
    bool twoCells = true;
    Corner from, to;
    Corner *corner = nullptr; // the corner being read
};

// A missing offset counts as 0, an unreadable one does not. This decides whether the last row is
// covered: with toRow 3 at the edge the last covered row is 3 (1-based), so rows inserted at row 4
// leave the corner alone; with a positive offset it is row 4 and the corner moves.
bool atEdge(std::string_view xml, const std::optional<ByteSpan> &offset)
{
    return !offset || parseWholeNumber(offset->in(xml)) == 0;
}

} // namespace

// Collects the spans of an anchor's numbers as its child elements close, then computes the move
// when the anchor itself closes, since both corners are needed together.
std::optional<std::string> movedDrawing(std::string_view xml, const CellMove &move, const QString &path, const std::string &part)
{
    PartEdits edits;
    Anchor anchor;
    bool readable = true;
    bool offSheet = false;
    const auto finish = [&] {
        // Returns before any number is read, so an anchor that stays put cannot make the drawing
        // unreadable.
        if (anchor.mode == AnchorMode::Stay)
            return;
        const auto number = [&](const std::optional<ByteSpan> &span) {
            const std::optional<int> n = span ? parseWholeNumber(span->in(xml)) : std::nullopt;
            readable = readable && n;
            return n.value_or(0);
        };
        CellAnchor cells;
        cells.fromRow = number(anchor.from.row);
        cells.fromColumn = number(anchor.from.column);
        if (anchor.twoCells) {
            cells.toRow = number(anchor.to.row);
            cells.toColumn = number(anchor.to.column);
            cells.toRowAtEdge = atEdge(xml, anchor.to.rowOffset);
            cells.toColumnAtEdge = atEdge(xml, anchor.to.columnOffset);
        } else {
            // A one-cell anchor has no second corner, so its own cell stands in for it. In Move
            // mode both corners shift alike, and the off-sheet test then looks at that cell alone.
            cells.toRow = cells.fromRow;
            cells.toColumn = cells.fromColumn;
        }
        // The flag is shared by all anchors: after one bad number no later anchor is moved, and
        // the drawing is refused after the walk.
        if (!readable)
            return;
        const std::optional<CellAnchor> moved = movedAnchor(cells, anchor.mode, move);
        if (!moved) {
            offSheet = true;
            return;
        }
        const auto set = [&](const std::optional<ByteSpan> &span, int before, int after) {
            // The span can be dereferenced because a missing one has already cleared readable
            // above.
            if (after != before)
                edits.replace(*span, std::to_string(after));
        };
        set(anchor.from.row, cells.fromRow, moved->fromRow);
        set(anchor.from.column, cells.fromColumn, moved->fromColumn);
        if (anchor.twoCells) {
            set(anchor.to.row, cells.toRow, moved->toRow);
            set(anchor.to.column, cells.toColumn, moved->toColumn);
        }
    };
    const bool walked = walkElements(
        xml,
        [&](const ScannedElement &e) {
            // Wrappers from other namespaces are passed over. Depths are counted from the anchor,
            // not from the root, so an anchor inside such a wrapper is read the same way.
            if (!isDrawingNamespace(e.uri))
                return;
            if (anchor.depth < 0 && (e.local == "twoCellAnchor" || e.local == "oneCellAnchor")) {
                // Starts from a clean state, so no span or mode of the previous anchor carries
                // over.
                anchor = Anchor();
                anchor.depth = e.depth;
                anchor.twoCells = e.local == "twoCellAnchor";
                if (!anchor.twoCells) {
                    anchor.mode = AnchorMode::Move;
                } else if (const auto editAs = attributeSpan(xml, e, "editAs")) {
                    const std::string_view value = editAs->in(xml);
                    // A missing or unknown editAs leaves the default, moving and sizing with the
                    // cells.
                    anchor.mode = value == "oneCell" ? AnchorMode::Move
                        : value == "absolute"        ? AnchorMode::Stay
                                                     : AnchorMode::MoveAndSize;
                }
            } else if (anchor.depth >= 0 && e.depth == anchor.depth + 1) {
                // Any other child, such as a picture, clears the corner, so its own children are
                // not taken for positions.
                anchor.corner = e.local == "from" ? &anchor.from : e.local == "to" ? &anchor.to : nullptr;
            }
        },
        [&](const ScannedElement &e, std::size_t closeBegin) {
            if (anchor.depth < 0 || !isDrawingNamespace(e.uri))
                return;
            // Only direct children of from or to count, exactly two levels below the anchor.
            if (e.depth == anchor.depth + 2 && anchor.corner) {
                const ByteSpan text{e.end, closeBegin};
                if (e.local == "col")
                    anchor.corner->column = text;
                else if (e.local == "row")
                    anchor.corner->row = text;
                else if (e.local == "colOff")
                    anchor.corner->columnOffset = text;
                else if (e.local == "rowOff")
                    anchor.corner->rowOffset = text;
            } else if (e.depth == anchor.depth + 1) {
                anchor.corner = nullptr;
            } else if (e.depth == anchor.depth) {
                finish();
                // Marks that no anchor is open, which lets the next one be recognised.
                anchor.depth = -1;
            }
        });
    if (!walked || !readable)
        refuseUnreadablePositions(path, part);
    if (offSheet)
        refuseObjectOffSheet(path, part);
    return edits.apply(xml);
}

} // namespace wb::ooxml
