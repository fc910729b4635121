// Inserting rows, columns and cells on an .xls worksheet. Pending edits are written into a
// copy of the stream first; then every sheet is carried through (sheet_moves.cpp) and the
// defined names' references move in place. Every refusal comes before the workbook changes.
#include "../biff_workbook.h"

#include "sheet_moves.h"
#include "../sheet_writer.h"
#include "../../file_error.h"

#include <algorithm>

namespace wb::biff {

namespace {

namespace rt2 {
inline constexpr uint16_t ExternSheet = 0x0017, Lbl = 0x0018, SupBook = 0x01AE;
} // namespace rt2

constexpr uint16_t kSelfReference = 0x0401; // SupBook.cch of the workbook's own sheets

// Which EXTERNSHEET entries name the sheet alone (a span of several sheets stays as it is).
std::vector<bool> referencesTo(std::string_view s, int sheet, const QString &path,
                               const std::function<void(const QString &)> &refuse)
{
    std::vector<bool> out;
    RecordReader reader(s, 0, path);
    Record r;
    int supBooks = 0, self = -1;
    while (reader.next(r) && r.type != rt::Eof) {
        if (r.type == rt2::SupBook) {
            if (r.size >= 4 && le16(r.data + 2) == kSelfReference)
                self = supBooks;
            ++supBooks;
        } else if (r.type == rt2::ExternSheet) {
            Record next;
            if (reader.peek(next) && next.type == rt::Continue)
                refuse(Message::tr("its list of sheet references runs over several records"));
            const std::size_t count = r.size >= 2 ? std::min<std::size_t>(le16(r.data), (r.size - 2) / 6) : 0;
            for (std::size_t i = 0; i < count; ++i) {
                const char *xti = r.data + 2 + 6 * i;
                out.push_back(int(le16(xti)) == self && le16(xti + 2) == sheet && le16(xti + 4) == sheet);
            }
        }
    }
    return out;
}

// The defined names' references moved in place (a reference keeps its size as #REF!).
void moveNames(std::string &s, const FormulaMover &formulas, const QString &path,
               const std::function<void(const QString &)> &refuse)
{
    RecordReader reader(s, 0, path);
    Record r;
    while (reader.next(r) && r.type != rt::Eof) {
        if (r.type != rt2::Lbl)
            continue;
        // Flags, key, name length, formula length, …, then the name and the formula.
        if (r.size < 15)
            continue;
        const std::size_t cch = uint8_t(r.data[3]), cce = le16(r.data + 4);
        const std::size_t at = 15 + cch * ((r.data[14] & 1) ? 2 : 1);
        if (at + cce > r.size)
            refuse(Message::tr("a defined name runs over several records"));
        const FormulaMover::Result moved = formulas.move(s.data() + r.offset + 4 + at, cce, FormulaPlace{false, 0, 0, 0, 0, true});
        if (!moved.blocker.isEmpty())
            refuse(moved.blocker);
    }
}

} // namespace

void BiffWorkbook::insertRows(int sheet, int row, int count)
{
    insertMoving(sheet, CellRange{row, 1, row + count - 1, kMaxColumns}, CellMove::rows(row, count, kMaxRows, kMaxColumns),
                 Message::tr("%1 cannot insert rows on sheet \"%2\": %3."));
}

void BiffWorkbook::insertColumns(int sheet, int column, int count)
{
    insertMoving(sheet, CellRange{1, column, kMaxRows, column + count - 1}, CellMove::columns(column, count, kMaxRows, kMaxColumns),
                 Message::tr("%1 cannot insert columns on sheet \"%2\": %3."));
}

void BiffWorkbook::insertCells(int sheet, const CellRange &range, InsertShift shift)
{
    insertMoving(sheet, range, CellMove::cells(range, shift, kMaxRows, kMaxColumns),
                 Message::tr("%1 cannot insert cells on sheet \"%2\": %3."));
}

void BiffWorkbook::insertMoving(int sheet, const CellRange &area, const CellMove &move, const QString &message)
{
    ensureOpen();
    const QString name = sheetAt(sheet).entry.name;
    const std::function<void(const QString &)> refuse = [&](const QString &why) { throwRefusal(path(), message, name, why); };
    if (m_globals.biff5 || hasBook95()) // (a copy in Excel 5.0/95 beside could not follow)
        refuse(Message::tr("Excel 5.0/95 workbooks are not supported for this"));
    const SheetIndex *ix = index(sheet);
    if (!ix)
        refuse(Message::tr("it is not a worksheet"));
    if (area.isEmpty() || area.top < 1 || area.left < 1 || area.bottom > kMaxRows || area.right > kMaxColumns)
        refuse(Message::tr("an .xls sheet ends at row 65536 and column IV"));
    if (ix->protectedSheet)
        refuse(Message::tr("the sheet is protected"));

    // Pending edits go into the new stream too; the workbook changes only once all is done.
    std::string assembled;
    if (isModified())
        assembled = assemble();
    const std::string_view base = isModified() ? std::string_view(assembled) : std::string_view(m_stream);
    const Globals globals = readGlobals(base, path());
    const FormulaMover formulas(move, referencesTo(base, sheet, path(), refuse));
    SheetMoveContext context{formulas, false, path(), refuse};

    std::vector<std::size_t> order(globals.sheets.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return globals.sheets[a].bof < globals.sheets[b].bof; });
    std::string out;
    out.reserve(base.size() + base.size() / 8 + 4096);
    out.append(base.substr(0, globals.sheets[order.front()].bof));
    moveNames(out, formulas, path(), refuse);
    for (std::size_t k = 0; k < order.size(); ++k) {
        const SheetEntry &e = globals.sheets[order[k]];
        const uint32_t begin = e.bof;
        const uint32_t end = k + 1 < order.size() ? globals.sheets[order[k + 1]].bof : uint32_t(base.size());
        const std::size_t newBof = out.size();
        const SheetIndex sheetIndex(base, begin, end, false, path());
        if (sheetIndex.end > end)
            throwFileFailure(path(), Message::tr("%1 is damaged: sheet \"%2\" runs into the next one."), e.name);
        context.movedSheet = int(order[k]) == sheet;
        std::optional<std::string> moved;
        if (sheetIndex.substreamType != 0x0010 && sheetIndex.substreamType != 0x0020)
            refuse(Message::tr("the macro sheet \"%1\" is not carried along").arg(e.name));
        if (sheetIndex.substreamType == 0x0010)
            moved = movedSheet(base, begin, sheetIndex, context);
        if (moved) {
            const SheetIndex movedIndex(*moved, kMovedSheetAt, uint32_t(moved->size()), false, path());
            rewriteSheet(*moved, movedIndex, kMovedSheetAt, SheetEdits(), SheetLayout{false}, out, path());
            out.append(base.substr(sheetIndex.end, end - sheetIndex.end));
        } else {
            out.append(base.substr(begin, end - begin));
            shiftSheetOffsets(out, newBof, int64_t(newBof) - int64_t(begin), SheetLayout{false}, path());
            if (sheetIndex.substreamType == 0x0020)
                moveChartReferences(out, newBof, out.size(), context);
        }
        if (out.size() > UINT32_MAX)
            throwFileFailure(path(), Message::tr("%1 cannot be saved: its workbook stream would pass 4 GiB."));
        zip::set32(out.data() + e.recordAt + 4, uint32_t(newBof));
    }
    m_stream = std::move(out);
    parseStream();
    m_streamPatched = true;
}

} // namespace wb::biff
