// Carrying inserted cells through a worksheet: the cell records, shared and array formulas, the new rows' and columns' formats.
#include "sheet_mover.h"

#include "../formula_records.h"

#include <algorithm>

namespace wb::biff::sheet_mover {

void Mover::cover(int row, int col)
{
    m_top = std::min(m_top, row);
    m_bottom = std::max(m_bottom, row);
    m_left = std::min(m_left, col);
    m_right = std::max(m_right, col);
}

void Mover::putRecord(uint16_t type, const std::string &data)
{
    if (data.size() > kMaxRecordData)
        m_c.refuse(Message::tr("a record would grow past the size a record can hold"));
    putRecordHeader(m_out, type, data.size());
    m_out += data;
}

void Mover::moveTokens(char *rgce, std::size_t cce, const FormulaPlace &p, char *grbit)
{
    const FormulaMover::Result r = m_c.formulas.move(rgce, cce, p);
    if (!r.blocker.isEmpty())
        m_c.refuse(r.blocker);
    m_changed = m_changed || r.changed;
    // A reference lost to #REF! changes the formula's value: computed again on opening.
    if (r.lost && grbit)
        set16(grbit, uint16_t(le16(grbit) | kAlwaysCalc));
}

void Mover::planShared()
{
    for (const FormulaRange &g : m_ix.shared) {
        const Record r = [&] {
            Record rec;
            RecordReader(m_s, g.recordAt, m_c.path).next(rec);
            return rec;
        }();
        if (r.size < 10 || 10u + le16(r.data + 8) > r.size)
            damaged();
        const std::size_t cce = le16(r.data + 8);
        m_shared[g.recordAt] = SharedGroup{&g, std::string(r.data + 10, cce), std::string(r.data + 10 + cce, r.size - 10 - cce)};
        m_sharedByAnchor[uint32_t(g.anchorRow) << 8 | g.anchorCol] = g.recordAt;
    }
    if (m_shared.empty())
        return;
    // A group stays shared when none of its cells moves and none of their references
    // changes; otherwise every cell of it gets the formula as its own.
    for (const CellEntry &c : m_ix.cells) {
        if (c.kind != CellKind::Formula)
            continue;
        const char *d = m_s.data() + c.offset + 4;
        const auto anchor = formulaAnchor(d, le16(d - 2));
        const auto g = anchor ? m_sharedByAnchor.find(*anchor) : m_sharedByAnchor.end();
        if (g == m_sharedByAnchor.end())
            continue;
        SharedGroup &group = m_shared[g->second];
        if (group.plain || !group.range->contains(c.row, c.col))
            continue;
        const Cell to = place(c.row, c.col);
        if (!to || *to != std::make_pair(int(c.row), int(c.col))) {
            group.plain = true;
            continue;
        }
        QString blocker;
        std::string tokens = plainTokens(group.tokens.data(), group.tokens.size(), c.row, c.col, blocker);
        if (!blocker.isEmpty())
            m_c.refuse(blocker);
        const FormulaMover::Result moved = m_c.formulas.move(tokens.data(), tokens.size(), at(c.row, c.col, c.row, c.col));
        if (!moved.blocker.isEmpty())
            m_c.refuse(moved.blocker);
        group.plain = moved.changed;
    }
}

void Mover::emitFormula(std::string &rec, int row, int col, int newRow, int newCol)
{
    char *d = rec.data() + 4;
    const std::size_t size = rec.size() - 4;
    if (size < kFormulaTokensAt + 2 || kFormulaTokensAt + 2 + le16(d + kFormulaTokensAt) > size)
        damaged();
    if (const auto anchor = formulaAnchor(d, size)) {
        const auto g = m_sharedByAnchor.find(*anchor);
        if (g != m_sharedByAnchor.end() && m_shared[g->second].plain && m_shared[g->second].range->contains(row, col)) {
            // The shared formula as this cell's own: its tokens made absolute, then moved.
            const SharedGroup &group = m_shared[g->second];
            QString blocker;
            std::string tokens = plainTokens(group.tokens.data(), group.tokens.size(), row, col, blocker);
            if (!blocker.isEmpty())
                m_c.refuse(blocker);
            std::string plain = rec.substr(0, 4 + kFormulaTokensAt);
            char *grbit = plain.data() + 4 + 14;
            set16(grbit, uint16_t(le16(grbit) & ~kSharedFormula));
            moveTokens(tokens.data(), tokens.size(), at(row, col, newRow, newCol), grbit);
            zip::put16(plain, uint16_t(tokens.size()));
            plain += tokens;
            plain += group.extra;
            if (plain.size() - 4 > kMaxRecordData)
                m_c.refuse(Message::tr("a record would grow past the size a record can hold"));
            set16(plain.data() + 2, uint16_t(plain.size() - 4));
            rec = std::move(plain);
            m_changed = true;
            return;
        }
        // Part of an array or of a shared formula that stays: it points at its anchor, which
        // moves with it.
        if (const Cell to = place(int(*anchor >> 8), int(*anchor & 0xFF)); to && m_c.movedSheet) {
            set16(d + kFormulaTokensAt + 3, uint16_t(to->first));
            set16(d + kFormulaTokensAt + 5, uint16_t(to->second));
        }
        return;
    }
    moveTokens(d + kFormulaTokensAt + 2, le16(d + kFormulaTokensAt), at(row, col, newRow, newCol), d + 14);
}

bool Mover::emitCell(const Record &r)
{
    if (r.size < 6)
        damaged();
    const int row = le16(r.data), col = le16(r.data + 2);
    if (shadowed(row, col, r.offset))
        return false;
    const Cell to = place(row, col);
    if (!to) {
        if (r.type == rt::Blank)
            return false; // a formatted empty cell falls off the sheet
        m_c.refuse(Message::tr("cells that are not empty would be pushed off the sheet"));
    }
    std::string rec(m_s.substr(r.offset, 4 + r.size));
    set16(rec.data() + 4, uint16_t(to->first));
    set16(rec.data() + 6, uint16_t(to->second));
    if (r.type == rt::Formula)
        emitFormula(rec, row, col, to->first, to->second);
    cover(to->first, to->second);
    put(rec);
    return true;
}

void Mover::emitMulti(const Record &r)
{
    const bool rk = r.type == rt::MulRk;
    const std::size_t item = rk ? 6 : 2;
    if (r.size < 6 + item || (r.size - 6) % item != 0)
        damaged();
    const int row = le16(r.data), first = le16(r.data + 2), n = int((r.size - 6) / item);
    // Runs of cells that land next to each other stay one record.
    int runRow = -1, runFirst = 0, runLast = -1;
    std::string items;
    const auto flush = [&] {
        if (runLast < runFirst)
            return;
        std::string data;
        zip::put16(data, uint16_t(runRow));
        zip::put16(data, uint16_t(runFirst));
        data += items;
        if (runLast > runFirst)
            zip::put16(data, uint16_t(runLast));
        putRecord(runLast > runFirst ? r.type : (rk ? rt::RK : rt::Blank), data);
        items.clear();
        runLast = runFirst - 1;
    };
    for (int k = 0; k < n; ++k) {
        const Cell to = place(row, first + k);
        if (shadowed(row, first + k, r.offset))
            continue;
        if (!to) {
            if (!rk)
                continue;
            m_c.refuse(Message::tr("cells that are not empty would be pushed off the sheet"));
        }
        if (to->first != runRow || to->second != runLast + 1) {
            flush();
            runRow = to->first;
            runFirst = to->second;
        }
        runLast = to->second;
        items.append(r.data + 4 + std::size_t(k) * item, item);
        cover(to->first, to->second);
    }
    flush();
}

void Mover::emitArray(const Record &r)
{
    // Array: its range (RefU), flags, a reserved field, then its formula (cce, rgce).
    if (r.size < 14 || 14u + le16(r.data + 12) > r.size)
        damaged();
    std::string data = body(r);
    char *d = data.data();
    const CellRange box = rangeOf(le16(d), le16(d + 2), uint8_t(d[4]), uint8_t(d[5]));
    const auto to = moved(box);
    if (!to)
        m_c.refuse(Message::tr("cells that are not empty would be pushed off the sheet"));
    set16(d, uint16_t(to->top - 1));
    set16(d + 2, uint16_t(to->bottom - 1));
    d[4] = char(to->left - 1);
    d[5] = char(to->right - 1);
    moveTokens(d + 14, le16(d + 12), at(box.top - 1, box.left - 1, to->top - 1, to->left - 1));
    putRecord(r.type, data);
}

void Mover::addNewCells()
{
    if (!m_c.movedSheet || !m_move.entire() || m_move.at < 2)
        return;
    // The new rows (columns) take the format of the row above (the column to the left): its
    // Row record's height and format, and its cells' formats as formatted empty cells where
    // they differ from what the new cell would show anyway.
    const int from = m_move.at - 2; // 0-based row (column) copied
    const auto rowXf = [&](int row) -> int {
        const RowEntry *e = m_ix.findRow(row);
        if (!e)
            return -1;
        const char *d = m_s.data() + e->offset + 4;
        return (d[12] & 0x80) ? (le16(d + 14) & 0x0FFF) : -1; // fGhostDirty: the row has a format
    };
    const auto columnXf = [&](int col) -> int {
        for (const ColumnFormat &c : m_ix.columns)
            if (col >= c.first && col <= c.last)
                return c.xf;
        return 15;
    };
    const auto blank = [&](int row, int col, uint16_t xf) {
        putRecordHeader(m_added, rt::Blank, 6);
        zip::put16(m_added, uint16_t(row));
        zip::put16(m_added, uint16_t(col));
        zip::put16(m_added, xf);
        cover(row, col);
    };
    if (m_move.down) {
        const RowEntry *above = m_ix.findRow(from);
        for (int k = 0; k < m_move.count; ++k) {
            if (!above)
                break;
            std::string row(m_s.substr(above->offset, 20));
            set16(row.data() + 4, uint16_t(from + 1 + k));
            set16(row.data() + 6, 0); // its cells' columns: widened as they are written
            set16(row.data() + 8, 0);
            m_added += row;
        }
        const int inherited = rowXf(from);
        for (auto c = std::lower_bound(m_ix.cells.begin(), m_ix.cells.end(), from, [](const CellEntry &e, int r) { return e.row < r; });
             c != m_ix.cells.end() && c->row == from; ++c) {
            if (c->xf == (inherited >= 0 ? inherited : columnXf(c->col)))
                continue;
            for (int k = 0; k < m_move.count; ++k)
                blank(from + 1 + k, c->col, c->xf);
        }
    } else {
        for (const CellEntry &c : m_ix.cells) {
            if (c.col != from)
                continue;
            const int inherited = rowXf(c.row) >= 0 ? rowXf(c.row) : columnXf(from);
            if (c.xf == inherited)
                continue;
            for (int k = 0; k < m_move.count; ++k)
                blank(c.row, from + 1 + k, c.xf);
        }
    }
    m_changed = m_changed || !m_added.empty();
}

} // namespace wb::biff::sheet_mover
