#include "sheet_writer.h"

#include "formula_records.h"
#include "../file_error.h"

#include <algorithm>
#include <bitset>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace wb::biff {

namespace {

// A cell record of the original cell table with the records that follow it (a formula's
// ShrFmla/Array/Table/String, CONTINUE records).
struct Unit
{
    uint16_t row;
    uint8_t first, last;
    uint16_t type;
    uint32_t begin, cellEnd, end;
};

struct Span
{
    uint32_t begin, end;
};

uint32_t keyOf(int row, int col) { return uint32_t(row) << 8 | uint32_t(col); }

class Writer
{
public:
    Writer(std::string_view stream, const SheetIndex &ix, uint32_t bof, const SheetEdits &edits, SheetLayout layout,
           std::string &out, const QString &path)
        : m_s(stream), m_ix(ix), m_bof(bof), m_edits(edits), m_layout(layout), m_path(path), m_out(out) {}

    void run();

private:
    void scanTable(uint32_t begin, uint32_t end);
    void planMoves();
    void emitRow(uint16_t row);
    // The edited cells of the row being emitted, and those already written out: a write
    // replaces every record of its cell, so a second record of that cell is dropped.
    struct RowEdits
    {
        std::vector<std::pair<uint32_t, NewCell>>::const_iterator begin, end;
        std::bitset<256> edited, done;
        bool any(int first, int last) const;
        const NewCell &at(int col) const;
    };
    void emitUnit(const Unit &u, RowEdits &edits);
    void emitFormula(const Unit &u);
    void copy(uint32_t begin, uint32_t end) { m_out.append(m_s.substr(begin, end - begin)); }

    std::string_view m_s;
    const SheetIndex &m_ix;
    uint32_t m_bof;
    const SheetEdits &m_edits;
    const SheetLayout m_layout;
    const QString &m_path;

    std::string &m_out; // the whole new stream: its size is the next record's stream offset
    std::vector<Unit> m_units;
    std::map<uint16_t, uint32_t> m_rowRecords; // row -> Row record offset
    std::vector<Span> m_strays;
    std::vector<std::pair<uint32_t, NewCell>> m_cells; // edits, sorted
    // Shared formulas whose anchor was overwritten: each cell left points to a new anchor,
    // and each new anchor carries a ShrFmla record.
    std::unordered_map<uint32_t, uint32_t> m_newAnchor; // member -> its anchor
    std::unordered_map<uint32_t, std::string> m_carried; // anchor -> its ShrFmla record
    std::size_t m_unit = 0; // the next unit and edit to emit

    std::vector<std::pair<uint32_t, NewCell>>::const_iterator m_edit;
};

void Writer::scanTable(uint32_t begin, uint32_t end)
{
    m_units.reserve(m_ix.cells.size()); // a unit per cell record, fewer with MulRk/MulBlank
    RecordReader reader(m_s, begin, m_path);
    Record r;
    int depth = 0;
    while (reader.position() < end && reader.next(r)) {
        if (depth > 0 || r.type == rt::BOF) {
            depth += r.type == rt::BOF ? 1 : r.type == rt::Eof ? -1 : 0;
            m_strays.push_back({r.offset, r.end()});
            continue;
        }
        if (r.type == rt::Row) {
            m_rowRecords.emplace(le16(r.data), r.offset);
        } else if (r.type == rt::DBCell) {
            // recomputed
        } else if (isCellRecord(r.type)) {
            const uint16_t col = le16(r.data + 2);
            uint16_t last = col;
            if (r.type == rt::MulRk)
                last = uint16_t(col + (r.size - 6) / 6 - 1);
            else if (r.type == rt::MulBlank)
                last = uint16_t(col + (r.size - 6) / 2 - 1);
            m_units.push_back({le16(r.data), uint8_t(col), uint8_t(last), r.type, r.offset, r.end(), r.end()});
        } else if (isFormulaFollower(r.type) && !m_units.empty() && m_units.back().end == r.offset) {
            m_units.back().end = r.end();
        } else {
            m_strays.push_back({r.offset, r.end()});
        }
    }
    std::stable_sort(m_units.begin(), m_units.end(), [](const Unit &a, const Unit &b) { return a.row < b.row; });
    // Cells in column order within each row, unless two records of a row cover one cell: then
    // their order in the stream decides which one a reader takes (the last), and it stays.
    for (auto row = m_units.begin(); row != m_units.end();) {
        const auto end = std::find_if(row, m_units.end(), [&](const Unit &u) { return u.row != row->row; });
        std::bitset<256> seen;
        bool overlap = false;
        for (auto u = row; u != end && !overlap; ++u)
            for (int c = u->first; c <= u->last && !overlap; ++c) {
                overlap = seen.test(std::size_t(c));
                seen.set(std::size_t(c));
            }
        if (!overlap)
            std::stable_sort(row, end, [](const Unit &a, const Unit &b) { return a.first < b.first; });
        row = end;
    }
}

bool Writer::RowEdits::any(int first, int last) const
{
    for (int c = first; c <= last; ++c)
        if (edited.test(std::size_t(c)))
            return true;
    return false;
}

const NewCell &Writer::RowEdits::at(int col) const
{
    return std::lower_bound(begin, end, uint32_t(col), [](const auto &e, uint32_t c) { return (e.first & 0xFF) < c; })->second;
}

void Writer::planMoves()
{
    for (const auto &[g, state] : m_edits.groups) {
        const FormulaRange &range = m_ix.shared[g];
        const uint32_t original = keyOf(range.anchorRow, range.anchorCol);
        if (state.members.empty() || std::find(state.members.begin(), state.members.end(), original) != state.members.end())
            continue; // gone with its anchor, or the anchor stays where it was
        RecordReader reader(m_s, range.recordAt, m_path);
        Record r;
        reader.next(r);
        // The cells left are cut into rectangles, row-major: each shares the formula from its
        // top-left cell, where readers look for it. The tokens are stored relative to each
        // cell, so they serve any anchor unchanged.
        std::unordered_set<uint32_t> left(state.members.begin(), state.members.end());
        for (uint32_t m : state.members) {
            if (!left.count(m))
                continue;
            const uint32_t top = m >> 8, leftCol = m & 0xFF;
            uint32_t width = 1, height = 1;
            while (leftCol + width <= 255 && left.count(keyOf(int(top), int(leftCol + width))))
                ++width;
            const auto fullRow = [&](uint32_t row) {
                for (uint32_t c = leftCol; c < leftCol + width; ++c)
                    if (!left.count(keyOf(int(row), int(c))))
                        return false;
                return true;
            };
            while (top + height <= 0xFFFF && fullRow(top + height))
                ++height;
            for (uint32_t row = top; row < top + height; ++row) {
                for (uint32_t c = leftCol; c < leftCol + width; ++c) {
                    left.erase(keyOf(int(row), int(c)));
                    m_newAnchor[keyOf(int(row), int(c))] = m;
                }
            }
            std::string record(m_s.substr(r.offset, r.end() - r.offset));
            char *d = record.data() + 4;
            set16(d, uint16_t(top));
            set16(d + 2, uint16_t(top + height - 1));
            d[4] = char(leftCol);
            d[5] = char(leftCol + width - 1);
            d[7] = char(std::min<uint32_t>(width * height, 255)); // cUse
            m_carried[m] = std::move(record);
        }
    }
}

void Writer::emitFormula(const Unit &u)
{
    // A cell of a shared formula whose anchor was overwritten points to its new anchor; a new
    // anchor carries the ShrFmla record right after its own.
    const std::size_t at = m_out.size();
    copy(u.begin, u.cellEnd);
    const uint32_t key = keyOf(u.row, u.first);
    const auto anchor = m_newAnchor.find(key);
    if (anchor != m_newAnchor.end()) {
        set16(m_out.data() + at + 4 + kFormulaTokensAt + 3, uint16_t(anchor->second >> 8));
        set16(m_out.data() + at + 4 + kFormulaTokensAt + 5, uint16_t(anchor->second & 0xFF));
    }
    const auto carried = m_carried.find(key);
    if (carried != m_carried.end())
        m_out += carried->second;
    // Followers: the old ShrFmla left with the overwritten anchor.
    RecordReader reader(m_s, u.cellEnd, m_path);
    Record r;
    while (reader.position() < u.end && reader.next(r))
        copy(r.offset, r.end());
}

void Writer::emitUnit(const Unit &u, RowEdits &edits)
{
    const auto edited = [&](int col) { return edits.edited.test(std::size_t(col)); };
    // The new record takes the place of the cell's first record; its other records go.
    const auto putNew = [&](int col) {
        if (!edits.done.test(std::size_t(col)))
            putCellRecord(m_out, u.row, col, edits.at(col));
        edits.done.set(std::size_t(col));
    };
    if (u.type != rt::MulRk && u.type != rt::MulBlank) {
        if (edited(u.first)) {
            putNew(u.first); // the old record and its followers go
        } else if (u.type == rt::Formula) {
            emitFormula(u);
        } else {
            copy(u.begin, u.end);
        }
        return;
    }
    // Split a MulRk/MulBlank around its edited cells: runs of two or more stay one record,
    // a single cell becomes an RK or Blank record.
    if (!edits.any(u.first, u.last)) {
        copy(u.begin, u.end);
        return;
    }
    const bool rk = u.type == rt::MulRk;
    const std::size_t item = rk ? 6 : 2;
    const char *items = m_s.data() + u.begin + 8;
    const auto putRun = [&](int from, int to) { // inclusive columns
        if (from > to)
            return;
        const std::size_t n = std::size_t(to - from + 1);
        if (n == 1) {
            putRecordHeader(m_out, rk ? rt::RK : rt::Blank, 4 + item);
        } else {
            putRecordHeader(m_out, u.type, 6 + n * item);
        }
        zip::put16(m_out, u.row);
        zip::put16(m_out, uint16_t(from));
        m_out.append(items + std::size_t(from - u.first) * item, n * item);
        if (n > 1)
            zip::put16(m_out, uint16_t(to));
    };
    int runStart = u.first;
    for (int col = u.first; col <= u.last; ++col) {
        if (!edited(col))
            continue;
        putRun(runStart, col - 1);
        putNew(col);
        runStart = col + 1;
    }
    putRun(runStart, u.last);
}

void Writer::run()
{
    m_out.reserve(m_out.size() + (m_ix.end - m_bof) + 16 * m_edits.cells.size() + 4096);
    m_cells.assign(m_edits.cells.begin(), m_edits.cells.end());
    std::sort(m_cells.begin(), m_cells.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    uint32_t tableBegin = m_ix.tableBegin, tableEnd = m_ix.tableEnd;
    if (tableBegin == 0) {
        // No cells yet: the cell table goes after Dimensions (or before Window2).
        if (m_ix.dimensions)
            tableBegin = m_ix.dimensions + 4 + le16(m_s.data() + m_ix.dimensions + 2);
        else if (m_ix.window2)
            tableBegin = m_ix.window2;
        else
            throwFileFailure(m_path, Message::tr("%1 cannot be saved: a sheet has no place for its cells."));
        tableEnd = tableBegin;
    }
    scanTable(tableBegin, tableEnd);
    planMoves();

    // Rows present, and the bounds of the cells.
    std::vector<uint16_t> rows;
    uint32_t top = UINT32_MAX, bottom = 0, left = 255, right = 0;
    bool anyCell = false;
    const auto cover = [&](uint32_t row, uint32_t first, uint32_t last) {
        anyCell = true;
        top = std::min(top, row);
        bottom = std::max(bottom, row);
        left = std::min(left, first);
        right = std::max(right, last);
    };
    for (const auto &[row, at] : m_rowRecords)
        rows.push_back(row);
    for (const Unit &u : m_units) {
        rows.push_back(u.row);
        cover(u.row, u.first, u.last);
    }
    for (const auto &[key, cell] : m_cells) {
        rows.push_back(uint16_t(key >> 8));
        cover(key >> 8, key & 0xFF, key & 0xFF);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const std::size_t blocks = (rows.size() + 31) / 32;

    // Records before the cell table: copied, Index and Dimensions written anew.
    const std::size_t rb = m_layout.rowBytes();
    std::size_t indexAt = std::string::npos, defColWidthAt = std::string::npos;
    RecordReader reader(m_s, m_bof, m_path);
    Record r;
    while (reader.position() < tableBegin && reader.next(r)) {
        if (r.offset == m_ix.index) {
            indexAt = m_out.size();
            putRecordHeader(m_out, rt::Index, m_layout.indexHead() + 4 * blocks);
            m_out.append(m_layout.indexHead() + 4 * blocks, '\0');
        } else if (r.offset == m_ix.dimensions && r.size >= 2 * rb + 4) {
            const std::size_t at = m_out.size();
            copy(r.offset, r.end());
            char *d = m_out.data() + at + 4;
            if (anyCell) {
                // Widened to cover every cell; never narrowed.
                const uint32_t rwMic = m_layout.getRow(d), rwMac = m_layout.getRow(d + rb);
                const uint16_t colMic = le16(d + 2 * rb), colMac = le16(d + 2 * rb + 2);
                const bool had = rwMac > rwMic && colMac > colMic;
                m_layout.setRow(d, had ? std::min(rwMic, top) : top);
                m_layout.setRow(d + rb, had ? std::max(rwMac, bottom + 1) : bottom + 1);
                set16(d + 2 * rb, uint16_t(had ? std::min<uint32_t>(colMic, left) : left));
                set16(d + 2 * rb + 2, uint16_t(had ? std::max<uint32_t>(colMac, right + 1) : right + 1));
            }
        } else {
            if (r.offset == m_ix.defColWidth)
                defColWidthAt = m_out.size();
            copy(r.offset, r.end());
        }
    }

    // The cell table, in blocks of 32 rows: Row records, their cells, a DBCell record.
    std::vector<uint32_t> dbcells;
    m_edit = m_cells.begin();
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::size_t from = b * 32, to = std::min(rows.size(), from + 32);
        const std::size_t firstRow = m_out.size();
        std::size_t u = m_unit;
        auto e = m_edit;
        for (std::size_t i = from; i < to; ++i) {
            // Its Row record: the original, widened to its cells, or a new default one.
            const uint16_t row = rows[i];
            int first = 256, last = -1;
            for (; u < m_units.size() && m_units[u].row <= row; ++u) {
                if (m_units[u].row == row) {
                    first = std::min<int>(first, m_units[u].first);
                    last = std::max<int>(last, m_units[u].last);
                }
            }
            for (; e != m_cells.end() && (e->first >> 8) <= row; ++e) {
                if ((e->first >> 8) == row) {
                    first = std::min<int>(first, int(e->first & 0xFF));
                    last = std::max<int>(last, int(e->first & 0xFF));
                }
            }
            const auto orig = m_rowRecords.find(row);
            const std::size_t at = m_out.size();
            if (orig != m_rowRecords.end()) {
                copy(orig->second, orig->second + 20);
                set16(m_out.data() + at + 2, 16); // a Row record is 16 bytes; DBCell counts on it
            } else {
                putRecordHeader(m_out, rt::Row, 16);
                zip::put16(m_out, row);
                zip::put32(m_out, 0);
                zip::put16(m_out, 0x00FF); // default height
                zip::put32(m_out, 0);
                zip::put16(m_out, 0x0100);
                zip::put16(m_out, 0x000F);
            }
            if (last >= 0) {
                char *d = m_out.data() + at + 4;
                const uint16_t mic = le16(d + 2), mac = le16(d + 4);
                const bool had = mac > mic;
                set16(d + 2, uint16_t(had ? std::min<int>(mic, first) : first));
                set16(d + 4, uint16_t(had ? std::max<int>(mac, last + 1) : last + 1));
            }
        }
        std::vector<std::size_t> firstCells; // where each row's first cell record starts
        for (std::size_t i = from; i < to; ++i) {
            const std::size_t before = m_out.size();
            emitRow(rows[i]);
            if (m_out.size() > before)
                firstCells.push_back(before);
        }
        if (indexAt != std::string::npos) {
            const std::size_t here = m_out.size();
            dbcells.push_back(uint32_t(here));
            putRecordHeader(m_out, rt::DBCell, 4 + 2 * firstCells.size());
            zip::put32(m_out, uint32_t(here - firstRow));
            std::size_t previous = firstRow + 20; // the end of the block's first Row record
            for (std::size_t c : firstCells) {
                zip::put16(m_out, uint16_t(c - previous));
                previous = c;
            }
        }
    }
    for (const Span &s : m_strays)
        copy(s.begin, s.end);
    copy(tableEnd, m_ix.end);

    if (indexAt != std::string::npos) {
        char *d = m_out.data() + indexAt + 4;
        uint32_t rwMic = 0, rwMac = 0;
        if (anyCell) {
            rwMic = top;
            rwMac = bottom + 1;
        }
        m_layout.setRow(d + 4, rwMic);
        m_layout.setRow(d + 4 + rb, rwMac);
        zip::set32(d + 4 + 2 * rb, defColWidthAt != std::string::npos ? uint32_t(defColWidthAt) : 0);
        for (std::size_t i = 0; i < dbcells.size(); ++i)
            zip::set32(d + m_layout.indexHead() + 4 * i, dbcells[i]);
    }
}

void Writer::emitRow(uint16_t row)
{
    while (m_unit < m_units.size() && m_units[m_unit].row < row)
        ++m_unit;
    while (m_edit != m_cells.end() && (m_edit->first >> 8) < row)
        ++m_edit;
    RowEdits edits;
    edits.begin = edits.end = m_edit;
    for (; edits.end != m_cells.end() && (edits.end->first >> 8) == row; ++edits.end)
        edits.edited.set(edits.end->first & 0xFF);
    m_edit = edits.end;
    // Cells that no record holds yet go in column order among the records.
    std::bitset<256> stored;
    if (edits.begin != edits.end)
        for (std::size_t k = m_unit; k < m_units.size() && m_units[k].row == row; ++k)
            for (int c = m_units[k].first; c <= m_units[k].last; ++c)
                stored.set(std::size_t(c));
    auto added = edits.begin;
    const auto putAdded = [&](int before) {
        for (; added != edits.end && int(added->first & 0xFF) < before; ++added)
            if (!stored.test(added->first & 0xFF))
                putCellRecord(m_out, row, int(added->first & 0xFF), added->second);
    };
    // Untouched records that lie next to each other in the original are copied in one piece.
    uint32_t spanBegin = 0, spanEnd = 0;
    const auto flush = [&] {
        copy(spanBegin, spanEnd);
        spanBegin = spanEnd = 0;
    };
    for (; m_unit < m_units.size() && m_units[m_unit].row == row; ++m_unit) {
        const Unit &u = m_units[m_unit];
        const bool touched = edits.any(u.first, u.last) || (added != edits.end && int(added->first & 0xFF) < u.first);
        if (!touched && (u.type != rt::Formula || m_newAnchor.empty())) {
            if (spanEnd != u.begin)
                flush();
            if (spanBegin == 0)
                spanBegin = u.begin;
            spanEnd = u.end;
            continue;
        }
        flush();
        putAdded(u.first);
        emitUnit(u, edits);
    }
    flush();
    putAdded(256);
}

} // namespace

void rewriteSheet(std::string_view stream, const SheetIndex &index, uint32_t bof, const SheetEdits &edits,
                  SheetLayout layout, std::string &out, const QString &path)
{
    Writer(stream, index, bof, edits, layout, out, path).run();
}

void shiftSheetOffsets(std::string &out, std::size_t bof, int64_t delta, SheetLayout layout, const QString &path)
{
    if (delta == 0)
        return;
    // The Index record follows the BOF (perhaps after Uncalced), before any cell.
    RecordReader reader(out, bof, path);
    Record r;
    while (reader.next(r)) {
        if (r.type == rt::Index) {
            const std::size_t head = layout.indexHead();
            if (r.size < head || (r.size - head) % 4 != 0)
                throwFileFailure(path, Message::tr("%1 is damaged: a sheet's index record is cut short."));
            char *d = out.data() + r.offset + 4;
            char *defColWidth = d + head - 4;
            if (le32(defColWidth) != 0)
                zip::set32(defColWidth, uint32_t(int64_t(le32(defColWidth)) + delta));
            for (std::size_t at = head; at < r.size; at += 4)
                zip::set32(d + at, uint32_t(int64_t(le32(d + at)) + delta));
            return;
        }
        if (r.type == rt::Dimensions || r.type == rt::Row || isCellRecord(r.type) || r.type == rt::Eof)
            return;
    }
}

} // namespace wb::biff
