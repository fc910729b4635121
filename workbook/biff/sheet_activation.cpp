// Which sheet of an .xls workbook is active: Window1 of the globals and each sheet's Window2,
// patched in place (the records keep their length).
#include "biff_workbook.h"

#include "../file_error.h"

namespace wb::biff {

namespace {

constexpr uint16_t kSelected = 1u << 9; // Window2.fSelected: the tab is selected
constexpr uint16_t kPaged = 1u << 10;   // Window2.fPaged: the sheet is the one shown

// The sheet's own Window2 (not one of an embedded chart's substream), 0 when it has none.
uint32_t window2Of(std::string_view stream, uint32_t bof, const QString &path)
{
    RecordReader reader(stream, bof, path);
    Record r;
    int depth = 0;
    while (reader.next(r)) {
        if (r.type == rt::BOF)
            ++depth;
        else if (r.type == rt::Eof && --depth == 0)
            break;
        else if (r.type == rt::Window2 && depth == 1 && r.size >= 2)
            return r.offset;
    }
    return 0;
}

} // namespace

void BiffWorkbook::setActiveSheet(int sheet)
{
    ensureOpen();
    const Sheet &target = sheetAt(sheet);
    if (target.entry.state != SheetState::Visible)
        throwRefusal(path(), Message::tr("%1 cannot make sheet \"%2\" active: it is hidden."), target.entry.name);
    // Find every record first, so that a damaged stream changes nothing.
    uint32_t window1 = 0;
    RecordReader reader(m_stream, 0, path());
    for (Record r; reader.next(r) && r.offset <= m_globals.eof;) {
        if (r.type == rt::Window1 && r.size >= 16) {
            window1 = r.offset;
            break;
        }
    }
    if (!window1)
        throwRefusal(path(), Message::tr("%1 cannot make sheet \"%2\" active: the workbook has no window record."), target.entry.name);
    std::vector<uint32_t> windows;
    for (const Sheet &s : m_sheets)
        windows.push_back(window2Of(m_stream, s.entry.bof, path()));
    if (hasBook95()) { // the Excel 5.0/95 copy shows the same sheet
        checkBook95();
        m_book95->setActiveSheet(sheet);
    }

    char *w1 = m_stream.data() + window1 + 4;
    set16(w1 + 10, uint16_t(sheet));        // itabCur
    if (le16(w1 + 12) > sheet)              // itabFirst: the tab bar starts at or before it
        set16(w1 + 12, uint16_t(sheet));
    set16(w1 + 14, 1);                      // ctabSel: one selected tab
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (!windows[i])
            continue;
        char *w2 = m_stream.data() + windows[i] + 4;
        uint16_t flags = le16(w2);
        flags = int(i) == sheet ? (flags | kSelected | kPaged) : (flags & ~(kSelected | kPaged));
        set16(w2, flags);
    }
    m_globals.activeSheet = sheet;
    m_streamPatched = true;
}

} // namespace wb::biff
