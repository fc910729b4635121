/*
 * Reads an .xls workbook stream out of its compound file, answers queries from the stored records
 * overlaid with pending edits, and writes the result back. Loading parses the globals at once,
 * while a sheet's cell index and the shared strings wait for first use. Cell reads look in the
 * sheet's edits before its index, so a written value shows before it is saved. Saving assembles a
 * new stream, writes the file and drops what was loaded; ensureOpen then reads the file again on
 * the next use. Callers count rows and columns from one, the index and edits from zero.
 */
#include "biff_workbook.h"

#include "../file_error.h"
#include "../platform/atomic_file.h"

#include <algorithm>

namespace wb::biff {


BiffWorkbook::BiffWorkbook(const QString &path, std::unique_ptr<cfb::CompoundFile> file) : Workbook(path)
{
    load(std::move(file));
}

BiffWorkbook::~BiffWorkbook() = default;

// An explicit stream name selects that stream and also skips the search for an Excel 5.0/95 copy,
// which is made only when the name was left open and Workbook was found.
void BiffWorkbook::load(std::shared_ptr<cfb::CompoundFile> file, const QString &streamName)
{
    m_file = std::move(file);
    // Excel 97 and later name the stream Workbook, Excel 5.0/95 Book (in any letter case,
    // as compound files compare names); the BOF inside decides the version.
    m_streamName = !streamName.isEmpty() ? streamName
                   : m_file->hasStream(QStringLiteral("Workbook")) ? QStringLiteral("Workbook") : QStringLiteral("Book");
    if (!m_file->hasStream(m_streamName))
        throwFileFailure(path(), Message::tr("%1 is not an Excel workbook."));
    // The bytes are kept as long as the indexes are, because the entries hold offsets into
    // m_stream rather than copies of their records.
    m_stream = m_file->stream(m_streamName);
    parseStream();
    if (streamName.isEmpty() && m_streamName == QLatin1String("Workbook") && m_file->hasStream(QStringLiteral("Book")))
        loadBook95();
}

void BiffWorkbook::parseStream()
{
    m_globals = readGlobals(m_stream, path());
    m_strings.reset();
    m_sheets.clear();
    // The globals end with an EOF record that has a header of four bytes and no body, so a sheet
    // can start at eof + 4 at the earliest.
    const uint32_t globalsEnd = m_globals.eof + 4;
    for (const SheetEntry &e : m_globals.sheets) {
        if (e.bof < globalsEnd)
            throwFileFailure(path(), Message::tr("%1 is damaged: sheet \"%2\" lies inside the workbook globals."), e.name);
        // Starts must differ because index() ends a sheet at the next larger start; two equal ones
        // would read the same records as two sheets.
        for (const Sheet &s : m_sheets)
            if (s.entry.bof == e.bof)
                throwFileFailure(path(), Message::tr("%1 is damaged: two sheets share one place in the workbook stream."));
        Sheet s;
        s.entry = e;
        m_sheets.push_back(std::move(s));
    }
}

// m_file doubles as the loaded flag: forgetLoaded clears it, and the next call here parses the
// file under the current path.
void BiffWorkbook::ensureOpen()
{
    if (m_file)
        return;
    load(std::make_shared<cfb::CompoundFile>(rereadFile(path()), path()));
}

const BiffWorkbook::Sheet &BiffWorkbook::sheetAt(int sheet) const
{
    if (sheet < 0 || sheet >= int(m_sheets.size()))
        throw Error(fileSentence(path(), Message::tr("%1 has no sheet number %2."), sheet + 1));
    return m_sheets[std::size_t(sheet)];
}

QString BiffWorkbook::sheetName(int sheet) const { return sheetAt(sheet).entry.name; }
// This is the kind from the globals until index() has read the sheet's own BOF record, which may
// correct it.
SheetKind BiffWorkbook::sheetKind(int sheet) const { return sheetAt(sheet).entry.kind; }
SheetState BiffWorkbook::sheetState(int sheet) const { return sheetAt(sheet).entry.state; }

// Gives null for a sheet that is not a worksheet and throws for a bad sheet number. The pointer
// stays valid only until the workbook is saved or parsed again, so callers must not keep it across
// a save.
const SheetIndex *BiffWorkbook::index(int sheet)
{
    Sheet &s = const_cast<Sheet &>(sheetAt(sheet));
    if (s.entry.kind != SheetKind::Worksheet)
        return nullptr;
    if (!s.index) { // read on first use only
        // Sheets need not lie in the stream in tab order, so the end is the nearest larger start,
        // or the stream's end. With starts 900, 400 and 700 in 1200 bytes, the sheet at 700 ends
        // at 900 and the one at 900 ends at 1200.
        uint32_t next = uint32_t(m_stream.size());
        for (const Sheet &other : m_sheets)
            if (other.entry.bof > s.entry.bof)
                next = std::min(next, other.entry.bof);
        auto index = std::make_unique<SheetIndex>(m_stream, s.entry.bof, next, m_globals.biff5, path());
        // 0x0010 marks a worksheet and 0x0020 a chart in the BOF record. The corrected kind is
        // stored, so later calls return at the first check without parsing again.
        if (index->substreamType != 0x0010) {
            s.entry.kind = index->substreamType == 0x0020 ? SheetKind::Chartsheet : SheetKind::Other;
            return nullptr;
        }
        for (const CellEntry &c : index->cells) {
            if (s.used.isEmpty()) {
                s.used = CellRange{c.row, c.col, c.row, c.col};
                continue;
            }
            s.used.top = std::min<int>(s.used.top, c.row);
            s.used.bottom = std::max<int>(s.used.bottom, c.row);
            s.used.left = std::min<int>(s.used.left, c.col);
            s.used.right = std::max<int>(s.used.right, c.col);
        }
        s.index = std::move(index);
    }
    return s.index.get();
}

const SharedStrings &BiffWorkbook::strings()
{
    if (!m_strings) {
        // Kept only once loaded: a table that failed to load fails every later use too.
        auto strings = std::make_unique<SharedStrings>();
        strings->load(m_stream, m_globals.sst, path());
        m_strings = std::move(strings);
    }
    return *m_strings;
}

// Loads the shared strings as a side effect; writeStreamText relies on that when it uses m_strings
// directly.
ValueContext BiffWorkbook::context()
{
    return ValueContext{m_stream, m_globals, strings(), path()};
}

CellRange BiffWorkbook::usedRange(int sheet)
{
    ensureOpen();
    // index() must run before used is read, since it fills the range from the stored cells.
    // Pending new cells are already in it, as writeStreamText widens it. The result is shifted to
    // count from one: {1, 1, 2, 2} becomes {2, 2, 3, 3}, which is B2:C3.
    if (!index(sheet))
        return CellRange{1, 1, 0, 0};
    const CellRange &u = m_sheets[std::size_t(sheet)].used;
    if (u.isEmpty())
        return CellRange{};
    return CellRange{u.top + 1, u.left + 1, u.bottom + 1, u.right + 1};
}

QString BiffWorkbook::cellText(int sheet, int row, int column)
{
    ensureOpen();
    const SheetIndex *ix = index(sheet);
    // A position outside the grid reads as empty text, whereas a bad sheet number has already
    // thrown in index().
    if (!ix || row < 1 || row > maxRows() || column < 1 || column > kMaxColumns)
        return QString();
    const SheetEdits &edits = m_sheets[std::size_t(sheet)].edits;
    const auto it = edits.cells.find(uint32_t(row - 1) << 8 | uint32_t(column - 1));
    if (it != edits.cells.end())
        return biff::cellText(context(), it->second);
    const CellEntry *c = ix->find(row - 1, column - 1);
    return c ? biff::cellText(context(), *c) : QString();
}

// Gives the text with its formatting runs. Excel 95 workbooks, sheets without cells and positions
// outside the grid take the plain path through cellText and carry no runs.
RichText BiffWorkbook::cellRichText(int sheet, int row, int column)
{
    ensureOpen();
    const SheetIndex *ix = index(sheet);
    if (!ix || m_globals.biff5 || row < 1 || row > maxRows() || column < 1 || column > kMaxColumns)
        return RichText{cellText(sheet, row, column), {}, {}};
    const ValueContext ctx = context();
    const SheetEdits &edits = m_sheets[std::size_t(sheet)].edits;
    const auto it = edits.cells.find(uint32_t(row - 1) << 8 | uint32_t(column - 1));
    const CellEntry *c = it == edits.cells.end() ? ix->find(row - 1, column - 1) : nullptr;
    const QString text = it != edits.cells.end() ? biff::cellText(ctx, it->second) : c ? biff::cellText(ctx, *c) : QString();
    StringFormat format;
    if (it != edits.cells.end() && it->second.type == NewCell::Type::Sst) {
        if (const StringFormat *f = ctx.strings.format(it->second.sst))
            format = *f;
    } else if (c && c->kind == CellKind::LabelSst) {
        // Past the header, six bytes hold row, column and format at two bytes each; the 32-bit
        // index into the shared strings follows.
        if (const StringFormat *f = ctx.strings.format(le32(m_stream.data() + c->offset + 4 + 6)))
            format = *f;
    } else if (c && c->kind == CellKind::RString) {
        // RString: the cell's text, then its runs in the record.
        const char *d = m_stream.data() + c->offset + 4;
        const std::size_t size = le16(d - 2);
        // Starts behind the same six bytes. The string is read only to move pos past it, to where
        // the runs begin; its text is already known.
        std::size_t pos = 6;
        readUnicodeString(d, size, pos, false, path());
        format.runs = rstringRuns(d, size, pos);
    }
    return toRichText(text, format);
}

// Visits the non-empty cells of a one-based range in row order, left to right, by merging two
// sorted sequences: the stored cells and the written cells the file lacks.
void BiffWorkbook::forEachCell(int sheet, const CellRange &range,
                               const std::function<void(int, int, const QString &)> &visit)
{
    ensureOpen();
    const SheetIndex *ix = index(sheet);
    if (!ix || range.isEmpty())
        return;
    const SheetEdits &edits = m_sheets[std::size_t(sheet)].edits;
    // Written cells that the file does not hold yet are visited in their sorted place.
    std::vector<uint32_t> added;
    for (const auto &e : edits.cells)
        if (!ix->find(int(e.first >> 8), int(e.first & 0xFF)))
            added.push_back(e.first);
    std::sort(added.begin(), added.end());
    const ValueContext ctx = context();
    auto next = added.begin();
    // Unpacks the key again: 1026 is row 4, column 2 from zero, so visit receives 5 and 3. Cells
    // that were blanked are dropped here by their empty text.
    const auto report = [&](uint32_t key, const QString &text) {
        const int row = int(key >> 8) + 1, col = int(key & 0xFF) + 1;
        if (!text.isEmpty() && range.contains(row, col))
            visit(row, col, text);
    };
    const auto flushAdded = [&](uint32_t before) {
        for (; next != added.end() && *next < before; ++next) {
            const auto it = edits.cells.find(*next);
            if (it != edits.cells.end())
                report(*next, biff::cellText(ctx, it->second));
        }
    };
    // Jumps to the first stored cell in or below the top row. Only rows can be searched this way;
    // columns are tested cell by cell in the loop.
    auto first = std::lower_bound(ix->cells.begin(), ix->cells.end(), range.top - 1,
                                  [](const CellEntry &c, int row) { return c.row < row; });
    for (auto c = first; c != ix->cells.end() && c->row <= range.bottom - 1; ++c) {
        if (c->col < range.left - 1 || c->col > range.right - 1)
            continue;
        const uint32_t key = uint32_t(c->row) << 8 | c->col;
        // Added cells that sort before this one go first: with A2 written (key 256) and B2 stored
        // (key 257), A2 is reported ahead of B2.
        flushAdded(key);
        const auto it = edits.cells.find(key);
        report(key, it != edits.cells.end() ? biff::cellText(ctx, it->second) : biff::cellText(ctx, *c));
    }
    // Reports what sorts after the last stored cell reached. The bound exceeds any key, the
    // largest being 0xFFFFFF, and report drops keys outside the range.
    flushAdded(UINT32_MAX);
}

QString BiffWorkbook::cellFormula(int sheet, int row, int column)
{
    // Formula tokens are not turned back into text: a formula cell gives its cached value.
    return cellText(sheet, row, column);
}

bool BiffWorkbook::hasFormula(int sheet, int row, int column)
{
    ensureOpen();
    const SheetIndex *ix = index(sheet);
    if (!ix || row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        return false;
    // A written cell holds a value: formulas are never written into .xls.
    if (m_sheets[std::size_t(sheet)].edits.cells.count(uint32_t(row - 1) << 8 | uint32_t(column - 1)))
        return false;
    const CellEntry *c = ix->find(row - 1, column - 1);
    return c && c->kind == CellKind::Formula;
}

QString BiffWorkbook::refText(int sheet, int row, int column) const
{
    QString col;
    // Column letters have no zero digit, hence the c - 1 in both steps. Column 28 gives 27 % 26 =
    // 1, B, then 27 / 26 = 1, which gives A: "AB".
    for (int c = column; c > 0; c = (c - 1) / 26)
        col.prepend(QChar('A' + (c - 1) % 26));
    return QStringLiteral("%1!%2%3").arg(sheetAt(sheet).entry.name, col).arg(row);
}

bool BiffWorkbook::isModified() const
{
    if (!m_file)
        return false; // just saved
    if (m_streamPatched || (m_strings && m_strings->isModified()) || (m_book95 && m_book95->isModified()))
        return true;
    // Merges are tested apart from edits.empty(), so a change of merged cells alone also counts.
    for (const Sheet &s : m_sheets)
        if (!s.edits.empty() || s.edits.merges)
            return true;
    return false;
}

// Needs the workbook open. The whole file is built in memory before writeFile is called, so a
// failure while assembling leaves the target untouched.
void BiffWorkbook::writeTo(const QString &target)
{
    const std::string stream = assemble();
    std::string file = m_file->withStream(m_streamName, stream);
    // The copy's stream goes into the file that already holds the new main stream; starting from
    // m_file again would lose the first replacement.
    if (m_book95 && m_book95->isModified()) // the Excel 5.0/95 copy, in step
        file = cfb::CompoundFile(std::move(file), target).withStream(m_book95->m_streamName, m_book95->assemble());
    writeFile(target, [&](QIODevice &out) {
        // A short write counts as a failure too, and the exception leaves writeFile instead of
        // letting it finish.
        if (out.write(file.data(), qint64(file.size())) != qint64(file.size()))
            throwFileFailure(target, Message::tr("%1 cannot be written: %2."), fileReason(out));
    });
}

void BiffWorkbook::save()
{
    if (!isModified())
        return;
    // Edits are forgotten only after the write has succeeded; if it throws, they stay pending and
    // the save can be tried again.
    writeTo(path());
    forgetLoaded();
}

// The sheet entries and the globals stay, so names, kinds and states can still be asked for
// without opening the file again.
void BiffWorkbook::forgetLoaded()
{
    // The file on disk is the new truth, read again only when the workbook is used again.
    m_file.reset();
    m_book95.reset();
    m_book95Problem.clear();
    m_stream = std::string();
    m_strings.reset();
    m_streamPatched = false;
    for (Sheet &s : m_sheets) {
        s.index.reset();
        s.edits = SheetEdits();
        s.used = CellRange{1, 1, 0, 0};
    }
}

void BiffWorkbook::saveAs(const QString &target)
{
    if (isOwnFile(target))
        return save();
    // After a save nothing is loaded, yet writeTo needs the compound file, so an unchanged
    // workbook is read again before it is copied.
    ensureOpen();
    writeTo(target);
    // The workbook now belongs to target: its edits are saved, the original stays as it was.
    rebind(target);
    // Follows rebind, so the next use reads the target. Had writeTo thrown, the workbook would
    // still belong to its old path with its edits in place.
    forgetLoaded();
}

} // namespace wb::biff
