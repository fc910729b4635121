#include "sheet_index.h"

#include "xml_scan.h"
#include "../file_error.h"
#include "../workbook.h"

#include <algorithm>
#include <cstring>

namespace wb::ooxml {

namespace {

inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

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
        if (std::string_view(b + lt, std::min<std::size_t>(4, n - lt)) == "<!--")
            return find("-->", lt) + 3;
        if (b[lt + 1] == '?')
            return find("?>", lt) + 2;
        if (std::string_view(b + lt, std::min<std::size_t>(9, n - lt)) == "<![CDATA[")
            return find("]]>", lt) + 3;
        return tagEnd(lt) + 1;
    }
};

// Reads a cell's start tag from just after "<c" to its '>' (returned): r and s only.
std::size_t scanCellTag(const Scanner &s, std::size_t i, int &column, uint32_t &style)
{
    for (;;) {
        while (i < s.n && isSpace(s.b[i]))
            ++i;
        if (i >= s.n)
            s.fail(QT_TRANSLATE_NOOP("wb", "unterminated tag"));
        if (s.b[i] == '>')
            return i;
        if (s.b[i] == '/') {
            if (i + 1 < s.n && s.b[i + 1] == '>')
                return i + 1;
            s.fail(QT_TRANSLATE_NOOP("wb", "a malformed cell"));
        }
        const std::size_t nameBegin = i;
        while (i < s.n && s.b[i] != '=' && !isSpace(s.b[i]))
            ++i;
        const std::string_view name(s.b + nameBegin, i - nameBegin);
        while (i < s.n && s.b[i] != '"' && s.b[i] != '\'')
            ++i;
        if (i >= s.n)
            s.fail(QT_TRANSLATE_NOOP("wb", "a malformed cell"));
        const char *close = static_cast<const char *>(std::memchr(s.b + i + 1, s.b[i], s.n - i - 1));
        if (!close)
            s.fail(QT_TRANSLATE_NOOP("wb", "a malformed cell"));
        const std::string_view value(s.b + i + 1, std::size_t(close - s.b) - i - 1);
        if (name == "r") {
            int row = 0;
            if (!parseCellRef(value, row, column))
                s.fail(QT_TRANSLATE_NOOP("wb", "a bad cell reference"));
        } else if (name == "s") {
            style = 0;
            for (char ch : value)
                if (ch >= '0' && ch <= '9')
                    style = style * 10 + uint32_t(ch - '0');
        }
        i = std::size_t(close - s.b) + 1;
    }
}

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

void SheetIndex::build(std::string_view xml, const QString &path, const std::string &part)
{
    if (xml.size() >= 0xffffffffu)
        throwFileFailure(path, Message::tr("%1 is too large: its part %2 exceeds 4 GiB."), QString::fromStdString(part));
    if (hasDoctype(xml))
        throwFileFailure(path, Message::tr("%1 is refused: its part %2 has a document type declaration."), QString::fromStdString(part));
    Scanner s{xml.data(), xml.size(), path, part};
    RootSpans root;
    if (!findRoot(xml, root) || localName(tagName(xml.substr(root.startBegin))) != "worksheet")
        s.fail(QT_TRANSLATE_NOOP("wb", "no worksheet element"));
    prefix = root.prefix;

    const std::string sheetDataTag = "<" + prefix + "sheetData";
    std::size_t sd = root.startEnd;
    for (;; sd += sheetDataTag.size()) {
        sd = xml.find(sheetDataTag, sd);
        if (sd == std::string_view::npos)
            s.fail(QT_TRANSLATE_NOOP("wb", "no sheetData"));
        const char after = sd + sheetDataTag.size() < xml.size() ? xml[sd + sheetDataTag.size()] : 0;
        if (isSpace(after) || after == '>' || after == '/')
            break;
    }
    const std::size_t sdEnd = s.tagEnd(sd);
    sheetDataBegin = sd;
    sheetDataTagEnd = sdEnd + 1;
    sheetDataSelfClosing = xml[sdEnd - 1] == '/';

    const std::string dimensionTag = "<" + prefix + "dimension";
    if (const std::size_t d = xml.substr(0, sd).find(dimensionTag); d != std::string_view::npos) {
        dimensionBegin = d;
        dimensionEnd = s.tagEnd(d) + 1;
    }
    const std::string colTag = "<" + prefix + "col";
    for (std::size_t c = xml.find(colTag); c != std::string_view::npos && c < sd; c = xml.find(colTag, c + 1)) {
        const char after = xml[c + colTag.size()];
        if (!isSpace(after) && after != '/' && after != '>')
            continue; // <cols>
        const std::size_t gt = s.tagEnd(c);
        const std::string_view tag = xml.substr(c, gt + 1 - c);
        const uint32_t style = parseUInt(attributeValueOf(tag, "style"));
        if (style != 0)
            columnStyles.push_back({int(parseUInt(attributeValueOf(tag, "min"))), int(parseUInt(attributeValueOf(tag, "max"))), style});
    }

    // Reserving for the densest plausible sheet avoids regrowing a big vector; pages never
    // touched cost no memory.
    cells.reserve(xml.size() / 24);
    std::vector<Attribute> attrs;
    const std::string cellClose = "</" + prefix + "c>";
    std::size_t pos = sheetDataTagEnd;
    RowEntry *row = nullptr;
    uint32_t lastRow = 0, lastColumn = 0;
    if (sheetDataSelfClosing) {
        sheetDataClose = sd;
    } else {
        for (;;) {
            const char *lt = static_cast<const char *>(std::memchr(s.b + pos, '<', s.n - pos));
            if (!lt || lt + 1 >= s.b + s.n)
                s.fail(QT_TRANSLATE_NOOP("wb", "unexpected end"));
            const std::size_t at = std::size_t(lt - s.b);
            if (lt[1] == '!' || lt[1] == '?') {
                pos = s.skipSpecial(at);
                continue;
            }
            if (lt[1] == '/') {
                const std::size_t gt = s.tagEnd(at);
                const std::string_view name = localName(std::string_view(lt + 2, gt - at - 2));
                if (name.substr(0, 9) == "sheetData") {
                    sheetDataClose = at;
                    break;
                }
                if (name.substr(0, 3) == "row" && row) {
                    row->contentEnd = uint32_t(at);
                    row->end = uint32_t(gt + 1);
                    row = nullptr;
                }
                pos = gt + 1;
                continue;
            }
            // The hot path: a cell element, recognised without building its name.
            const bool isCell = at + 3 + prefix.size() < s.n && std::memcmp(lt + 1, prefix.data(), prefix.size()) == 0 && lt[1 + prefix.size()] == 'c'
                && (isSpace(lt[2 + prefix.size()]) || lt[2 + prefix.size()] == '>' || lt[2 + prefix.size()] == '/');
            if (isCell) {
                if (!row)
                    s.fail(QT_TRANSLATE_NOOP("wb", "a cell outside a row"));
                CellEntry c{0, 0, 0, uint32_t(at), 0};
                int col = 0;
                uint32_t style = 0;
                const std::size_t gt = scanCellTag(s, at + 2 + prefix.size(), col, style);
                if (col == 0)
                    col = int(lastColumn) + 1; // r is optional: the next column
                if (uint32_t(col) <= lastColumn || col > kMaxColumns)
                    s.fail(QT_TRANSLATE_NOOP("wb", "cells out of order"));
                lastColumn = uint32_t(col);
                c.column = uint16_t(col);
                if (s.b[gt - 1] == '/') {
                    pos = gt + 1;
                } else {
                    // Children (<v>, <f>, <is>) hold no raw '<' in their text: every '<' is a tag.
                    for (std::size_t k = gt + 1;; ++k) {
                        const char *q = static_cast<const char *>(std::memchr(s.b + k, '<', s.n - k));
                        if (!q || q + 2 >= s.b + s.n)
                            s.fail(QT_TRANSLATE_NOOP("wb", "unexpected end"));
                        k = std::size_t(q - s.b);
                        if (q[1] == '/') {
                            if (xml.compare(k, cellClose.size(), cellClose) == 0) {
                                pos = k + cellClose.size();
                                break;
                            }
                            continue;
                        }
                        c.flags |= HasValue;
                        std::string_view child(q + 1, std::min<std::size_t>(s.n - k - 1, 64));
                        child = localName(child.substr(0, child.find_first_of(" \t\r\n/>")));
                        if (child == "f")
                            c.flags |= HasFormula;
                    }
                }
                c.end = uint32_t(pos);
                if (c.flags & HasValue || style != 0)
                    used.add(int(row->row), col);
                stored.add(int(row->row), col);
                cells.push_back(c);
                ++row->cellCount;
                continue;
            }
            const std::size_t gt = s.tagEnd(at);
            const std::string_view tag(lt, gt + 1 - at);
            const std::string_view name = localName(tagName(tag));
            const bool selfClosing = lt[gt - at - 1] == '/';
            if (name == "row") {
                if (row)
                    s.fail(QT_TRANSLATE_NOOP("wb", "a row inside a row"));
                if (!parseAttributes(tag, attrs))
                    s.fail(QT_TRANSLATE_NOOP("wb", "a malformed row"));
                uint32_t r = 0;
                for (const Attribute &a : attrs)
                    if (a.name == "r")
                        r = parseUInt(a.value);
                if (r == 0)
                    r = lastRow + 1;
                if (r <= lastRow || r > uint32_t(kMaxRows))
                    s.fail(QT_TRANSLATE_NOOP("wb", "rows out of order"));
                lastRow = r;
                lastColumn = 0;
                rows.push_back({r, uint32_t(at), uint32_t(gt + 1), uint32_t(gt + 1), uint32_t(gt + 1),
                                uint32_t(cells.size()), 0, selfClosing});
                if (!selfClosing)
                    row = &rows.back();
                pos = gt + 1;
                continue;
            }
            // Anything else (extLst in a row): skip the whole element.
            if (selfClosing) {
                pos = gt + 1;
            } else {
                const std::string close = "</" + std::string(tagName(tag)) + ">";
                pos = s.find(close, gt + 1) + close.size();
            }
        }
        if (row)
            s.fail(QT_TRANSLATE_NOOP("wb", "an unclosed row"));
    }

    const std::string protectionTag = "<" + prefix + "sheetProtection";
    if (const std::size_t p = xml.find(protectionTag, sheetDataClose); p != std::string_view::npos) {
        const std::size_t gt = s.tagEnd(p);
        if (parseAttributes(xml.substr(p, gt + 1 - p), attrs))
            for (const Attribute &a : attrs)
                if (a.name == "sheet")
                    protectedSheet = a.value == "1" || a.value == "true";
    }
}

unsigned SheetIndex::inheritedStyle(std::string_view xml, int row, int column) const
{
    const std::size_t k = lowerRow(row);
    if (k < rows.size() && int(rows[k].row) == row) {
        const std::string_view tag = xml.substr(rows[k].begin, rows[k].tagEnd - rows[k].begin);
        const std::string_view custom = attributeValueOf(tag, "customFormat");
        if (custom == "1" || custom == "true")
            return parseUInt(attributeValueOf(tag, "s"));
    }
    for (const ColumnStyle &c : columnStyles)
        if (column >= c.first && column <= c.last)
            return c.style;
    return 0;
}

const CellEntry *SheetIndex::find(int row, int column) const
{
    const std::size_t k = lowerRow(row);
    if (k == rows.size() || int(rows[k].row) != row)
        return nullptr;
    const CellEntry *first = cells.data() + rows[k].firstCell;
    const CellEntry *last = first + rows[k].cellCount;
    const CellEntry *it = std::lower_bound(first, last, column,
                                           [](const CellEntry &c, int col) { return int(c.column) < col; });
    return it != last && it->column == column ? it : nullptr;
}

std::size_t SheetIndex::lowerRow(int row) const
{
    return std::size_t(std::lower_bound(rows.begin(), rows.end(), row,
                                        [](const RowEntry &r, int x) { return int(r.row) < x; })
                       - rows.begin());
}

} // namespace wb::ooxml
