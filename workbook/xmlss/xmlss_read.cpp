// Reading an XML Spreadsheet 2003 workbook: one pass over its DOM records every worksheet's
// rows and cells with their byte spans, so that writes can splice the file in place.
#include "xmlss_workbook.h"

#include "../file_error.h"
#include "../ooxml/xml_scan.h"
#include "../text/date_text.h"
#include "../text/number_format.h"
#include "../text/number_text.h"
#include "named_formats.h"

#include <QTextCodec>
#include <climits>
#include <pugixml.hpp>

namespace wb::xmlss {

namespace {

using ooxml::localName;
using ooxml::startTagEnd;

// The encoding the XML declaration names, lower case; empty when it names none (UTF-8).
QString declaredEncoding(std::string_view head)
{
    // The caller passes just the first 256 bytes, which is room for the declaration; without one
    // the answer is empty and the bytes are taken as UTF-8.
    const std::size_t decl = head.find("<?xml");
    if (decl == std::string_view::npos)
        return QString();
    const std::size_t end = head.find("?>", decl);
    // Searching stops at the declaration's own "?>", so the word "encoding" further into the
    // document is not mistaken for the label. When the end is cut off, the rest of head is
    // searched.
    const std::string_view d = head.substr(decl, end == std::string_view::npos ? head.size() - decl : end - decl);
    const std::size_t enc = d.find("encoding");
    if (enc == std::string_view::npos)
        return QString();
    const std::size_t quote = d.find_first_of("\"'", enc);
    if (quote == std::string_view::npos)
        return QString();
    // The value ends at the same kind of quote that opened it: XML allows either.
    const std::size_t close = d.find(d[quote], quote + 1);
    if (close == std::string_view::npos)
        return QString();
    const QString name = QString::fromLatin1(d.data() + quote + 1, int(close - quote - 1)).toLower();
    // UTF-8 comes back as empty, which leaves m_codec null; saving then writes the bytes of m_xml
    // with no conversion.
    return name == QLatin1String("utf-8") || name == QLatin1String("utf8") ? QString() : name;
}

// Matches on the name without its prefix, so "ss:Index" and "Index" both answer to "Index", and
// the first match wins. A missing attribute and an empty one look alike. The view points into the
// DOM, so it must be copied before the document goes out of scope.
std::string_view attr(const pugi::xml_node &n, const char *local)
{
    for (const pugi::xml_attribute a : n.attributes())
        if (localName(a.name()) == local)
            return a.value();
    return {};
}

// The fallback also stands in for text that is no integer or does not fit an int, as toInt reports
// both through ok.
int intAttr(const pugi::xml_node &n, const char *local, int fallback)
{
    const std::string_view v = attr(n, local);
    if (v.empty())
        return fallback;
    bool ok = false;
    const int value = QString::fromUtf8(v.data(), int(v.size())).toInt(&ok);
    return ok ? value : fallback;
}

std::string_view local(const pugi::xml_node &n) { return localName(n.name()); }

// Data can hold formatted text, with runs nested in markup elements. The recursion joins their
// character data in document order and drops the markup, so "<B>ab</B>c" reads as "abc".
void collectText(const pugi::xml_node &n, QString &out)
{
    for (const pugi::xml_node c : n.children()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            out += QString::fromUtf8(c.value());
        else if (c.type() == pugi::node_element)
            collectText(c, out);
    }
}

// The namespace URI bound to prefix (with colon, "" for the default) on the root.
std::string_view boundTo(const pugi::xml_node &root, const std::string &prefix)
{
    // The colon is cut off to build the attribute name: "ss:" looks up "xmlns:ss". An undeclared
    // prefix gives an empty view, since pugixml's null attribute has an empty value.
    const std::string name = prefix.empty() ? std::string("xmlns") : "xmlns:" + prefix.substr(0, prefix.size() - 1);
    return root.attribute(name.c_str()).value();
}

// "R1C1", "R[-1]C[2]", "RC": a cell relative to (row, column); false when it is none.
bool parseR1C1(std::string_view s, int row, int column, int &r, int &c)
{
    // Reads one axis off the front of s and leaves the rest for the next call. Adding 32 to the
    // letter accepts its lower-case form.
    const auto part = [&](char letter, int base, int &out) {
        if (s.empty() || (s[0] != letter && s[0] != letter + 32))
            return false;
        s.remove_prefix(1);
        if (!s.empty() && s[0] == '[') {
            const std::size_t close = s.find(']');
            if (close == std::string_view::npos)
                return false;
            // Brackets hold an offset from the base: with base 5, "R[-1]" gives 4.
            out = base + QString::fromLatin1(s.data() + 1, int(close - 1)).toInt();
            s.remove_prefix(close + 1);
        } else {
            std::size_t n = 0;
            while (n < s.size() && s[n] >= '0' && s[n] <= '9')
                ++n;
            // Digits without brackets are an absolute position, so "R3" gives 3 whatever the base;
            // a bare "R" means the base itself.
            out = n ? QString::fromLatin1(s.data(), int(n)).toInt() : base;
            s.remove_prefix(n);
        }
        return true;
    };
    // The order matters: the row part must be consumed before the column part, and s.empty() then
    // rejects anything left over. On false, r and c may already have been changed.
    return part('R', row, r) && part('C', column, c) && s.empty();
}

} // namespace

bool looksLikeXml(const std::string &bytes)
{
    // A UTF-8 byte order mark may precede the first character.
    std::size_t at = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n'))
        ++at;
    return at < bytes.size() && bytes[at] == '<';
}

bool isXmlSpreadsheet(const std::string &bytes)
{
    if (!looksLikeXml(bytes))
        return false;
    // The root's start tag is enough: find it past the prolog.
    std::size_t at = 0;
    for (;;) {
        at = bytes.find('<', at);
        if (at == std::string::npos || at + 1 >= bytes.size())
            return false;
        if (bytes[at + 1] == '?' || bytes[at + 1] == '!') {
            // A comment may contain '>', so only "-->" ends it; declarations and processing
            // instructions are skipped to their next '>'.
            const std::size_t end = bytes.compare(at, 4, "<!--") == 0 ? bytes.find("-->", at) : bytes.find('>', at);
            if (end == std::string::npos)
                return false;
            at = end + 1;
            continue;
        }
        break;
    }
    const std::size_t gt = startTagEnd(bytes, at);
    if (gt == std::string::npos)
        return false;
    const std::string_view tag(bytes.data() + at, gt + 1 - at);
    const std::string_view name = ooxml::tagName(tag);
    if (localName(name) != "Workbook")
        return false;
    const std::size_t colon = name.find(':');
    // The namespace is looked up under the prefix the root itself uses: "xmlns:ss" for
    // <ss:Workbook>, plain "xmlns" for <Workbook>.
    const std::string xmlns = colon == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(name.substr(0, colon));
    return ooxml::attributeValueOf(tag, xmlns) == kNamespace;
}

XmlSsWorkbook::XmlSsWorkbook(const QString &path, std::string bytes) : Workbook(path), m_xml(std::move(bytes))
{
    // Business systems export in their own code page (GB2312, GBK, Big5, …). The file is worked
    // on as UTF-8 and written back in its own encoding, which is taken only when it gives back
    // every byte, so that what no write touches stays byte for byte as it was.
    const QString encoding = declaredEncoding(std::string_view(m_xml).substr(0, 256));
    if (!encoding.isEmpty()) {
        // Windows reads a GB2312 label as its code page 936 (GBK), and exports rely on that.
        m_codec = QTextCodec::codecForName(encoding == QLatin1String("gb2312") ? QByteArray("GBK") : encoding.toLatin1());
        // Bytes the codec cannot decode are counted in invalidChars, which the check below reads.
        QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
        const QString text = m_codec ? m_codec->toUnicode(m_xml.data(), int(m_xml.size()), &state) : QString();
        if (!m_codec || m_xml.size() > std::size_t(INT_MAX) || state.invalidChars > 0
            || m_codec->fromUnicode(text) != QByteArray::fromRawData(m_xml.data(), int(m_xml.size())))
            throwFileFailure(path, Message::tr("%1 is an XML spreadsheet in an encoding other than UTF-8, which is not supported."));
        const QByteArray utf8 = text.toUtf8();
        // From here on m_xml is UTF-8 and every span is an offset into these converted bytes, not
        // into the file on disk. writeTo converts back with m_codec.
        m_xml.assign(utf8.constData(), std::size_t(utf8.size()));
    }
    if (ooxml::hasDoctype(m_xml))
        throwFileFailure(path, Message::tr("%1 is damaged: %2."), Message::tr("it declares a document type"));
    index();
}

// Rebuilds all that is derived from m_xml: sheets, style kinds, active sheet and prefixes. Spans
// are plain byte offsets, so it has to run after each change to m_xml, as insertCell and writeTo
// do. Any reference or pointer to a Sheet, Row or Cell taken earlier is dead afterwards. The DOM
// lasts only for this call, so whatever is kept is copied out of it.
void XmlSsWorkbook::index()
{
    pugi::xml_document doc;
    // load_buffer parses a copy and leaves m_xml as it is. Naming the encoding keeps pugixml from
    // guessing one, so its offsets count bytes of m_xml. The whitespace flag keeps a text node of
    // blanks when it is an element's only child, so a cell holding a single space does not read as
    // empty.
    const pugi::xml_parse_result parsed =
        doc.load_buffer(m_xml.data(), m_xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
    if (!parsed)
        throwFileFailure(path(), Message::tr("%1 is damaged: it is not well-formed XML (%2 at byte %3)."), QString::fromUtf8(parsed.description()),
                         qint64(parsed.offset));
    const pugi::xml_node root = doc.document_element();
    m_elementPrefix = std::string(ooxml::prefixOf(root.name()));
    // The prefix new attributes take: the one the root binds to the spreadsheet namespace.
    m_ssPrefix = "ss:";
    m_declareSs = boundTo(root, "ss:") != kNamespace;
    // Attributes without a prefix take no namespace in XML, so a default xmlns on the root does
    // not serve here; only a prefixed binding does. "xmlns:x" bound to kNamespace makes the prefix
    // "x:".
    if (m_declareSs) {
        for (const pugi::xml_attribute a : root.attributes()) {
            const std::string_view n = a.name();
            if (n.substr(0, 6) == "xmlns:" && a.value() == kNamespace) {
                m_ssPrefix = std::string(n.substr(6)) + ":";
                m_declareSs = false;
            }
        }
    }
    // Finds an element's bytes in m_xml and returns the offset just past it. For "<Row></Row>" at
    // offset 0, begin is 0, startEnd 5, close 5 and the result 11. For a self-closing element
    // close is npos and the result equals startEnd.
    const auto spanOf = [&](const pugi::xml_node &n, std::size_t &begin, std::size_t &startEnd, std::size_t &close) {
        // pugixml reports the offset of the element's name, so the nearest '<' before it opens the
        // tag.
        begin = m_xml.rfind('<', std::size_t(n.offset_debug()));
        const std::size_t gt = startTagEnd(m_xml, begin);
        if (begin == std::string::npos || gt == std::string::npos)
            throwFileFailure(path(), Message::tr("%1 is damaged: it is not well-formed XML."));
        startEnd = gt + 1;
        if (m_xml[gt - 1] == '/') {
            close = std::string::npos;
            return startEnd;
        }
        close = ooxml::findEndTag(m_xml, startEnd, n.name());
        if (close == std::string::npos)
            throwFileFailure(path(), Message::tr("%1 is damaged: it is not well-formed XML."));
        return m_xml.find('>', close) + 1;
    };

    m_styleKinds.clear();
    m_sheets.clear();
    m_active = 0;
    for (const pugi::xml_node part : root.children()) {
        if (part.type() != pugi::node_element)
            continue;
        // Cells ask for their style's kind as they are read, so this part must come ahead of the
        // worksheets in the document for dates to be recognised.
        if (local(part) == "Styles") {
            std::map<std::string, std::string> parents;
            for (const pugi::xml_node style : part.children()) {
                const std::string id(attr(style, "ID"));
                if (!attr(style, "Parent").empty())
                    parents[id] = std::string(attr(style, "Parent"));
                // An entry made here marks a style as having its own format, and the parent walk
                // below then leaves it alone.
                for (const pugi::xml_node f : style.children())
                    if (local(f) == "NumberFormat")
                        m_styleKinds[id] = int(numberFormatKind(QString::fromUtf8(attr(f, "Format").data(), int(attr(f, "Format").size()))));
            }
            // A style without a number format of its own takes its parent's (a loop gives none).
            for (const auto &[id, parent] : parents) {
                std::string p = parent;
                // Climbs until an ancestor with a known kind is found. If s3 has parent s2, s2 has
                // parent s1 and only s1 has a format, the first step moves p to s1 and the second
                // copies its kind to s3. The limit of 32 steps ends a cycle.
                for (int depth = 0; depth < 32 && !m_styleKinds.count(id); ++depth) {
                    if (const auto kind = m_styleKinds.find(p); kind != m_styleKinds.end())
                        m_styleKinds[id] = kind->second;
                    else if (const auto up = parents.find(p); up != parents.end())
                        p = up->second;
                    else
                        break;
                }
            }
        } else if (local(part) == "ExcelWorkbook") {
            // The value is a zero-based index into m_sheets. It can be checked only once all the
            // sheets are read, at the end.
            for (const pugi::xml_node c : part.children())
                if (local(c) == "ActiveSheet")
                    m_active = QString::fromUtf8(c.child_value()).trimmed().toInt();
        } else if (local(part) == "Worksheet") {
            Sheet sheet;
            sheet.name = QString::fromUtf8(attr(part, "Name").data(), int(attr(part, "Name").size()));
            std::size_t end = 0;
            end = spanOf(part, sheet.begin, sheet.startEnd, sheet.close);
            if (sheet.close == std::string::npos)
                sheet.close = sheet.startEnd; // <Worksheet/>: expanded when a cell is written
            Q_UNUSED(end);
            for (const pugi::xml_node c : part.children()) {
                if (local(c) == "WorksheetOptions") {
                    for (const pugi::xml_node o : c.children()) {
                        const QString value = QString::fromUtf8(o.child_value()).trimmed();
                        // Any value other than the two hidden ones counts as visible, as does a
                        // missing element.
                        if (local(o) == "Visible")
                            sheet.state = value == QLatin1String("SheetVeryHidden") ? SheetState::VeryHidden
                                        : value == QLatin1String("SheetHidden")   ? SheetState::Hidden
                                                                                  : SheetState::Visible;
                        if (local(o) == "ProtectContents")
                            sheet.protectedContents = value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
                    }
                }
                // Only the first Table is read. tableBegin staying npos also tells insertCell that
                // the sheet has none.
                if (local(c) != "Table" || sheet.tableBegin != std::string::npos)
                    continue;
                spanOf(c, sheet.tableBegin, sheet.tableStartEnd, sheet.tableClose);
                // The last row covered so far, repeats included. A row with Index 3 and Span 2
                // covers rows 3 to 5, so a following row without an Index is row 6.
                int rowIndex = 0;
                std::vector<CellRange> arrays;
                for (const pugi::xml_node r : c.children()) {
                    if (local(r) != "Row")
                        continue;
                    Row row;
                    row.index = intAttr(r, "Index", rowIndex + 1);
                    // insertCell needs to know this: a row without an Index takes its position
                    // from the one before it, and would shift if a new row went in ahead of it.
                    row.explicitIndex = !attr(r, "Index").empty();
                    row.span = std::max(0, intAttr(r, "Span", 0));
                    // Rows must strictly ascend, because find() does a binary search over the
                    // cells. This also rejects duplicates, indexes below 1 and a row that falls
                    // inside an earlier repeat.
                    if (row.index <= rowIndex || row.index > kMaxRows)
                        throwFileFailure(path(), Message::tr("%1 is damaged: %2."),
                                         Message::tr("sheet \"%1\" lists row %2 out of order").arg(sheet.name, QString::number(row.index)));
                    spanOf(r, row.begin, row.startEnd, row.close);
                    rowIndex = row.index + row.span;
                    int column = 0;
                    for (const pugi::xml_node x : r.children()) {
                        if (local(x) != "Cell")
                            continue;
                        Cell cell;
                        cell.row = row.index;
                        // column is the last column covered so far. A cell in column 2 with
                        // MergeAcross 2 covers columns 2 to 4, so the next cell without an Index
                        // is in column 5.
                        cell.column = intAttr(x, "Index", column + 1);
                        if (cell.column <= column || cell.column > kMaxColumns)
                            throwFileFailure(path(), Message::tr("%1 is damaged: %2."),
                                             Message::tr("sheet \"%1\" lists a cell of row %2 out of order").arg(sheet.name, QString::number(row.index)));
                        std::size_t startEnd = 0, close = 0;
                        // A cell keeps only its outer bounds, since a write replaces the whole
                        // element.
                        cell.end = spanOf(x, cell.begin, startEnd, close);
                        const int across = std::max(0, intAttr(x, "MergeAcross", 0)), down = std::max(0, intAttr(x, "MergeDown", 0));
                        if (across || down)
                            sheet.merges.push_back(CellRange{cell.row, cell.column, cell.row + down, cell.column + across});
                        column = cell.column + across;
                        cell.formula = QString::fromUtf8(attr(x, "Formula").data(), int(attr(x, "Formula").size()));
                        cell.style = std::string(attr(x, "StyleID"));
                        const std::string_view array = attr(x, "ArrayRange");
                        if (!array.empty()) {
                            const std::size_t colon = array.find(':');
                            int top = 0, left = 0, bottom = 0, right = 0;
                            // Without a colon the whole string is one corner, used for both.
                            // "RC:R[2]C" on the cell at row 4, column 2 gives rows 4 to 6 of
                            // column 2.
                            if (parseR1C1(array.substr(0, colon), cell.row, cell.column, top, left)
                                && (colon == std::string_view::npos ? (bottom = top, right = left, true)
                                                                     : parseR1C1(array.substr(colon + 1), cell.row, cell.column, bottom, right)))
                                arrays.push_back(CellRange{top, left, bottom, right});
                            else
                                arrays.push_back(CellRange{cell.row, cell.column, cell.row, cell.column});
                        }
                        // A cell without Data keeps empty text and an empty type, but is still
                        // recorded for its style and its bytes.
                        for (const pugi::xml_node d : x.children()) {
                            if (local(d) != "Data")
                                continue;
                            cell.type = std::string(attr(d, "Type"));
                            QString value;
                            collectText(d, value);
                            const bool dateStyle = styleKind(cell.style) == int(text::NumberFormatKind::Date);
                            if (cell.type == "Number") {
                                const std::string stored = value.trimmed().toStdString();
                                const auto number = text::parseStoredNumber(stored);
                                // A number under a date style is shown as a date. If it has no
                                // date form it falls back to the number's own text, and a value
                                // that does not parse is shown as stored.
                                const auto date = number && dateStyle ? text::serialToText(*number, false) : std::nullopt;
                                cell.text = date ? *date : number ? QString::fromStdString(text::numberText(*number)) : value;
                            } else if (cell.type == "Boolean") {
                                // These two words are what cellElement recognises when a Boolean
                                // cell is written, turning them back into 1 and 0.
                                cell.text = value.trimmed() == QLatin1String("1") ? QStringLiteral("true") : QStringLiteral("false");
                            } else if (cell.type == "DateTime") {
                                cell.text = text::isoDateToText(value);
                            } else {
                                // Strings and all remaining types keep their text untrimmed.
                                cell.text = value;
                            }
                        }
                        // Appending in document order leaves the list sorted by row, then column,
                        // given the two order checks above.
                        sheet.cells.push_back(std::move(cell));
                    }
                    sheet.rows.push_back(row);
                }
                // Only ranges of more than one cell are kept, as setCellText refuses writes inside
                // them. A single-cell array formula can be replaced whole, because cellElement
                // drops its Formula and ArrayRange.
                for (const CellRange &a : arrays)
                    if (a.rowCount() > 1 || a.columnCount() > 1)
                        sheet.arrays.push_back(a);
            }
            m_sheets.push_back(std::move(sheet));
        }
    }
    if (m_sheets.empty())
        throwFileFailure(path(), Message::tr("%1 is damaged: %2."), Message::tr("the workbook lists no sheets"));
    // An index that matches no sheet falls back to the first one, which exists because an empty
    // list has just been refused.
    if (m_active < 0 || m_active >= int(m_sheets.size()))
        m_active = 0;
}

} // namespace wb::xmlss
