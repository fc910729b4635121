// Saving an .xls workbook: the new workbook stream. Everything but the changed sheets' cell
// tables, the shared string table and the offsets that move with them is copied byte for byte.
#include "biff_workbook.h"

#include "merged_cells.h"
#include "sheet_writer.h"
#include "../file_error.h"

#include <algorithm>

namespace wb::biff {

// Needs at least one sheet, since order.front() is read unchecked. Globals go out first, then the
// sheets one by one, and each sheet's new start is patched back into the globals already written.
std::string BiffWorkbook::assemble()
{
    const std::string_view s = m_stream;
    std::vector<std::size_t> order(m_sheets.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorted by stream position, as m_sheets may be in another order: each sheet's bytes are taken
    // to end where the next one begins.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return m_sheets[a].entry.bof < m_sheets[b].entry.bof; });
    const uint32_t globalsEnd = m_sheets[order.front()].entry.bof; // with whatever lies before the first sheet

    std::string out;
    out.reserve(s.size() + s.size() / 8);
    // Globals: the shared string table replaced (with a new EXTSST right after it), or added
    // before the globals' EOF when there was none.
    struct Chunk
    {
        // Old bytes [oldBegin, oldEnd) now start at newBegin; newPosition relies on this to
        // translate offsets.
        uint32_t oldBegin, oldEnd;
        std::size_t newBegin;
    };
    std::vector<Chunk> chunks;
    const auto copy = [&](uint32_t begin, uint32_t end) {
        if (begin < end) {
            chunks.push_back({begin, end, out.size()});
            out.append(s.substr(begin, end - begin));
        }
    };
    if (m_strings && m_strings->isModified()) {
        // With no string table both positions are the globals' EOF, so the new table lands just
        // before it and no old bytes are skipped.
        const uint32_t at = m_globals.sst ? m_globals.sst : m_globals.eof;
        const uint32_t resume = m_globals.sst ? m_globals.sstEnd : m_globals.eof;
        const bool extSst = m_globals.extSst != 0;
        const uint32_t extBegin = extSst ? m_globals.extSst : globalsEnd, extEnd = extSst ? m_globals.extSstEnd : globalsEnd;
        // The old EXTSST is left out wherever it lies, before the string table here or after it
        // below, because a new one is written.
        if (extSst && extBegin < at) {
            copy(0, extBegin);
            copy(extEnd, at);
        } else {
            copy(0, at);
        }
        out += m_strings->serialize(s, uint32_t(out.size()));
        if (extSst && extBegin >= resume) {
            copy(resume, extBegin);
            copy(extEnd, globalsEnd);
        } else {
            copy(resume, globalsEnd);
        }
    } else {
        copy(0, globalsEnd);
    }
    // For a chunk {500, 900, 620}, old offset 540 becomes 660. An offset inside a dropped record
    // belongs to no chunk and throws.
    const auto newPosition = [&](uint32_t old) -> std::size_t {
        for (const Chunk &c : chunks)
            if (old >= c.oldBegin && old < c.oldEnd)
                return c.newBegin + (old - c.oldBegin);
        throwFileFailure(path(), Message::tr("%1 is damaged: a sheet entry lies outside the workbook globals."));
    };

    for (std::size_t k = 0; k < order.size(); ++k) {
        const Sheet &sheet = m_sheets[order[k]];
        const uint32_t begin = sheet.entry.bof;
        const uint32_t end = k + 1 < order.size() ? m_sheets[order[k + 1]].entry.bof : uint32_t(s.size());
        const std::size_t newBof = out.size();
        if (sheet.index && !sheet.edits.empty()) {
            if (sheet.index->end > end)
                throwFileFailure(path(), Message::tr("%1 is damaged: sheet \"%2\" runs into the next one."), sheet.entry.name);
            // rewriteSheet stops at index->end, so the bytes from there to the next sheet are
            // appended separately.
            rewriteSheet(s, *sheet.index, begin, sheet.edits, SheetLayout{m_globals.biff5}, out, path());
            out.append(s.substr(sheet.index->end, end - sheet.index->end));
        } else {
            out.append(s.substr(begin, end - begin));
            // A sheet moved from 10000 to 12000 gets a delta of 2000, even when its own bytes are
            // unchanged.
            shiftSheetOffsets(out, newBof, int64_t(newBof) - int64_t(begin), SheetLayout{m_globals.biff5}, path());
        }
        // Done while this sheet is still the last thing in out: a change of size moves no other
        // sheet, and the next newBof already includes it.
        if (sheet.edits.merges)
            replaceMergedCells(out, newBof, *sheet.edits.merges, path());
        if (out.size() > UINT32_MAX)
            throwFileFailure(path(), Message::tr("%1 cannot be saved: its workbook stream would pass 4 GiB."));
        // Skips the 4-byte record header to reach the sheet's stream position. The write is in
        // place, so nothing shifts.
        zip::set32(out.data() + newPosition(sheet.entry.recordAt) + 4, uint32_t(newBof));
    }
    return out;
}

} // namespace wb::biff
