// Carrying inserted cells through a worksheet: the records that hold ranges, and the shapes' anchors.
#include "sheet_mover.h"

#include "drawing_moves.h"

#include <algorithm>

namespace wb::biff::sheet_mover {

// Reads a 16-bit count and that many 8-byte ranges at pos, and leaves pos just past them so that
// callers can find the bytes that follow. Two ranges thus need 2 + 16 bytes. A list cut short
// gives nullopt, which callers tell apart from a list with a count of 0.
std::optional<std::vector<CellRange>> Mover::sqref(const char *d, std::size_t size, std::size_t &pos) const
{
    if (pos + 2 > size)
        return std::nullopt;
    const std::size_t count = le16(d + pos);
    pos += 2;
    if (pos + 8 * count > size)
        return std::nullopt;
    std::vector<CellRange> ranges;
    for (std::size_t i = 0; i < count; ++i, pos += 8) {
        const char *p = d + pos;
        ranges.push_back(rangeOf(le16(p), le16(p + 2), le16(p + 4), le16(p + 6)));
    }
    return ranges;
}

// The inverse of sqref: ranges are 1-based in memory and 0-based in the record, hence the
// subtractions. An empty list still writes its count of 0.
void Mover::putSqref(std::string &out, const std::vector<CellRange> &ranges)
{
    zip::put16(out, uint16_t(ranges.size()));
    for (const CellRange &r : ranges) {
        zip::put16(out, uint16_t(r.top - 1));
        zip::put16(out, uint16_t(r.bottom - 1));
        zip::put16(out, uint16_t(r.left - 1));
        zip::put16(out, uint16_t(r.right - 1));
    }
}

// Ranges moved; those pushed off the sheet are dropped.
static std::vector<CellRange> movedAll(const std::vector<CellRange> &in, const CellMove &move)
{
    // The survivors keep their order, but the first of them need not be the first of the input,
    // which matters where formulas count from it.
    std::vector<CellRange> out;
    for (const CellRange &r : in)
        if (const auto to = movedRange(r, move))
            out.push_back(*to);
    return out;
}

// True means the record has been dealt with, written or dropped on purpose; false makes run copy
// it unchanged. The first switch holds the records with formulas, which can refer to the moved
// sheet from another one; the second is reached on the moved sheet only.
bool Mover::moveRanges(const Record &r)
{
    const char *d = r.data;
    const std::size_t size = r.size;
    const auto cut = [&] { damaged(); };
    switch (r.type) {
    case rt2::CondFmt: {
        // Its ranges and their bounds; the formulas of its CF records count from the bounds' top-left.
        std::size_t pos = 12;
        if (size < 12)
            cut();
        const auto ranges = sqref(d, size, pos);
        if (!ranges)
            cut();
        const int top = le16(d + 4), left = le16(d + 8);
        // Both fields are set before the early return, since the CF records that follow read them
        // on the other sheets too.
        m_dropCf = false;
        m_cfPlace = at(top, left, top, left);
        if (!m_c.movedSheet)
            return false;
        const std::vector<CellRange> kept = movedAll(*ranges, m_move);
        if (kept.empty()) {
            m_dropCf = true;
            m_changed = true;
            return true;
        }
        // The bounds are computed anew as the smallest box around the surviving ranges: A1:A3 and
        // C5:C6 give A1:C6.
        CellRange bound = kept.front();
        for (const CellRange &k : kept) {
            bound.top = std::min(bound.top, k.top);
            bound.left = std::min(bound.left, k.left);
            bound.bottom = std::max(bound.bottom, k.bottom);
            bound.right = std::max(bound.right, k.right);
        }
        m_cfPlace = at(top, left, bound.top - 1, bound.left - 1);
        std::string data(d, 4);
        putSqref(data, {bound});
        data.erase(4, 2); // refBound is one Ref8 without a count
        putSqref(data, kept);
        data.append(d + pos, size - pos);
        putRecord(r.type, data);
        m_changed = true;
        return true;
    }
    case rt2::CF: {
        if (m_dropCf)
            return true;
        if (size < 6 || 6u + le16(d + 2) + le16(d + 4) > size)
            cut();
        std::string data = body(r);
        const std::size_t cce1 = le16(d + 2), cce2 = le16(d + 4);
        // The formulas end the record, so their start is found from its end: with 40 bytes, cce1
        // of 5 and cce2 of 3, the first begins at byte 32. The check above keeps the start from
        // falling before byte 6.
        char *rgce1 = data.data() + size - cce1 - cce2;
        moveTokens(rgce1, cce1, m_cfPlace);
        moveTokens(rgce1 + cce1, cce2, m_cfPlace);
        putRecord(r.type, data);
        return true;
    }
    case rt2::DV: {
        // Flags, four texts, two formulas (cce, reserved, rgce), then its ranges; relative
        // references count from the top-left of its first range.
        std::size_t pos = 4;
        for (int i = 0; i < 4; ++i) {
            if (pos + 3 > size)
                cut();
            // A text is a 16-bit character count, a flags byte, then one or two bytes per
            // character: 5 characters with the low flag bit set take 3 + 10 bytes.
            pos += 3 + std::size_t(le16(d + pos)) * ((d[pos + 2] & 1) ? 2 : 1);
        }
        std::size_t f[2];
        for (std::size_t &formula : f) {
            if (pos + 4 > size || pos + 4 + le16(d + pos) > size)
                cut();
            formula = pos;
            pos += 4 + le16(d + pos);
        }
        const std::size_t rangesAt = pos;
        const auto ranges = sqref(d, size, pos);
        // An empty list counts as damage, as the formulas would have no first range to count from.
        if (!ranges || ranges->empty())
            cut();
        std::vector<CellRange> kept = m_c.movedSheet ? movedAll(*ranges, m_move) : *ranges;
        if (kept.empty()) {
            // The total is taken off the count in the DVal record at the end of run.
            ++m_dvDropped;
            m_changed = true;
            return true;
        }
        std::string data(d, rangesAt);
        const CellRange &first = ranges->front(), &newFirst = kept.front();
        // The offsets in f were measured in d and hold in data too, which copies d up to the
        // ranges; the tokens lie 4 bytes past each offset.
        for (std::size_t formula : f)
            moveTokens(data.data() + formula + 4, le16(d + formula), at(first.top - 1, first.left - 1, newFirst.top - 1, newFirst.left - 1));
        putSqref(data, kept);
        data.append(d + pos, size - pos);
        m_changed = m_changed || kept.size() != ranges->size() || m_c.movedSheet;
        putRecord(r.type, data);
        return true;
    }
    default:
        break;
    }
    if (!m_c.movedSheet)
        return false;
    // w points into data and is good only while data keeps its buffer; the cases that rebuild data
    // do not use it.
    std::string data = body(r);
    char *w = data.data();
    switch (r.type) {
    case rt2::MergeCells: {
        std::size_t pos = 0;
        const auto ranges = sqref(d, size, pos);
        if (!ranges)
            cut();
        std::vector<CellRange> kept;
        for (const CellRange &m : *ranges) {
            if (!m_move.entire() && splitsRange(m, m_move))
                m_c.refuse(Message::tr("the merged range %1 would be split").arg(rangeText(m)));
            if (const auto to = movedRange(m, m_move))
                kept.push_back(*to);
        }
        data.clear();
        putSqref(data, kept);
        break;
    }
    case rt2::HLink: case rt2::HLinkTooltip: {
        const std::size_t ref = r.type == rt2::HLink ? 0 : 2;
        if (size < ref + 8)
            cut();
        const auto to = movedRange(rangeOf(le16(d + ref), le16(d + ref + 2), le16(d + ref + 4), le16(d + ref + 6)), m_move);
        if (!to)
            return true; // its cells fell off the sheet
        set16(w + ref, uint16_t(to->top - 1));
        set16(w + ref + 2, uint16_t(to->bottom - 1));
        set16(w + ref + 4, uint16_t(to->left - 1));
        set16(w + ref + 6, uint16_t(to->right - 1));
        break;
    }
    case rt2::Selection: {
        // Pane, active cell, its range's number, then ranges of 2-byte rows and 1-byte columns.
        if (size < 9)
            cut();
        // An active cell pushed off the sheet keeps its old position, and so does such a range
        // below, so the count and the active range's number still fit the list.
        if (const Cell to = place(le16(d + 1), le16(d + 3))) {
            set16(w + 1, uint16_t(to->first));
            set16(w + 3, uint16_t(to->second));
        }
        // The count is limited to the whole 6-byte ranges present: a 21-byte record has room for
        // (21 - 9) / 6 = 2.
        const std::size_t count = std::min<std::size_t>(le16(d + 7), (size - 9) / 6);
        for (std::size_t i = 0; i < count; ++i) {
            char *p = w + 9 + 6 * i;
            // The columns go through uint8_t because a plain char may be signed, and column 200
            // would come out negative.
            if (const auto to = movedRange(rangeOf(le16(p), le16(p + 2), uint8_t(p[4]), uint8_t(p[5])), m_move)) {
                set16(p, uint16_t(to->top - 1));
                set16(p + 2, uint16_t(to->bottom - 1));
                p[4] = char(to->left - 1);
                p[5] = char(to->right - 1);
            }
        }
        break;
    }
    case rt2::HPageBreaks: case rt2::VPageBreaks: {
        // Breaks before a row (column) move with entire rows (columns) only.
        if (!m_move.entire() || m_move.down != (r.type == rt2::HPageBreaks))
            return false;
        if (size < 2)
            cut();
        const std::size_t count = std::min<std::size_t>(le16(d), (size - 2) / 6);
        data.assign(d, 2);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count; ++i) {
            std::string brk(d + 2 + 6 * i, 6);
            int before = le16(brk.data()) + 1;
            // With 3 rows inserted at row 5, a stored 9 means row 10, becomes 13 and is stored as
            // 12; a break before row 4 stays.
            if (before >= m_move.at)
                before += m_move.count;
            if (before > m_move.maxAlong())
                continue;
            set16(brk.data(), uint16_t(before - 1));
            data += brk;
            ++kept;
        }
        // The count can be written only now, when the breaks past the edge have been left out;
        // until here data began with the old one.
        set16(data.data(), uint16_t(kept));
        break;
    }
    case rt2::PhoneticInfo: {
        std::size_t pos = 4;
        const auto ranges = sqref(d, size, pos);
        if (!ranges)
            cut();
        data.assign(d, 4);
        putSqref(data, movedAll(*ranges, m_move));
        break;
    }
    case rt::ColInfo: {
        // Column formats move with entire columns; the one left of the new columns covers them.
        if (m_move.down || !m_move.entire())
            return false;
        if (size < 4)
            cut();
        const int first = le16(d) + 1, last = std::min(le16(d + 2) + 1, m_move.lastColumn);
        CellRange box = rangeOf(0, m_move.lastRow - 1, first - 1, last - 1);
        // A span that ends right before the insertion is widened over it: columns 2 to 4 with two
        // new columns at 5 become 2 to 6, cut at the last column.
        if (last == m_move.at - 1) {
            box.right = std::min(last + m_move.count, m_move.lastColumn);
        } else if (const auto to = movedRange(box, m_move)) {
            box = *to;
        } else {
            return true;
        }
        set16(w, uint16_t(box.left - 1));
        set16(w + 2, uint16_t(box.right - 1));
        break;
    }
    default:
        return false;
    }
    putRecord(r.type, data);
    m_changed = true;
    return true;
}

// The bodies are gathered first and their anchors moved in one call, then kept by record offset.
// This has to happen before the main loop of run, which swaps each body in when it reaches that
// offset.
void Mover::moveDrawings()
{
    std::vector<uint32_t> offsets;
    std::vector<std::string> bodies;
    std::vector<bool> followsCells; // per object: an autofilter's button stays on its header
    RecordReader reader(m_s, m_bof, m_c.path);
    Record r;
    for (int depth = 0; reader.next(r);) {
        depth += r.type == rt::BOF ? 1 : r.type == rt::Eof ? -1 : 0;
        if (depth == 0)
            break;
        if (depth == 1 && r.type == rt2::MsoDrawing) {
            offsets.push_back(r.offset);
            bodies.push_back(body(r));
        } else if (depth == 1 && r.type == rt2::Obj) {
            followsCells.push_back(m_autofilter && objectKind(r.data, r.size) == kDropDownObject);
        }
    }
    if (bodies.empty())
        return;
    if (std::find(followsCells.begin(), followsCells.end(), true) == followsCells.end())
        followsCells.clear();
    moveDrawingAnchors(bodies, m_move, followsCells, m_c.refuse);
    for (std::size_t i = 0; i < offsets.size(); ++i)
        m_drawings[offsets[i]] = std::move(bodies[i]);
}

} // namespace wb::biff::sheet_mover
