// Reading cells of an XML Spreadsheet 2003 workbook and writing them in place: a written cell's
// element is replaced (its attributes and other children kept), a new cell or row is spliced
// in at its place with explicit indexes, so that every cell after it keeps its position.
#include "xmlss_workbook.h"

#include "../file_error.h"
#include "../platform/atomic_file.h"
#include "../ooxml/xml_scan.h"
#include "../text/date_text.h"
#include "../text/number_format.h"
#include "../text/number_text.h"
#include "../text/xml_text.h"

#include <QTextCodec>
#include <pugixml.hpp>

#include <algorithm>

namespace wb::xmlss {

namespace {

using ooxml::localName;

std::string escaped(const QString &text, bool attribute)
{
    // Line breaks inside an attribute would be normalised away by readers: written as references.
    std::string out = text::escapeXml(text.toStdString(), attribute);
    return out;
}

bool meets(const CellRange &a, int row, int column) { return a.contains(row, column); }

} // namespace

// Sheets count from 0 here but from 1 in the message: index 3 in a workbook of three sheets is
// reported as number 4. The reference lasts until the next index(), which rebuilds m_sheets.
const XmlSsWorkbook::Sheet &XmlSsWorkbook::sheetAt(int sheet) const
{
    if (sheet < 0 || sheet >= int(m_sheets.size()))
        throw Error(fileSentence(path(), Message::tr("%1 has no sheet number %2."), sheet + 1));
    return m_sheets[std::size_t(sheet)];
}

QString XmlSsWorkbook::sheetName(int sheet) const { return sheetAt(sheet).name; }
SheetState XmlSsWorkbook::sheetState(int sheet) const { return sheetAt(sheet).state; }
std::vector<CellRange> XmlSsWorkbook::mergedRanges(int sheet) { return sheetAt(sheet).merges; }

// A binary search by row, then column, which works because index() refuses cells out of order. It
// sees the cells as m_xml stores them and not the overlay, so current text has to come from
// cellText(). Null means m_xml has no such cell; a pointer lasts until the next index().
const XmlSsWorkbook::Cell *XmlSsWorkbook::find(int sheet, int row, int column) const
{
    const std::vector<Cell> &cells = sheetAt(sheet).cells;
    const auto it = std::lower_bound(cells.begin(), cells.end(), std::make_pair(row, column), [](const Cell &c, const std::pair<int, int> &key) {
        return std::make_pair(c.row, c.column) < key;
    });
    return it != cells.end() && it->row == row && it->column == column ? &*it : nullptr;
}

int XmlSsWorkbook::styleKind(const std::string &style) const
{
    // A cell without a style of its own has the Default one.
    const auto kind = m_styleKinds.find(style.empty() ? std::string("Default") : style);
    return kind == m_styleKinds.end() ? int(text::NumberFormatKind::Other) : kind->second;
}

CellRange XmlSsWorkbook::usedRange(int sheet)
{
    const Sheet &s = sheetAt(sheet);
    // The box starts out empty (bottom < top), so that the first cell sets all four sides.
    // Starting from A1 would stretch a box such as C3:D5 to A1:D5.
    CellRange box{1, 1, 0, 0};
    const auto add = [&](int row, int column) {
        if (box.isEmpty()) {
            box = CellRange{row, column, row, column};
            return;
        }
        box.top = std::min(box.top, row);
        box.left = std::min(box.left, column);
        box.bottom = std::max(box.bottom, row);
        box.right = std::max(box.right, column);
    };
    for (const Cell &c : s.cells)
        add(c.row, c.column);
    for (const auto &[key, written] : m_overlay)
        if (std::get<0>(key) == sheet)
            add(std::get<1>(key), std::get<2>(key));
    return box.isEmpty() ? CellRange{1, 1, 1, 1} : box;
}

QString XmlSsWorkbook::cellText(int sheet, int row, int column)
{
    const auto it = m_overlay.find({sheet, row, column});
    if (it != m_overlay.end())
        return it->second.text;
    const Cell *c = find(sheet, row, column);
    return c ? c->text : QString();
}

// Walking the stored cells meets the rewritten ones too, since setCellText() puts a cell into the
// overlay when m_xml already stores it and splices a new one in at once. visit must not write new
// cells to this workbook, as that rebuilds the list being walked.
void XmlSsWorkbook::forEachCell(int sheet, const CellRange &range, const std::function<void(int, int, const QString &)> &visit)
{
    for (const Cell &c : sheetAt(sheet).cells) {
        if (!range.contains(c.row, c.column))
            continue;
        const QString text = cellText(sheet, c.row, c.column);
        if (!text.isEmpty())
            visit(c.row, c.column, text);
    }
}

QString XmlSsWorkbook::cellFormula(int sheet, int row, int column)
{
    // Formulas are kept as the file stores them (R1C1 notation).
    if (!m_overlay.count({sheet, row, column}))
        if (const Cell *c = find(sheet, row, column); c && !c->formula.isEmpty())
            return c->formula.startsWith(QLatin1Char('=')) ? c->formula : QLatin1Char('=') + c->formula;
    // Reached for a rewritten cell, whose stored formula no longer counts, as well as for a cell
    // without a formula.
    return cellText(sheet, row, column);
}

bool XmlSsWorkbook::hasFormula(int sheet, int row, int column)
{
    if (m_overlay.count({sheet, row, column}))
        return false; // written cells hold values
    const Cell *c = find(sheet, row, column);
    return c && !c->formula.isEmpty();
}

void XmlSsWorkbook::setCellFormula(int sheet, int row, int column, const QString &formula)
{
    if (formula.startsWith(QLatin1Char('=')))
        throwRefusal(path(), Message::tr("%1 refuses the formula for %2!%3: formulas cannot be written into XML spreadsheets."),
                     sheetAt(sheet).name, rangeText(CellRange{row, column, row, column}));
    setCellText(sheet, row, column, formula);
}

// The new element of a cell: its old attributes but the formula, a Data child for the text,
// its other children (a comment, named ranges) kept.
std::string XmlSsWorkbook::cellElement(const Cell *old, int row, int column, const QString &text, QString &shown) const
{
    const std::string &a = m_ssPrefix;
    std::string cellName = m_elementPrefix + "Cell", dataName = m_elementPrefix + "Data", kept, startAttributes;
    std::string style;
    std::string oldType;
    if (old) {
        const std::string element = m_xml.substr(old->begin, old->end - old->begin);
        pugi::xml_document frag;
        frag.load_buffer(element.data(), element.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
        const pugi::xml_node cell = frag.first_child();
        cellName = cell.name();
        for (const pugi::xml_attribute at : cell.attributes()) {
            const std::string_view n = localName(at.name());
            if (n == "Formula" || n == "ArrayRange")
                continue;
            startAttributes += " " + std::string(at.name()) + "=\"" + text::escapeXml(at.value(), true) + "\"";
        }
        for (const pugi::xml_node c : cell.children()) {
            if (c.type() != pugi::node_element)
                continue;
            if (localName(c.name()) == "Data") {
                dataName = c.name();
                continue;
            }
            if (localName(c.name()) == "PhoneticText")
                continue; // the reading of the old text
            // Kept as written: from its '<' to its end in the element's own bytes.
            const std::size_t begin = element.rfind('<', std::size_t(c.offset_debug()));
            const std::size_t gt = ooxml::startTagEnd(element, begin);
            std::size_t end = gt + 1;
            if (element[gt - 1] != '/')
                end = element.find('>', ooxml::findEndTag(element, gt + 1, c.name())) + 1;
            kept += element.substr(begin, end - begin);
        }
        style = old->style;
        oldType = old->type;
    } else {
        startAttributes = " " + a + "Index=\"" + std::to_string(column) + "\"";
    }
    if (m_declareSs && !old)
        startAttributes += " xmlns:ss=\"" + std::string(kNamespace) + "\"";
    Q_UNUSED(row);

    const bool textStyle = styleKind(style) == int(text::NumberFormatKind::Text);
    const bool dateStyle = styleKind(style) == int(text::NumberFormatKind::Date);
    std::string type, value;
    shown = text;
    std::optional<double> number;
    if (text.isEmpty()) {
        // No Data: the cell keeps its format and loses its value.
    } else if (textStyle) {
        type = "String";
        value = escaped(text, false);
    } else if (oldType == "Boolean" && (text == QLatin1String("true") || text == QLatin1String("false"))) {
        type = "Boolean";
        value = text == QLatin1String("true") ? "1" : "0";
    } else if ((oldType == "DateTime" || dateStyle) && text::serialFromText(text, false)) {
        // A date written back into a date cell stays a date, in the file's own form.
        type = "DateTime";
        QString iso = text;
        if (iso.size() == 8) // a time of day alone
            iso = QStringLiteral("1899-12-31T") + iso;
        else if (iso.size() == 10)
            iso += QStringLiteral("T00:00:00");
        else
            iso[10] = QLatin1Char('T');
        value = (iso + QStringLiteral(".000")).toStdString();
    } else if ((number = text::numberFromOwnText(text)) && !dateStyle) {
        type = "Number";
        value = text::numberText(*number);
    } else {
        type = "String";
        value = escaped(text, false);
    }
    std::string xml = "<" + cellName + startAttributes + ">";
    if (!type.empty())
        xml += "<" + dataName + " " + a + "Type=\"" + type + "\">" + value + "</" + dataName + ">";
    xml += kept + "</" + cellName + ">";
    if (type.empty() && kept.empty())
        xml = "<" + cellName + startAttributes + "/>";
    return xml;
}

// The checks on sheet, bounds, array formulas, protection and encoding come before the first
// change. A stored cell then goes into m_overlay, replacing an earlier rewrite of it, and m_xml
// stays as it is until the rewrites are spliced in.
void XmlSsWorkbook::setCellText(int sheet, int row, int column, const QString &text)
{
    const Sheet &s = sheetAt(sheet);
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        throw Error(fileSentence(path(), Message::tr("%1 has no cell at row %2, column %3."), row, column));
    const QString where = rangeText(CellRange{row, column, row, column});
    for (const CellRange &a : s.arrays)
        if (meets(a, row, column))
            throwRefusal(path(), Message::tr("%1 refuses the write to %2!%3: the cell is part of an array formula."), s.name, where);
    if (s.protectedContents)
        throwRefusal(path(), Message::tr("%1 refuses the write to %2!%3: the sheet is protected and the cell locked."), s.name, where);
    // Over a formula an equal text is still written, as it replaces the formula by a value.
    // Emptying a cell that is not stored ends here, so no empty element is added for it.
    if (cellText(sheet, row, column) == text && !hasFormula(sheet, row, column))
        return;
    // writeTo() encodes the whole file with this codec, and a character it lacks would be lost
    // there. Here the write can still be refused and the cell named.
    if (m_codec && !m_codec->canEncode(text))
        throwRefusal(path(), Message::tr("%1 refuses the write to %2!%3: the file's encoding %4 cannot hold the new text."), s.name, where,
                     QString::fromLatin1(m_codec->name()));
    // The new element is built from the one in m_xml even when the cell was rewritten before, so
    // rewrites do not pile up. A Boolean cell set to "x" and then to "true" is a Boolean again.
    const Cell *old = find(sheet, row, column);
    Written w;
    w.xml = cellElement(old, row, column, text, w.text);
    if (old) {
        m_overlay[{sheet, row, column}] = std::move(w);
        return;
    }
    insertCell(sheet, row, column, w.xml);
}

// A new cell goes into the file at once (earlier rewrites spliced in first), and the file is
// read again: new cells are rare (a write past the stored cells), rewrites the common case.
void XmlSsWorkbook::insertCell(int sheet, int row, int column, const std::string &cellXml)
{
    std::string xml = spliced();
    const Sheet &s = sheetAt(sheet);
    const std::string &a = m_ssPrefix;
    const std::string &p = m_elementPrefix;
    // Where it goes, and what must change around it, all as offsets into the spliced bytes;
    // the spans of m_sheets are offsets into m_xml, which differ once rewrites are spliced:
    // splice rewrites in first, read again, then work on fresh spans.
    if (xml != m_xml) {
        m_xml = std::move(xml);
        m_overlay.clear();
        m_changed = true;
        index();
        return insertCell(sheet, row, column, cellXml);
    }
    std::vector<std::pair<std::size_t, std::string>> inserts;             // at, text
    std::vector<std::pair<std::size_t, std::size_t>> tagRewrites;         // start tag to give an explicit index
    std::vector<std::string> tagIndexes;
    const auto explicitIndex = [&](std::size_t begin, int index) {
        tagRewrites.emplace_back(begin, ooxml::startTagEnd(m_xml, begin) + 1);
        tagIndexes.push_back(std::to_string(index));
    };

    const Row *target = nullptr;
    const Row *after = nullptr; // the first row past it
    for (const Row &r : s.rows) {
        if (r.index <= row && row <= r.index + r.span) {
            // A repeated row that holds cells would need them copied into the split rows.
            if (r.span > 0 && std::any_of(s.cells.begin(), s.cells.end(), [&](const Cell &c) { return c.row == r.index; }))
                throwRefusal(path(), Message::tr("%1 refuses the write to %2!%3: the row is one of a group of repeated rows."), s.name,
                             rangeText(CellRange{row, column, row, column}));
            target = &r;
        } else if (r.index > row && !after) {
            after = &r;
        }
    }
    if (target && target->span > 0) {
        // The row stands for rows index..index+span: split it, as Excel saves such rows, into
        // the repeat before the written row, the written row alone, and the repeat after it.
        const std::size_t rowEnd = target->close == std::string::npos ? target->startEnd : m_xml.find('>', target->close) + 1;
        const std::string_view open(m_xml.data() + target->begin, target->startEnd - target->begin);
        const std::string span = a + "Span", index = a + "Index";
        const auto repeat = [&](int rows, bool keepIndex) {
            std::vector<std::pair<std::string, std::string>> set;
            std::vector<std::string_view> remove;
            if (rows > 1)
                set.emplace_back(span, std::to_string(rows - 1));
            else
                remove.push_back(span);
            if (!keepIndex)
                remove.push_back(index);
            std::string tag = ooxml::rewriteStartTag(open, set, remove);
            if (tag.compare(tag.size() - 2, 2, "/>") != 0)
                tag.insert(tag.size() - 1, "/");
            return tag;
        };
        // The rows of the file go one a line, indented: the split ones too.
        std::string separator;
        const std::size_t lineStart = m_xml.rfind('\n', target->begin);
        if (lineStart != std::string::npos
            && m_xml.find_first_not_of(" \t", lineStart + 1) == target->begin)
            separator = (lineStart > 0 && m_xml[lineStart - 1] == '\r' ? "\r\n" : "\n")
                + m_xml.substr(lineStart + 1, target->begin - lineStart - 1);
        const int first = target->index, last = target->index + target->span;
        std::string rows;
        if (row > first)
            rows += repeat(row - first, true) + separator;
        // A row after a repeat names its index, as Excel writes it (and LibreOffice needs it).
        std::vector<std::pair<std::string, std::string>> set;
        if (row - first > 1)
            set.emplace_back(index, std::to_string(row));
        std::vector<std::string_view> remove{span};
        if (row - first == 1)
            remove.push_back(index); // follows the single row before it
        std::string written = ooxml::rewriteStartTag(open, set, remove);
        if (written.compare(written.size() - 2, 2, "/>") == 0)
            written.erase(written.size() - 2, 1);
        rows += written + cellXml + "</" + std::string(ooxml::tagName(open)) + ">";
        if (row < last)
            rows += separator + repeat(last - row, false);
        tagRewrites.emplace_back(target->begin, rowEnd);
        tagIndexes.push_back(rows);
        if (last - row > 1 && after && !after->explicitIndex)
            explicitIndex(after->begin, after->index);
    } else if (target) {
        const Cell *next = nullptr;
        for (const Cell &c : s.cells)
            if (c.row == row && c.column > column && (!next || c.column < next->column))
                next = &c;
        if (next) {
            const std::size_t gt = ooxml::startTagEnd(m_xml, next->begin);
            if (ooxml::attributeValueOf(std::string_view(m_xml).substr(next->begin, gt + 1 - next->begin), a + "Index").empty())
                explicitIndex(next->begin, next->column);
            inserts.emplace_back(next->begin, cellXml);
        } else if (target->close != std::string::npos) {
            inserts.emplace_back(target->close, cellXml);
        } else { // <Row .../>
            const std::string rowTag = std::string(ooxml::tagName(std::string_view(m_xml).substr(target->begin, target->startEnd - target->begin)));
            std::string open = m_xml.substr(target->begin, target->startEnd - target->begin);
            open.erase(open.size() - 2, 1); // "/>" -> ">"
            while (open.size() > 1 && open[open.size() - 2] == ' ')
                open.erase(open.size() - 2, 1);
            tagRewrites.emplace_back(target->begin, target->startEnd);
            tagIndexes.push_back(open + cellXml + "</" + rowTag + ">");
        }
    } else {
        const std::string newRow = "<" + p + "Row " + a + "Index=\"" + std::to_string(row) + "\">" + cellXml + "</" + p + "Row>";
        if (after) {
            if (!after->explicitIndex)
                explicitIndex(after->begin, after->index);
            inserts.emplace_back(after->begin, newRow);
        } else if (s.tableBegin != std::string::npos && s.tableClose != std::string::npos) {
            inserts.emplace_back(s.tableClose, newRow);
        } else if (s.tableBegin != std::string::npos) { // <Table .../>
            std::string open = m_xml.substr(s.tableBegin, s.tableStartEnd - s.tableBegin);
            open.erase(open.size() - 2, 1);
            tagRewrites.emplace_back(s.tableBegin, s.tableStartEnd);
            tagIndexes.push_back(open + newRow + "</" + std::string(ooxml::tagName(open)) + ">");
        } else {
            // No table yet: one goes first among the worksheet's children, after its names.
            std::size_t at = s.startEnd;
            const std::size_t names = m_xml.find("<" + p + "Names", s.startEnd);
            if (names != std::string::npos && names < s.close)
                at = m_xml.find("Names>", names + 6) + 6;
            const std::string table = "<" + p + "Table>" + newRow + "</" + p + "Table>";
            if (s.close == s.startEnd && m_xml[s.startEnd - 2] == '/') { // <Worksheet .../>
                std::string open = m_xml.substr(s.begin, s.startEnd - s.begin);
                open.erase(open.size() - 2, 1);
                tagRewrites.emplace_back(s.begin, s.startEnd);
                tagIndexes.push_back(open + table + "</" + std::string(ooxml::tagName(open)) + ">");
            } else {
                inserts.emplace_back(at, table);
            }
        }
    }
    // The table's declared size must take the new cell, or readers refuse the file.
    if (s.tableBegin != std::string::npos && (tagRewrites.empty() || tagRewrites.back().first != s.tableBegin)) {
        const std::string_view open(m_xml.data() + s.tableBegin, s.tableStartEnd - s.tableBegin);
        std::vector<std::pair<std::string, std::string>> set;
        const auto grow = [&](const char *name, int needed) {
            const std::string_view v = ooxml::attributeValueOf(open, a + name);
            if (!v.empty() && QString::fromLatin1(v.data(), int(v.size())).toInt() < needed)
                set.emplace_back(a + name, std::to_string(needed));
        };
        grow("ExpandedRowCount", row);
        grow("ExpandedColumnCount", column);
        if (!set.empty()) {
            tagRewrites.emplace_back(s.tableBegin, s.tableStartEnd);
            tagIndexes.push_back(ooxml::rewriteStartTag(open, set));
        }
    }
    // Apply from the end of the file backwards, so that earlier offsets stay true.
    struct Edit
    {
        std::size_t begin, end;
        std::string text;
    };
    std::vector<Edit> edits;
    for (const auto &[at, text] : inserts)
        edits.push_back({at, at, text});
    for (std::size_t i = 0; i < tagRewrites.size(); ++i) {
        const auto [begin, end] = tagRewrites[i];
        std::string text = tagIndexes[i];
        if (text.find('<') == std::string::npos) // an index for a following cell or row
            text = ooxml::rewriteStartTag(std::string_view(m_xml).substr(begin, end - begin), {{a + "Index", text}});
        edits.push_back({begin, end, text});
    }
    // At one place a rewritten start tag goes first, then what is inserted before it.
    std::sort(edits.begin(), edits.end(), [](const Edit &x, const Edit &y) { return x.begin != y.begin ? x.begin > y.begin : x.end > y.end; });
    for (const Edit &e : edits)
        m_xml.replace(e.begin, e.end - e.begin, e.text);
    m_changed = true;
    index();
}

// Builds the text with the rewrites in place and leaves m_xml alone. An overlay key has to name a
// stored cell, because the result of find() is used without a null test; setCellText() sees to
// that.
std::string XmlSsWorkbook::spliced() const
{
    if (m_overlay.empty())
        return m_xml;
    std::vector<std::pair<const Cell *, const std::string *>> order;
    for (const auto &[key, written] : m_overlay)
        order.emplace_back(find(std::get<0>(key), std::get<1>(key), std::get<2>(key)), &written.xml);
    std::sort(order.begin(), order.end(), [](const auto &x, const auto &y) { return x.first->begin < y.first->begin; });
    std::string out;
    out.reserve(m_xml.size() + 64 * order.size());
    std::size_t at = 0;
    // at is where copying goes on. With cells at 100 to 140 and 200 to 230, the output is bytes 0
    // to 100, the first rewrite, 140 to 200, the second rewrite, then the rest from 230.
    for (const auto &[cell, xml] : order) {
        out.append(m_xml, at, cell->begin - at);
        out += *xml;
        at = cell->end;
    }
    out.append(m_xml, at, std::string::npos);
    return out;
}

void XmlSsWorkbook::writeTo(const QString &target)
{
    const std::string bytes = spliced();
    const QByteArray encoded = m_codec ? m_codec->fromUnicode(QString::fromUtf8(bytes.data(), int(bytes.size())))
                                       : QByteArray::fromRawData(bytes.data(), int(bytes.size()));
    writeFile(target, [&](QIODevice &out) {
        if (out.write(encoded) != encoded.size())
            throwFileFailure(target, Message::tr("%1 cannot be written: %2."), fileReason(out));
    });
    m_xml = bytes;
    m_overlay.clear();
    m_changed = false;
    index();
}

void XmlSsWorkbook::save()
{
    if (!isModified())
        return;
    writeTo(path());
}

// Another path is written even when nothing has changed, unlike in save(). rebind() comes last, so
// a failed write leaves the workbook with the file it had.
void XmlSsWorkbook::saveAs(const QString &target)
{
    if (isOwnFile(target))
        return save();
    writeTo(target);
    rebind(target);
}

} // namespace wb::xmlss
