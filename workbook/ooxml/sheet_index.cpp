/*
 * Builds an index of a worksheet's XML by scanning its tags and recording byte offsets of rows and
 * cells, without decoding the cell values. build() first learns the namespace prefixes from the
 * root, since the element searches and the table scan depend on them, then locates sheetData,
 * reads the column styles and fills the row and cell vectors, for a big table in two halves side
 * by side. The scan rejects rows or cells that do not strictly ascend, and the lookups at the end
 * rely on that order for their binary searches. Offsets refer to the text given to build(), so
 * inheritedStyle() needs that same text.
 */
#include "sheet_index.h"

#include "xml_scan.h"
#include "../file_error.h"
#include "../workbook.h"
#include "../platform/os.h"
#include "../side_thread.h"

#include <algorithm>
#include <cstring>

namespace wb::ooxml {

namespace {

inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A view over the part's bytes for the scanning helpers; it owns nothing, so the text, path and
// part name must outlive it. Failures throw, so the helpers return only real positions and callers
// can add to them without checking.
struct Scanner
{
    const char *b;
    std::size_t n;
    const QString &path;
    const std::string &part;

    // what: a QT_TRANSLATE_NOOP("wb", …) text, translated only when it is thrown.
    [[noreturn]] void fail(const char *what) const
    {
        throwFileFailure(path, Message::tr("%1 is damaged: its part %2 is not a valid worksheet (%3)."), QString::fromStdString(part), Message::tr(what));
    }

    std::size_t find(std::string_view needle, std::size_t from) const
    {
        const std::size_t p = std::string_view(b, n).find(needle, from);
        if (p == std::string_view::npos)
            fail(QT_TRANSLATE_NOOP("wb", "unexpected end"));
        return p;
    }

    // The end of the start tag opened at lt ('>' position), honouring quoted values.
    std::size_t tagEnd(std::size_t lt) const
    {
        const std::size_t gt = startTagEnd(std::string_view(b, n), lt);
        if (gt == std::string_view::npos)
            fail(QT_TRANSLATE_NOOP("wb", "unterminated tag"));
        return gt;
    }

    // Skips a comment, processing instruction or CDATA section at lt; returns the position after.
    std::size_t skipSpecial(std::size_t lt) const
    {
        // The length is capped at what is left of the buffer; a view shorter than the marker
        // simply compares unequal.
        if (std::string_view(b + lt, std::min<std::size_t>(4, n - lt)) == "<!--")
            return find("-->", lt) + 3;
        if (b[lt + 1] == '?')
            return find("?>", lt) + 2;
        if (std::string_view(b + lt, std::min<std::size_t>(9, n - lt)) == "<![CDATA[")
            return find("]]>", lt) + 3;
        // Any other "<!" construct is passed like a tag, up to its '>'.
        return tagEnd(lt) + 1;
    }
};

// Reads a cell's start tag from just after "<c" to its '>' (returned): r and s, and whether it
// declares a namespace.
std::size_t scanCellTag(const Scanner &s, std::size_t i, int &column, uint32_t &style, bool &declares)
{
    // One attribute per pass. The output parameters are written only when their attribute is
    // present, so the caller's initial zeros and false mean "absent".
    for (;;) {
        while (i < s.n && isSpace(s.b[i]))
            ++i;
        if (i >= s.n)
            s.fail(QT_TRANSLATE_NOOP("wb", "unterminated tag"));
        if (s.b[i] == '>')
            return i;
        if (s.b[i] == '/') {
            // The position returned is that of '>' even for "/>", so the caller recognises an
            // empty cell by the '/' just before it.
            if (i + 1 < s.n && s.b[i + 1] == '>')
                return i + 1;
            s.fail(QT_TRANSLATE_NOOP("wb", "a malformed cell"));
        }
        const std::size_t nameBegin = i;
        while (i < s.n && s.b[i] != '=' && !isSpace(s.b[i]))
            ++i;
        const std::string_view name(s.b + nameBegin, i - nameBegin);
        // Moves over the '=' and any spaces around it to the opening quote.
        while (i < s.n && s.b[i] != '"' && s.b[i] != '\'')
            ++i;
        if (i >= s.n)
            s.fail(QT_TRANSLATE_NOOP("wb", "a malformed cell"));
        // The value ends at the same kind of quote that opened it, so an apostrophe inside double
        // quotes is part of the value.
        const char *close = static_cast<const char *>(std::memchr(s.b + i + 1, s.b[i], s.n - i - 1));
        if (!close)
            s.fail(QT_TRANSLATE_NOOP("wb", "a malformed cell"));
        const std::string_view value(s.b + i + 1, std::size_t(close - s.b) - i - 1);
        // Only the column is kept from the reference: the row number comes from the enclosing row
        // element.
        if (name == "r") {
            int row = 0;
            if (!parseCellRef(value, row, column))
                s.fail(QT_TRANSLATE_NOOP("wb", "a bad cell reference"));
        } else if (name == "s") {
            // Digits accumulate from the left: "12" gives 1, then 1 * 10 + 2 = 12.
            style = 0;
            for (char ch : value)
                if (ch >= '0' && ch <= '9')
                    style = style * 10 + uint32_t(ch - '0');
        } else if (name.size() >= 5 && name[0] == 'x' && name.compare(0, 5, "xmlns") == 0) {
            // Only noted here. The caller parses the tag a second time to check the declaration, a
            // cost that cells without one are spared.
            declares = true;
        }
        i = std::size_t(close - s.b) + 1;
    }
}

// Reads leading digits and stops at the first other character: "12a" gives 12. Empty text gives 0,
// which callers take as an absent row number or as no style.
uint32_t parseUInt(std::string_view v)
{
    uint32_t x = 0;
    for (char c : v) {
        if (c < '0' || c > '9')
            break;
        x = x * 10 + uint32_t(c - '0');
    }
    return x;
}

} // namespace

// Where a scan of the cell table stands, and what it fills.
struct SheetIndex::TableScan
{
    // References to the caller's containers. The two halves of a split scan are each given their
    // own set, so the threads never append to the same vector.
    std::vector<RowEntry> &rows;
    std::vector<CellEntry> &cells;
    RefBox &used, &stored;
    std::size_t pos;
    // Kept here and not in the scan's locals, so that a scan resumed after a stop goes on
    // numbering and checking rows from where it was.
    uint32_t lastRow = 0, lastColumn = 0;
    bool stopped = false;          // at stopAt, outside any row
    bool firstRowNumbered = false; // the first row it met names its number
    std::size_t close = 0;         // start of </sheetData>
};

// Prefixes are held with their colon, such as "x:", and the default namespace is the empty string,
// so they can be pasted straight into a tag to search for.
bool SheetIndex::isMainPrefix(std::string_view p) const
{
    if (p == prefix)
        return true;
    for (const std::string &other : otherPrefixes)
        if (p == other)
            return true;
    return false;
}

// Returns the lowest offset at which the element starts before to, under any of the main prefixes,
// or npos. Each prefix is searched only up to the best match so far, so a later prefix can only
// improve on it.
std::size_t SheetIndex::findElement(std::string_view xml, std::string_view local, std::size_t from, std::size_t to) const
{
    std::size_t best = std::string_view::npos;
    const auto search = [&](const std::string &p) {
        const std::string open = "<" + p + std::string(local);
        // Search only where a match can start: an element that is absent must not cost a scan
        // of the whole sheet.
        const std::size_t limit = std::min(to, best);
        // The window reaches one tag opening past the limit, so that a match starting just before
        // the limit still fits. A limit beyond the text is handled apart, which also keeps npos
        // from overflowing in the addition.
        const std::string_view window =
            limit >= xml.size() ? xml : xml.substr(0, std::min(xml.size(), limit + open.size()));
        for (std::size_t at = window.find(open, from); at != std::string_view::npos && at < limit;
             at = window.find(open, at + 1)) {
            // The character after the name must end it: a search for "col" also hits "<cols",
            // where 's' follows, and has to go on.
            const char after = at + open.size() < xml.size() ? xml[at + open.size()] : 0;
            if (isSpace(after) || after == '>' || after == '/') {
                best = at;
                return;
            }
        }
    };
    search(prefix);
    for (const std::string &p : otherPrefixes)
        search(p);
    return best;
}

void SheetIndex::checkDeclarations(std::string_view tag, const QString &path, const std::string &part) const
{
    // Only a declaration that changes what a prefix means for SpreadsheetML would make this
    // scan misread the elements inside; one that repeats the root's bindings is harmless.
    std::vector<Attribute> attrs;
    parseAttributes(tag, attrs);
    for (const Attribute &a : attrs) {
        // Accepts "xmlns" and "xmlns:…" but not a longer name that merely begins with those
        // letters.
        if (a.name.compare(0, 5, "xmlns") != 0 || (a.name.size() > 5 && a.name[5] != ':'))
            continue;
        // Brings the declared prefix into the stored form: "xmlns:x" becomes "x:", and plain
        // "xmlns" the empty prefix.
        const std::string p = a.name.size() == 5 ? std::string() : std::string(a.name.substr(6)) + ":";
        // The two sides differ in both harmful cases: a main prefix bound to another namespace,
        // and a new prefix bound to the main one. Either would make the scan miss or mistake
        // elements.
        if (isMainPrefix(p) != (a.value == m_namespace))
            throwFileFailure(path, Message::tr("%1 is not supported: its part %2 redefines namespace prefixes inside its rows."), part);
    }
}

// Picks the row tag at which a second scan may start, or npos to keep to a single scan. It is a
// plain text search, so the result is only a candidate that build() has to confirm.
std::size_t SheetIndex::splitPoint(std::string_view xml) const
{
    // Below a few megabytes the scan takes milliseconds: not worth a thread.
    constexpr std::size_t kMinSplit = 4u << 20;
    // A sheet with several main prefixes is not split, because the search below knows only one
    // spelling of the row tag.
    if (xml.size() - sheetDataTagEnd < kMinSplit || !otherPrefixes.empty() || platform::usableCores() < 2)
        return std::string_view::npos;
    const std::string open = "<" + prefix + "row";
    // Starts halfway through what follows the sheetData tag: with the tag ending at 1,000 and a
    // text of 9,001,000 bytes, at 4,501,000.
    for (std::size_t at = xml.find(open, sheetDataTagEnd + (xml.size() - sheetDataTagEnd) / 2);
         at != std::string_view::npos; at = xml.find(open, at + 1)) {
        const char after = at + open.size() < xml.size() ? xml[at + open.size()] : 0;
        // Tells a row from an element such as rowBreaks, whose name starts the same way.
        if (isSpace(after) || after == '>' || after == '/')
            return at;
    }
    return std::string_view::npos;
}

// The rows and cells from t.pos on, up to the end of the cell table or, when stopAt is a
// position, up to a tag starting there outside any row (t.stopped).
void SheetIndex::scanTable(std::string_view xml, const QString &path, const std::string &part, TableScan &t,
                           std::size_t stopAt) const
{
    Scanner s{xml.data(), xml.size(), path, part};
    auto &rows = t.rows;
    auto &cells = t.cells;
    auto &used = t.used;
    auto &stored = t.stored;
    std::vector<Attribute> attrs;
    std::string cellClose = "</" + prefix + "c>";
    const std::size_t pn = prefix.size();
    std::size_t pos = t.pos;
    RowEntry *row = nullptr;
    uint32_t &lastRow = t.lastRow, &lastColumn = t.lastColumn;
    for (;;) {
        const char *lt = static_cast<const char *>(std::memchr(s.b + pos, '<', s.n - pos));
        if (!lt || lt + 1 >= s.b + s.n)
            s.fail(QT_TRANSLATE_NOOP("wb", "unexpected end"));
        const std::size_t at = std::size_t(lt - s.b);
        // When the stop position lies in an open row or in something skipped whole, this never
        // holds and the scan runs on to the end of the table, so the result is complete without
        // the second half.
        if (at == stopAt && !row) {
            t.pos = at;
            t.stopped = true;
            return;
        }
        if (lt[1] == '!' || lt[1] == '?') {
            pos = s.skipSpecial(at);
            continue;
        }
        if (lt[1] == '/') {
            const std::size_t gt = s.tagEnd(at);
            const std::string_view qname = tagName(std::string_view(lt + 1, gt - at));
            // Closing tags of other namespaces are passed over, so a foreign element called
            // sheetData or row cannot end the table or the row.
            if (isMainPrefix(prefixOf(qname))) {
                const std::string_view name = localName(qname);
                if (name == "sheetData") {
                    t.close = at;
                    break;
                }
                // contentEnd is where the row's closing tag starts and end is just after it.
                // Clearing row marks the scan as outside any row again, which the stop test and
                // the nesting checks depend on.
                if (name == "row" && row) {
                    row->contentEnd = uint32_t(at);
                    row->end = uint32_t(gt + 1);
                    row = nullptr;
                }
            }
            pos = gt + 1;
            continue;
        }
        // The hot path: a cell element, recognised without building its name.
        bool isCell = at + 3 + pn < s.n && std::memcmp(lt + 1, prefix.data(), pn) == 0 && lt[1 + pn] == 'c'
            && (isSpace(lt[2 + pn]) || lt[2 + pn] == '>' || lt[2 + pn] == '/');
        // Length of the prefix this cell really uses; it differs from pn only when the slower test
        // below matches another main prefix.
        std::size_t cellPrefix = pn;
        if (!isCell && !otherPrefixes.empty()) {
            // A sheet that binds its namespace to more than one prefix.
            const std::size_t gt = s.tagEnd(at);
            const std::string_view qname = tagName(std::string_view(lt, gt + 1 - at));
            if (localName(qname) == "c" && isMainPrefix(prefixOf(qname))) {
                isCell = true;
                cellPrefix = prefixOf(qname).size();
                // The cell's end must be sought under its own prefix; the usual closing text is
                // put back once the cell is read.
                cellClose = "</" + std::string(prefixOf(qname)) + "c>";
            }
        }
        if (isCell) {
            if (!row)
                s.fail(QT_TRANSLATE_NOOP("wb", "a cell outside a row"));
            CellEntry c{0, 0, 0, uint32_t(at), 0};
            int col = 0;
            uint32_t style = 0;
            bool declares = false;
            // Skips '<', the prefix and 'c': for "<x:c r=" the prefix has two characters, so
            // reading starts at offset 4, just after the 'c'.
            const std::size_t gt = scanCellTag(s, at + 2 + cellPrefix, col, style, declares);
            if (declares)
                checkDeclarations(xml.substr(at, gt + 1 - at), path, part);
            if (col == 0)
                col = int(lastColumn) + 1; // r is optional: the next column
            // Columns must strictly ascend within a row, so duplicates are refused as well; find()
            // searches the row's cells by halving and would miss entries otherwise.
            if (uint32_t(col) <= lastColumn || col > kMaxColumns)
                s.fail(QT_TRANSLATE_NOOP("wb", "cells out of order"));
            lastColumn = uint32_t(col);
            c.column = uint16_t(col);
            if (s.b[gt - 1] == '/') {
                pos = gt + 1;
            } else {
                // Children (<v>, <f>, <is>) hold no raw '<' in their text but in a CDATA
                // section: every other '<' is a tag.
                for (std::size_t k = gt + 1;;) {
                    const char *q = static_cast<const char *>(std::memchr(s.b + k, '<', s.n - k));
                    if (!q || q + 2 >= s.b + s.n)
                        s.fail(QT_TRANSLATE_NOOP("wb", "unexpected end"));
                    k = std::size_t(q - s.b);
                    if (q[1] == '/') {
                        // Compared with the full closing text, so the end tags of children such as
                        // "</v>" do not end the cell.
                        if (xml.compare(k, cellClose.size(), cellClose) == 0) {
                            pos = k + cellClose.size();
                            break;
                        }
                        ++k;
                        continue;
                    }
                    if (q[1] == '!' || q[1] == '?') {
                        k = s.skipSpecial(k);
                        continue;
                    }
                    // Any child element counts as content, even an empty one; its text is not
                    // looked at.
                    c.flags |= HasValue;
                    // A short view is enough to recognise the one-letter name, and keeps the
                    // search for the end of the name from running through long text.
                    std::string_view child(q + 1, std::min<std::size_t>(s.n - k - 1, 64));
                    child = localName(child.substr(0, child.find_first_of(" \t\r\n/>")));
                    if (child == "f")
                        c.flags |= HasFormula;
                    ++k;
                }
            }
            if (cellPrefix != pn)
                cellClose = "</" + prefix + "c>";
            c.end = uint32_t(pos);
            // used covers cells with content or a style other than 0, stored covers every cell
            // element. An empty B2 without a style widens only stored; with s="3" it widens both.
            if (c.flags & HasValue || style != 0)
                used.add(int(row->row), col);
            stored.add(int(row->row), col);
            cells.push_back(c);
            ++row->cellCount;
            continue;
        }
        const std::size_t gt = s.tagEnd(at);
        const std::string_view tag(lt, gt + 1 - at);
        const std::string_view qname = tagName(tag);
        const bool selfClosing = lt[gt - at - 1] == '/';
        if (localName(qname) == "row" && isMainPrefix(prefixOf(qname))) {
            if (row)
                s.fail(QT_TRANSLATE_NOOP("wb", "a row inside a row"));
            if (!parseAttributes(tag, attrs))
                s.fail(QT_TRANSLATE_NOOP("wb", "a malformed row"));
            uint32_t r = 0;
            for (const Attribute &a : attrs) {
                if (a.name == "r")
                    r = parseUInt(a.value);
                else if (a.name.compare(0, 5, "xmlns") == 0)
                    checkDeclarations(tag, path, part);
            }
            // A scan that starts in mid-table has lastRow 0 and would number an unnumbered first
            // row 1, whatever rows came before it. build() reads this flag to discard such a
            // result.
            if (rows.empty())
                t.firstRowNumbered = r != 0;
            // The number is optional: a row without one follows the row before it, so after row 7
            // it becomes 8.
            if (r == 0)
                r = lastRow + 1;
            if (r <= lastRow || r > uint32_t(kMaxRows))
                s.fail(QT_TRANSLATE_NOOP("wb", "rows out of order"));
            lastRow = r;
            lastColumn = 0;
            // The content and row ends start out at the end of the tag. That is final for a
            // self-closing row; for others the closing tag sets them. The row's cells will begin
            // at the current end of the cell vector.
            rows.push_back({r, uint32_t(at), uint32_t(gt + 1), uint32_t(gt + 1), uint32_t(gt + 1),
                            uint32_t(cells.size()), 0, selfClosing});
            // The pointer into the vector stays valid while the row is open: a nested row is
            // refused above, so no push_back can move the entries before row is cleared.
            if (!selfClosing)
                row = &rows.back();
            pos = gt + 1;
            continue;
        }
        // Anything else (extLst in a row, an element of another namespace): skipped whole.
        if (selfClosing) {
            pos = gt + 1;
        } else {
            // Everything up to the closing tag is passed unread, so rows or cells nested in such
            // an element are not indexed.
            const std::string close = "</" + std::string(qname) + ">";
            pos = s.find(close, gt + 1) + close.size();
        }
    }
    if (row)
        s.fail(QT_TRANSLATE_NOOP("wb", "an unclosed row"));
    t.pos = pos;
    t.stopped = false;
}

void SheetIndex::build(std::string_view xml, const QString &path, const std::string &part)
{
    // Offsets are stored in 32 bits, so a larger part could not be addressed.
    if (xml.size() >= 0xffffffffu)
        throwFileFailure(path, Message::tr("%1 is too large: its part %2 exceeds 4 GiB."), QString::fromStdString(part));
    if (hasDoctype(xml))
        throwFileFailure(path, Message::tr("%1 is refused: its part %2 has a document type declaration."), QString::fromStdString(part));
    Scanner s{xml.data(), xml.size(), path, part};
    RootSpans root;
    if (!findRoot(xml, root))
        s.fail(QT_TRANSLATE_NOOP("wb", "no worksheet element"));
    const std::string_view rootTag = xml.substr(root.startBegin, root.startEnd - root.startBegin);
    if (localName(tagName(rootTag)) != "worksheet")
        s.fail(QT_TRANSLATE_NOOP("wb", "no worksheet element"));
    // The sheet's elements are those in its root's namespace, under whichever prefix.
    const std::vector<std::string> prefixes = rootPrefixes(rootTag, &m_namespace);
    prefix = prefixes.front();
    otherPrefixes.assign(prefixes.begin() + 1, prefixes.end());

    // Every later step hangs on this position: dimension and col are sought only before it, and
    // the table scan starts after its tag.
    const std::size_t sd = findElement(xml, "sheetData", root.startEnd);
    if (sd == std::string_view::npos)
        s.fail(QT_TRANSLATE_NOOP("wb", "no sheetData"));
    const std::size_t sdEnd = s.tagEnd(sd);
    sheetDataBegin = sd;
    sheetDataTagEnd = sdEnd + 1;
    sheetDataSelfClosing = xml[sdEnd - 1] == '/';
    checkDeclarations(xml.substr(sd, sheetDataTagEnd - sd), path, part);

    if (const std::size_t d = findElement(xml, "dimension", root.startEnd, sd); d != std::string_view::npos) {
        dimensionBegin = d;
        dimensionEnd = s.tagEnd(d) + 1;
    }
    // Each search resumes one byte after the last match and ends at sheetData. Columns with style
    // 0 are not kept, as inheritedStyle() answers 0 anyway when no range matches.
    for (std::size_t c = findElement(xml, "col", root.startEnd, sd); c != std::string_view::npos;
         c = findElement(xml, "col", c + 1, sd)) {
        const std::size_t gt = s.tagEnd(c);
        const std::string_view tag = xml.substr(c, gt + 1 - c);
        const uint32_t style = parseUInt(attributeValueOf(tag, "style"));
        if (style != 0)
            columnStyles.push_back({int(parseUInt(attributeValueOf(tag, "min"))), int(parseUInt(attributeValueOf(tag, "max"))), style});
    }

    // Reserving for the densest plausible sheet avoids regrowing a big vector; pages never
    // touched cost no memory.
    cells.reserve(xml.size() / 24);
    if (sheetDataSelfClosing) {
        // With no table to scan, the rows and cells stay empty, and the search for the protection
        // element starts at the tag itself.
        sheetDataClose = sd;
    } else {
        TableScan first{rows, cells, used, stored, sheetDataTagEnd};
        const std::size_t split = splitPoint(xml);
        if (split == std::string_view::npos) {
            scanTable(xml, path, part, first, std::string_view::npos);
        } else {
            // A big table is scanned in two halves side by side. The second starts at a row
            // tag past the middle, on the guess that it is one (not inside a comment or CDATA
            // section) and that the row names its number; the first half, scanning up to that
            // tag, tells whether it was. When the guess fails, or the second half finds the
            // sheet damaged, the first scan goes on alone, as without the split.
            std::vector<RowEntry> rows2;
            std::vector<CellEntry> cells2;
            RefBox used2, stored2;
            TableScan second{rows2, cells2, used2, stored2, split};
            bool secondOk = false;
            const auto scanSecond = [&] {
                try {
                    // No exception leaves the helper's work. A failure only drops its result; the
                    // first scan then reads that part again and reports any damage itself.
                    cells2.reserve((xml.size() - split) / 24);
                    scanTable(xml, path, part, second, std::string_view::npos);
                    secondOk = !rows2.empty() && rows2.front().begin == split && second.firstRowNumbered;
                } catch (...) {
                    secondOk = false;
                }
            };
            SideThread helper(scanSecond); // without a thread the first scan does it all
            scanTable(xml, path, part, first, helper.started() ? split : std::string_view::npos);
            // The second half's vectors and flags may be read only after this, when the helper has
            // finished writing them.
            helper.join();
            // If the first scan did not stop, it has read the whole table itself and the second
            // half's result is ignored.
            if (first.stopped) {
                // The order within each half is already checked; this checks it across the seam,
                // which neither scan could see.
                if (secondOk && rows2.front().row > first.lastRow) {
                    // The helper counted cells from 0 in its own vector, so its rows are shifted
                    // by the cells already here: with 500,000 of them, a firstCell of 3 becomes
                    // 500,003. The count must be taken before the insertion.
                    const uint32_t base = uint32_t(cells.size());
                    for (RowEntry &r : rows2)
                        r.firstCell += base;
                    rows.insert(rows.end(), rows2.begin(), rows2.end());
                    cells.insert(cells.end(), cells2.begin(), cells2.end());
                    used.add(used2);
                    stored.add(stored2);
                    first.close = second.close;
                } else {
                    // Goes on from the stop position with lastRow intact, adding to the rows and
                    // cells already found.
                    scanTable(xml, path, part, first, std::string_view::npos);
                }
            }
        }
        sheetDataClose = first.close;
    }

    if (const std::size_t p = findElement(xml, "sheetProtection", sheetDataClose); p != std::string_view::npos) {
        const std::size_t gt = s.tagEnd(p);
        std::vector<Attribute> attrs;
        if (parseAttributes(xml.substr(p, gt + 1 - p), attrs))
            for (const Attribute &a : attrs)
                if (a.name == "sheet")
                    protectedSheet = a.value == "1" || a.value == "true";
    }
}

// The style an absent cell takes: that of its row if the row applies one, otherwise that of the
// first column range containing it, otherwise 0. It does not look whether the cell itself is
// stored.
unsigned SheetIndex::inheritedStyle(std::string_view xml, int row, int column) const
{
    const std::size_t k = lowerRow(row);
    if (k < rows.size() && int(rows[k].row) == row) {
        const std::string_view tag = xml.substr(rows[k].begin, rows[k].tagEnd - rows[k].begin);
        // A row's s counts only when customFormat is set; without it the columns decide.
        const std::string_view custom = attributeValueOf(tag, "customFormat");
        if (custom == "1" || custom == "true")
            return parseUInt(attributeValueOf(tag, "s"));
    }
    for (const ColumnStyle &c : columnStyles)
        if (column >= c.first && column <= c.last)
            return c.style;
    return 0;
}

// Null when the row or the cell is not in the XML. The pointer leads into the cells vector, so it
// lasts only until that vector changes.
const CellEntry *SheetIndex::find(int row, int column) const
{
    const std::size_t k = lowerRow(row);
    if (k == rows.size() || int(rows[k].row) != row)
        return nullptr;
    // The row's cells lie together from firstCell on, cellCount of them, in ascending columns, so
    // only that slice is searched.
    const CellEntry *first = cells.data() + rows[k].firstCell;
    const CellEntry *last = first + rows[k].cellCount;
    const CellEntry *it = std::lower_bound(first, last, column,
                                           [](const CellEntry &c, int col) { return int(c.column) < col; });
    return it != last && it->column == column ? it : nullptr;
}

// Index of the first stored row numbered row or higher. With rows 2, 5 and 9, row 5 gives 1, row 6
// gives 2 and row 10 gives 3, the size, so callers must check both the bound and the number.
std::size_t SheetIndex::lowerRow(int row) const
{
    return std::size_t(std::lower_bound(rows.begin(), rows.end(), row,
                                        [](const RowEntry &r, int x) { return int(r.row) < x; })
                       - rows.begin());
}

} // namespace wb::ooxml
