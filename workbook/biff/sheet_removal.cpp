// Deleting a sheet of an .xls workbook: its BoundSheet8 record and substream go; the sheet
// references of the workbook (EXTERNSHEET) lose it, so that every formula that read it, in
// cells, names, charts and formats, reads #REF! without a token rewritten; later sheets'
// numbers (references, name scopes, the window) move down; its own names go, and the other
// names are renumbered in every formula (name_removal.cpp). Every check comes first, so a
// refusal leaves the workbook as it was.
#include "biff_workbook.h"

#include "name_removal.h"
#include "sheet_writer.h"
#include "../file_error.h"

#include <algorithm>

namespace wb::biff {

namespace {

namespace rt2 {
inline constexpr uint16_t ExternSheet = 0x0017, Lbl = 0x0018, SupBook = 0x01AE, RecalcId = 0x01C1;
} // namespace rt2

constexpr uint16_t kSelfReference = 0x0401; // SupBook.cch of the workbook's own sheets
constexpr uint16_t kDeletedSheet = 0xFFFF;  // XTI.itab of a reference to a deleted sheet

// A span of sheets [first, last] once sheet gone is removed and the later ones move down;
// false when the span was that sheet alone.
bool narrow(uint16_t &first, uint16_t &last, uint16_t gone)
{
    if (first >= 0xFFFE || last >= 0xFFFE)
        return true; // workbook-level, or deleted before
    if (first == gone && last == gone)
        return false;
    // Starting on it: its right neighbour takes its number. Ending on it: the left neighbour.
    if (first > gone)
        --first;
    if (last > gone)
        --last;
    else if (last == gone)
        last = uint16_t(gone - 1);
    return true;
}

} // namespace

void BiffWorkbook::deleteSheet(int sheet)
{
    ensureOpen();
    const Sheet &gone = sheetAt(sheet);
    if (m_globals.biff5 || hasBook95())
        Workbook::deleteSheet(sheet); // Excel 5.0/95, or a copy of it beside: refused as unsupported
    const QString goneName = gone.entry.name;
    bool otherVisible = false;
    for (std::size_t i = 0; i < m_sheets.size(); ++i)
        otherVisible = otherVisible || (int(i) != sheet && m_sheets[i].entry.state == SheetState::Visible);
    if (!otherVisible)
        throwRefusal(path(), Message::tr("%1 cannot delete sheet \"%2\": a workbook must keep at least one visible sheet."), goneName);
    const bool wasActive = m_globals.activeSheet == sheet;
    int newActive = m_globals.activeSheet > sheet ? m_globals.activeSheet - 1 : m_globals.activeSheet;
    if (wasActive) {
        newActive = -1;
        for (int i = sheet + 1; i < int(m_sheets.size()) && newActive < 0; ++i)
            if (m_sheets[std::size_t(i)].entry.state == SheetState::Visible)
                newActive = i - 1;
        for (int i = sheet - 1; i >= 0 && newActive < 0; --i)
            if (m_sheets[std::size_t(i)].entry.state == SheetState::Visible)
                newActive = i;
    }

    // Pending edits go into the stream first: the deletion works on bytes alone.
    if (isModified()) {
        m_stream = assemble();
        parseStream();
        m_streamPatched = true;
    }
    const std::string_view s = m_stream;
    const uint16_t g = uint16_t(sheet);

    // The names: the sheet's own go (Lbl.itab, from 1), the others are numbered anew; a
    // name's number in a formula through PtgNameX counts when its sheet reference is one of
    // the workbook's own sheets.
    std::vector<uint16_t> newIndex;
    std::vector<bool> selfXti;
    {
        uint16_t kept = 0;
        int books = 0, self = -1;
        RecordReader names(s, 0, path());
        for (Record n; names.next(n) && n.type != rt::Eof;) {
            if (n.type == rt2::Lbl) {
                const bool own = n.size >= 10 && le16(n.data + 8) == sheet + 1;
                newIndex.push_back(own ? 0 : ++kept);
            } else if (n.type == rt2::SupBook) {
                if (n.size >= 4 && le16(n.data + 2) == kSelfReference)
                    self = books;
                ++books;
            } else if (n.type == rt2::ExternSheet) {
                const std::size_t count = n.size >= 2 ? std::min<std::size_t>(le16(n.data), (n.size - 2) / 6) : 0;
                for (std::size_t i = 0; i < count; ++i)
                    selfXti.push_back(int(le16(n.data + 2 + 6 * i)) == self);
            }
        }
    }
    const bool ownNames = std::find(newIndex.begin(), newIndex.end(), 0) != newIndex.end();
    const NameRemoval removal(newIndex, selfXti);
    const auto refuseNames = [&](const QString &why) {
        throwRefusal(path(), Message::tr("%1 cannot delete sheet \"%2\": its own names would go, but %3."), goneName, why);
    };

    // The globals, record by record: the sheet's entry dropped, references patched.
    std::string out;
    out.reserve(s.size());
    std::vector<std::size_t> entries; // new offsets of the kept BoundSheet8 records, in order
    uint32_t removedBeforeSst = 0, removedBeforeExtSst = 0;
    int supBooks = 0, selfBook = -1, entry = 0;
    RecordReader reader(s, 0, path());
    Record r;
    while (reader.next(r)) {
        std::string body(r.data, r.size);
        bool drop = false;
        switch (r.type) {
        case rt::BoundSheet8:
            if (entry++ == sheet)
                drop = true;
            else
                entries.push_back(out.size());
            break;
        case rt2::SupBook:
            if (r.size >= 4 && le16(r.data + 2) == kSelfReference) {
                selfBook = supBooks;
                set16(body.data(), uint16_t(le16(r.data) - 1));
            }
            ++supBooks;
            break;
        case rt2::ExternSheet: {
            Record next;
            if (reader.peek(next) && next.type == rt::Continue)
                throwRefusal(path(), Message::tr("%1 cannot delete sheet \"%2\": its list of sheet references runs over several records."), goneName);
            const std::size_t count = r.size >= 2 ? std::min<std::size_t>(le16(r.data), (r.size - 2) / 6) : 0;
            for (std::size_t i = 0; i < count; ++i) {
                char *xti = body.data() + 2 + 6 * i;
                if (int(le16(xti)) != selfBook)
                    continue;
                uint16_t first = le16(xti + 2), last = le16(xti + 4);
                if (!narrow(first, last, g))
                    first = last = kDeletedSheet;
                set16(xti + 2, first);
                set16(xti + 4, last);
            }
            break;
        }
        case rt2::Lbl:
            if (r.size >= 10) {
                const uint16_t scope = le16(r.data + 8); // from 1; 0: the workbook
                drop = scope == sheet + 1;
                if (scope > sheet + 1)
                    set16(body.data() + 8, uint16_t(scope - 1));
            }
            if (!drop && ownNames && !removal.patchName(body.data(), body.size()))
                refuseNames(Message::tr("a formula holds a token the engine does not read"));
            break;
        case rt2::RecalcId:
            drop = true; // formulas that lost the sheet compute again when the file is opened
            break;
        case rt::Window1:
            if (r.size >= 16) {
                set16(body.data() + 10, uint16_t(std::max(newActive, 0)));
                const uint16_t first = le16(r.data + 12);
                set16(body.data() + 12, uint16_t(std::min<int>(first > g ? first - 1 : first, std::max(newActive, 0))));
            }
            break;
        default:
            break;
        }
        if (drop) {
            if (r.offset < m_globals.sst)
                removedBeforeSst += 4 + r.size;
            if (r.offset < m_globals.extSst)
                removedBeforeExtSst += 4 + r.size;
        } else {
            out.append(s.substr(r.offset, 4));
            out += body;
        }
        if (r.type == rt::Eof)
            break;
    }
    // Absolute offsets into the shared strings move with them.
    if (m_globals.extSst && removedBeforeSst) {
        const std::size_t at = m_globals.extSst - removedBeforeExtSst;
        const uint16_t size = le16(out.data() + at + 2);
        for (std::size_t i = 2; i + 8 <= size; i += 8) {
            char *ib = out.data() + at + 4 + i;
            zip::set32(ib, le32(ib) - removedBeforeSst);
        }
    }

    // The sheets, in stream order, without the deleted one.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < m_sheets.size(); ++i)
        order.push_back(i);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return m_sheets[a].entry.bof < m_sheets[b].entry.bof; });
    out.append(s.substr(r.end(), m_sheets[order.front()].entry.bof - r.end()));
    std::vector<std::size_t> newBof(m_sheets.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        const uint32_t begin = m_sheets[order[k]].entry.bof;
        const uint32_t end = k + 1 < order.size() ? m_sheets[order[k + 1]].entry.bof : uint32_t(s.size());
        if (int(order[k]) == sheet)
            continue;
        newBof[order[k]] = out.size();
        out.append(s.substr(begin, end - begin));
        shiftSheetOffsets(out, newBof[order[k]], int64_t(newBof[order[k]]) - int64_t(begin), SheetLayout{false}, path());
        if (ownNames) {
            const QString blocker = removal.patchSheet(out, newBof[order[k]], path());
            if (!blocker.isEmpty())
                refuseNames(blocker);
        }
    }
    for (std::size_t i = 0, k = 0; i < m_sheets.size(); ++i)
        if (int(i) != sheet)
            zip::set32(out.data() + entries[k++] + 4, uint32_t(newBof[i]));

    m_stream = std::move(out);
    parseStream();
    m_streamPatched = true;
    if (wasActive && newActive >= 0)
        setActiveSheet(newActive);
}

} // namespace wb::biff
