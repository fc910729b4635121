// Reading and writing cells of an .xlsx workbook: text forms, and the rules a write follows.
// Formulas (shared, array, calc chain) are in ooxml_formulas.cpp.
#include "ooxml_workbook.h"

#include "cell_read_ahead.h"
#include "rich_text_xml.h"
#include "xml_scan.h"
#include "../file_error.h"
#include "../text/date_text.h"
#include "../text/number_text.h"
#include "../text/xml_text.h"

#include <algorithm>

namespace wb::ooxml {

namespace {

QString utf8(const std::string &s)
{
    // ASCII, most cell texts, is widened in the same pass that checks it.
    if (s.empty())
        return QString::fromUtf8(s.data(), 0);
    QString out(int(s.size()), Qt::Uninitialized);
    QChar *d = out.data();
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80)
            return QString::fromUtf8(s.data(), int(s.size()));
        d[i] = QChar(c);
    }
    return out;
}

std::string_view trimmed(std::string_view v)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!v.empty() && blank(v.front()))
        v.remove_prefix(1);
    while (!v.empty() && blank(v.back()))
        v.remove_suffix(1);
    return v;
}

// The shared string a cell points at: digits only. An empty, missing or garbled index points
// nowhere (the cell reads empty), never at some other entry.
std::optional<std::size_t> sharedIndex(const CellXml &c)
{
    const std::string_view v = trimmed(c.value);
    if (c.type != "s" || !c.hasValue || v.empty() || v.size() > 9)
        return std::nullopt;
    std::size_t x = 0;
    for (char ch : v) {
        if (ch < '0' || ch > '9')
            return std::nullopt;
        x = x * 10 + std::size_t(ch - '0');
    }
    return x;
}

} // namespace

QString OoxmlWorkbook::textOf(const CellXml &c)
{
    if (c.type == "s") {
        const auto index = sharedIndex(c);
        return index ? sharedStrings().text(*index) : QString();
    }
    return *plainCellText(c, styles(), m_date1904);
}

std::optional<QString> plainCellText(const CellXml &c, const Styles &styles, bool date1904)
{
    const std::string_view t = c.type;
    if (t == "s")
        return std::nullopt;
    if (t == "str" || t == "e")
        return text::unescapeCellText(utf8(text::decodeXml(c.value)));
    if (t == "inlineStr")
        return text::unescapeCellText(utf8(inlineText(c.inlineXml)));
    if (t == "b") {
        // xsd:boolean; anything else is no value at all.
        const std::string_view v = trimmed(c.value);
        if (v == "1" || v == "true")
            return QStringLiteral("true");
        if (v == "0" || v == "false")
            return QStringLiteral("false");
        return QString();
    }
    if (t == "d")
        return text::isoDateToText(utf8(text::decodeXml(c.value)));
    if (!c.hasValue)
        return QString();
    if (text::isOwnNumberText(c.value) && !styles.isDate(c.style))
        return QString::fromLatin1(c.value.data(), int(c.value.size())); // most stored numbers
    const auto number = text::parseStoredNumber(c.value);
    if (!number)
        return QString(); // not a number: no value this cell can be said to hold
    if (styles.isDate(c.style))
        if (const auto date = text::serialToText(*number, date1904))
            return *date;
    char buf[text::kNumberTextMax];
    return QString::fromLatin1(buf, int(text::numberTextTo(*number, buf)));
}

CellRange OoxmlWorkbook::usedRange(int sheet)
{
    ensureOpen();
    const Worksheet *ws = worksheet(sheet);
    if (!ws)
        return CellRange{1, 1, 0, 0};
    const RefBox b = ws->usedBox();
    if (b.empty())
        return CellRange{};
    return CellRange{b.top, b.left, b.bottom, b.right};
}

QString OoxmlWorkbook::cellText(int sheet, int row, int column)
{
    ensureOpen();
    const Worksheet *ws = worksheet(sheet);
    if (!ws)
        return QString();
    const std::string_view xml = ws->cellXml(row, column);
    if (sheet == m_lastString.sheet && row == m_lastString.row && column == m_lastString.column && xml == m_lastString.xml)
        return m_lastString.text;
    CellXml c;
    if (!parseCellXml(xml, c))
        return QString();
    return textOf(c);
}

void OoxmlWorkbook::forEachCell(int sheet, const CellRange &range,
                                const std::function<void(int, int, const QString &)> &visit)
{
    ensureOpen();
    const Worksheet *ws = worksheet(sheet);
    if (!ws || range.isEmpty())
        return;
    RefBox box;
    box.add(range.top, range.left);
    box.add(range.bottom, range.right);
    // A big sheet is parsed on a second core while the visitor works (see CellReadAhead).
    std::unique_ptr<CellReadAhead> ahead;
    if (CellReadAhead::worthIt(ws->index().cells.size())) {
        const Styles *st = nullptr;
        try {
            st = &styles(); // loaded before the thread reads it
        } catch (const Error &) {
            // left to the cells that need it, as without the thread
        }
        if (st)
            ahead = std::make_unique<CellReadAhead>(ws->indexedXml(), ws->index(), box, *st, m_date1904);
    }
    const std::string_view original = ws->indexedXml();
    CellXml c;
    ws->forEachStored(box, [&](int row, int column, std::string_view xml) {
        const CellReadAhead::Cell *pre = nullptr;
        if (ahead && xml.data() >= original.data() && xml.data() < original.data() + original.size())
            pre = ahead->take(std::size_t(xml.data() - original.data()));
        QString text;
        if (pre) {
            if (!pre->parsed)
                return;
            text = pre->hasText ? pre->text : textOf(pre->xml);
        } else {
            if (!parseCellXml(xml, c))
                return;
            text = textOf(c);
        }
        if (!text.isEmpty())
            visit(row, column, text);
    });
}

Worksheet &OoxmlWorkbook::writableWorksheet(int sheet, int row, int column)
{
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        throw Error(fileSentence(path(), Message::tr("%1 has no cell at row %2, column %3."), row, column));
    Worksheet *ws = worksheet(sheet);
    if (!ws)
        throwRefusal(path(), Message::tr("%1 cannot take a value on sheet \"%2\": it is a chart sheet."), info(sheet).name);
    return *ws;
}

void OoxmlWorkbook::checkWritable(int sheet, int row, int column, const CellXml &current)
{
    const auto ref = [&] { return QString::fromLatin1(cellRef(row, column).c_str()); };
    for (const RefBox &box : arrayRanges(sheet))
        if (box.contains(row, column))
            throwRefusal(path(), Message::tr("%1 refuses the write to %2!%3: the cell is part of an array formula."), info(sheet).name, ref());
    if (m_sheets[std::size_t(sheet)].worksheet->index().protectedSheet && styles().isLocked(current.style))
        throwRefusal(path(), Message::tr("%1 refuses the write to %2!%3: the sheet is protected and the cell locked."), info(sheet).name, ref());
}

std::string OoxmlWorkbook::cellStartTag(const CellXml &current, int row, int column, std::string_view type,
                                        const std::string &p) const
{
    // Appended piece by piece into one buffer: one allocation per written cell.
    std::string tag;
    tag.reserve(p.size() + current.startTag.size() + 32);
    tag += '<';
    tag += p;
    tag += "c r=\"";
    tag += cellRef(row, column);
    tag += '"';
    const auto attribute = [&](std::string_view name, std::string_view value) {
        tag += ' ';
        tag += name;
        tag += "=\"";
        tag += value;
        tag += '"';
    };
    if (!current.startTag.empty()) {
        thread_local std::vector<Attribute> attrs;
        parseAttributes(current.startTag, attrs);
        for (const Attribute &a : attrs) {
            // The value's type and metadata go with the old value; style and the rest stay.
            if (a.name == "r" || a.name == "t" || a.name == "cm" || a.name == "vm")
                continue;
            attribute(a.name, a.value);
        }
    } else if (current.style != 0) { // a new cell with its row's or column's format
        attribute("s", std::to_string(current.style));
    }
    if (!type.empty())
        attribute("t", type);
    return tag;
}

void OoxmlWorkbook::setCellText(int sheet, int row, int column, const QString &text)
{
    writeCell(sheet, row, column, text, false);
}

void OoxmlWorkbook::setCellFormula(int sheet, int row, int column, const QString &formula)
{
    writeCell(sheet, row, column, formula, formula.startsWith(QLatin1Char('=')));
}

RichText OoxmlWorkbook::cellRichText(int sheet, int row, int column)
{
    ensureOpen();
    const Worksheet *ws = worksheet(sheet);
    CellXml c;
    if (!ws || !parseCellXml(ws->cellXml(row, column), c))
        return RichText();
    if (const auto shared = sharedIndex(c)) {
        const std::size_t index = *shared;
        const std::string_view item = sharedStrings().itemXml(index);
        if (!item.empty()) {
            RichText rich = parseRichItem(item);
            rich.text = sharedStrings().text(index); // the table's own reading of the text
            return rich;
        }
    } else if (c.type == "inlineStr" && !c.hasFormula) {
        RichText rich = parseRichItem(c.inlineXml);
        rich.text = textOf(c);
        return rich;
    }
    return RichText{textOf(c), {}, {}};
}

void OoxmlWorkbook::setCellRichText(int sheet, int row, int column, const RichText &text)
{
    if (text.isPlain() && text.phoneticProperties.empty())
        writeCell(sheet, row, column, text.text, false);
    else
        writeCell(sheet, row, column, text.text, false, &text);
}

void OoxmlWorkbook::writeCell(int sheet, int row, int column, const QString &input, bool formula, const RichText *rich)
{
    ensureOpen();
    m_lastString.sheet = -1;
    Worksheet &ws = writableWorksheet(sheet, row, column);
    const std::string old(ws.cellXml(row, column)); // a copy: the overlay may move it
    CellXml cur;
    const bool exists = !old.empty() && parseCellXml(old, cur);
    if (!exists)
        cur.style = ws.inheritedStyle(row, column); // a new cell takes its row's or column's format
    checkWritable(sheet, row, column, cur);
    if (formula ? exists && cur.hasFormula && formulaOf(sheet, row, column, cur) == input.mid(1)
                : !(exists && cur.hasFormula) && (exists ? textOf(cur) : QString()) == input)
        return; // nothing changes: nothing to write

    QString text = input;
    bool header = false;
    SheetInfo &s = m_sheets[std::size_t(sheet)];
    if (!s.tables)
        s.tables = loadTables(*m_package, s.part);
    for (Table &t : *s.tables) {
        if (t.isHeaderCell(row, column)) {
            // A header cell must show its column's name: rename the column, and show the
            // name it got (made unique). Headers hold text, never formulas.
            text = renameColumn(sheet, t, column, text);
            header = true;
            formula = false;
        }
    }

    const std::string &p = ws.prefix();
    // <c ...><child>content</child></c>, built in one string.
    const auto element = [&](std::string_view type, const char *child, std::string_view content) {
        std::string x = cellStartTag(cur, row, column, type, p);
        x.reserve(x.size() + content.size() + 2 * p.size() + 16);
        x += "><";
        x += p;
        x += child;
        x += '>';
        x += content;
        x += "</";
        x += p;
        x += child;
        x += "></";
        x += p;
        x += "c>";
        return x;
    };
    std::string xml;
    bool plainString = false; // written as a shared string that reads back as `text`
    SharedStrings &sst = sharedStrings();
    std::optional<double> number;
    char digits[text::kNumberTextMax];
    if (formula) {
        // A formula has no escape for characters XML cannot hold: refuse rather than write a
        // file no reader can open.
        for (int i = 0; i < text.size(); ++i) {
            const ushort u = text.at(i).unicode();
            const bool pairedHigh = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
            if (pairedHigh) {
                ++i;
                continue;
            }
            if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u >= 0xFFFE || text.at(i).isSurrogate())
                throwRefusal(path(), Message::tr("%1 cannot store the formula for %2: it holds a control character."), QString::fromLatin1(cellRef(row, column).c_str()));
        }
        xml = element({}, "f", text::escapeXml(text.mid(1).toStdString()));
        m_fullCalcOnLoad = true;
    } else if (text.isEmpty()) {
        if (exists && cur.style != 0)
            xml = cellStartTag(cur, row, column, {}, p) + "/>"; // keeps its format, loses its value
    } else if (header || styles().isText(cur.style)) {
        // A string with runs is a new entry: others that used the old one keep it.
        plainString = !(rich && rich->text == text);
        const std::size_t index = plainString ? sst.indexFor(text) : sst.appendRich(text, richItemXml(*rich));
        sst.addReferences(1);
        xml = element("s", "v", std::to_string(index));
    } else if (exists && cur.type == "b" && !cur.hasFormula
               && (text == QLatin1String("true") || text == QLatin1String("false"))) {
        xml = element("b", "v", text == QLatin1String("true") ? "1" : "0");
    } else if (styles().isDate(cur.style) && (number = text::serialFromText(text, m_date1904))) {
        xml = element({}, "v", std::string_view(digits, text::numberTextTo(*number, digits)));
    } else if ((number = text::numberFromOwnText(text))
               && !(styles().isDate(cur.style) && text::serialToText(*number, m_date1904))) {
        // (In a date cell a plain number would read back as a date: it stays text.)
        xml = element({}, "v", std::string_view(digits, text::numberTextTo(*number, digits)));
    } else {
        // A string with runs is a new entry: others that used the old one keep it.
        plainString = !(rich && rich->text == text);
        const std::size_t index = plainString ? sst.indexFor(text) : sst.appendRich(text, richItemXml(*rich));
        sst.addReferences(1);
        xml = element("s", "v", std::to_string(index));
    }
    if (exists && sharedIndex(cur))
        sst.addReferences(-1);
    forgetFormula(sheet, row, column, cur);
    // The entry holds the text as UTF-8, which gives back any text but one with a lone
    // surrogate; such texts are read back the long way.
    if (plainString && std::none_of(text.constBegin(), text.constEnd(), [](QChar c) { return c.isSurrogate(); })) {
        m_lastString.sheet = sheet;
        m_lastString.row = row;
        m_lastString.column = column;
        m_lastString.xml.assign(xml); // in the same buffer from one write to the next
        m_lastString.text = text;
    }
    ws.setCellXml(row, column, std::move(xml));
}

} // namespace wb::ooxml
