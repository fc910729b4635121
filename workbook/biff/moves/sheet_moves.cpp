// Carrying inserted cells through one worksheet substream, record by record.
#include "sheet_mover.h"

#include "../formula_records.h"

namespace wb::biff {

namespace sheet_mover {

// One pass over the substream builds m_out; the values known only at the end are patched into
// records already written. The drawings, shared formulas and new cells are prepared first, because
// the loop looks them up as it goes.
std::optional<std::string> Mover::run()
{
    if (m_c.movedSheet) {
        scanBlockers();
        checkArrays();
        moveDrawings();
    }
    planShared();
    addNewCells();
    m_out.reserve(m_ix.end - m_bof + m_added.size() + 4096);
    m_out.assign(kMovedSheetAt, '\0');

    RecordReader reader(m_s, m_bof, m_c.path);
    Record r;
    int depth = 0;
    bool afterFormula = false, droppedFormula = false, addedPut = m_added.empty();
    std::size_t dimensionsAt = std::string::npos;
    const uint32_t tableEnd = m_ix.tableEnd;
    while (reader.next(r)) {
        // The new cells go in where the cell table ends, or before the first Eof if no record
        // starts at tableEnd.
        if (!addedPut && (r.offset == tableEnd || r.type == rt::Eof)) {
            m_out += m_added;
            addedPut = true;
        }
        if (r.type == rt::BOF || r.type == rt::Eof) {
            depth += r.type == rt::BOF ? 1 : -1;
            copy(r);
            if (depth == 0)
                break;
            continue;
        }
        if (depth > 1) {
            // An embedded chart: its series read cells through 3-D references.
            if (r.type == rt2::Brai && r.size >= 8 && 8u + le16(r.data + 6) <= r.size) {
                // A series belongs to no cell, so its tokens get an empty FormulaPlace. A Brai too
                // short for its own token length is copied as it is.
                std::string data = body(r);
                moveTokens(data.data() + 8, le16(r.data + 6), FormulaPlace{});
                putRecord(r.type, data);
            } else {
                copy(r);
            }
            continue;
        }
        // A follower keeps afterFormula set, so several in a row still belong to the same Formula;
        // any other record ends the chain.
        const bool follower = afterFormula && isFormulaFollower(r.type);
        afterFormula = r.type == rt::Formula || follower;
        if (follower && droppedFormula) {
            if (r.type == rt::ShrFmla || r.type == rt::Array || r.type == rt::Table)
                damaged(); // a formula shared from a cell that another record overwrites
            continue;
        }
        if (follower) {
            if (r.type == rt::ShrFmla) {
                const auto g = m_shared.find(r.offset);
                if (g != m_shared.end() && g->second.plain)
                    continue; // its cells hold the formula themselves now
            } else if (r.type == rt::Array) {
                emitArray(r);
                continue;
            }
            copy(r);
            continue;
        }
        if (r.type == rt::MulRk || r.type == rt::MulBlank) {
            emitMulti(r);
            continue;
        }
        if (isCellRecord(r.type)) {
            // The flag is set only for a dropped Formula, whose followers must go with it; a cell
            // of another type clears it.
            droppedFormula = !emitCell(r) && r.type == rt::Formula;
            continue;
        }
        if (r.type == rt::DBCell)
            continue; // the sheet writer computes them again
        if (r.type == rt::Row) {
            if (r.size < 16)
                damaged();
            // A row gets a new number only when entire rows are inserted; in the other cases its
            // cells may move but the row record stays.
            const Cell to = m_c.movedSheet && m_move.down && m_move.entire() ? place(le16(r.data), 0)
                                                                             : Cell(std::make_pair(int(le16(r.data)), 0));
            if (!to)
                continue;
            std::string data = body(r);
            set16(data.data(), uint16_t(to->first));
            putRecord(r.type, data);
            continue;
        }
        if (r.type == 0x0051 || r.type == 0x0052)
            m_c.refuse(blockerOf(r.type)); // a pivot table's or consolidation's source, by its place
        // Only the position in m_out is kept here, as the extent is not known until the cells have
        // been written.
        if (r.type == rt::Dimensions && m_c.movedSheet)
            dimensionsAt = m_out.size();
        if (r.type == rt2::DVal)
            m_dvalAt = m_out.size();
        if (const auto drawing = m_drawings.find(r.offset); drawing != m_drawings.end()) {
            putRecord(r.type, drawing->second);
            continue;
        }
        if (r.type == rt2::Note && m_c.movedSheet) {
            // A comment stays with its cell.
            if (r.size < 4)
                damaged();
            const Cell to = place(le16(r.data), le16(r.data + 2));
            if (!to)
                m_c.refuse(Message::tr("cells that are not empty would be pushed off the sheet"));
            std::string data = body(r);
            set16(data.data(), uint16_t(to->first));
            set16(data.data() + 2, uint16_t(to->second));
            putRecord(r.type, data);
            continue;
        }
        if (!moveRanges(r))
            copy(r);
    }
    // The body starts 4 bytes past m_dvalAt and its count sits at byte 14, hence the minimum size
    // of 18. 5 validations with 2 dropped leave 3, and the min keeps the unsigned count from
    // wrapping below 0.
    if (m_dvDropped && m_dvalAt != std::string::npos && le16(m_out.data() + m_dvalAt + 2) >= 18) {
        char *count = m_out.data() + m_dvalAt + 4 + 14;
        zip::set32(count, le32(count) - std::min(le32(count), m_dvDropped));
    }
    // The ends are stored one past the last: rows 0 to 9 are written as 0 and 10. While m_bottom
    // is still -1 there is no extent to write, and the old one stays.
    if (dimensionsAt != std::string::npos && m_bottom >= 0 && le16(m_out.data() + dimensionsAt + 2) >= 12) {
        char *d = m_out.data() + dimensionsAt + 4;
        zip::set32(d, uint32_t(m_top));
        zip::set32(d + 4, uint32_t(m_bottom + 1));
        set16(d + 8, uint16_t(m_left));
        set16(d + 10, uint16_t(m_right + 1));
    }
    // The moved sheet is handed back even with m_changed unset, since some paths, such as a
    // dropped hyperlink, do not set it.
    if (!m_c.movedSheet && !m_changed)
        return std::nullopt;
    return std::move(m_out);
}

} // namespace sheet_mover

using sheet_mover::Mover;
namespace rt2 = sheet_mover::rt2;


std::optional<std::string> movedSheet(std::string_view stream, uint32_t bof, const SheetIndex &index,
                                      const SheetMoveContext &context)
{
    return Mover(stream, bof, index, context).run();
}

// The tokens are patched within their own bytes, so the record offsets stay valid while the reader
// goes on. As refuse throws, a refusal leaves the series before it already moved in stream.
bool moveChartReferences(std::string &stream, std::size_t bof, std::size_t end, const SheetMoveContext &context)
{
    bool changed = false;
    RecordReader reader(stream, bof, context.path);
    Record r;
    while (reader.position() < end && reader.next(r)) {
        if (r.type != rt2::Brai || r.size < 8 || 8u + le16(r.data + 6) > r.size)
            continue;
        // The tokens start after the 4-byte record header and the 8 bytes that end with their
        // length.
        const FormulaMover::Result moved =
            context.formulas.move(stream.data() + r.offset + 4 + 8, le16(r.data + 6), FormulaPlace{});
        if (!moved.blocker.isEmpty())
            context.refuse(moved.blocker);
        changed = changed || moved.changed;
    }
    return changed;
}

} // namespace wb::biff
