#include "cell_xml.h"

#include "xml_scan.h"
#include "../text/xml_text.h"

namespace wb::ooxml {

namespace {

// The element starting at lt: its start tag, content and end (after the element).
struct Element
{
    std::string_view name, tag, content;
    std::size_t end = std::string_view::npos;
};

// Past a comment or processing instruction at lt (there is no element there); npos if none.
std::size_t skipNonElement(std::string_view s, std::size_t lt)
{
    if (lt + 1 >= s.size() || (s[lt + 1] != '!' && s[lt + 1] != '?'))
        return std::string_view::npos;
    // A comment may contain ">", so it ends only at "-->"; other such constructs end at the first
    // ">".
    const std::size_t end = s.compare(lt, 4, "<!--") == 0 ? s.find("-->", lt) : s.find('>', lt);
    // An unterminated construct yields the end of the text, not npos, which is kept for "nothing
    // to skip here". The caller's next find then ends its walk.
    return end == std::string_view::npos ? s.size() : end + (s[lt + 1] == '!' && s[lt + 2] == '-' ? 3 : 1);
}

bool elementAt(std::string_view s, std::size_t lt, Element &e)
{
    const std::size_t gt = startTagEnd(s, lt);
    if (gt == std::string_view::npos)
        return false;
    e.tag = s.substr(lt, gt + 1 - lt);
    const std::string_view qname = tagName(e.tag);
    e.name = localName(qname);
    if (s[gt - 1] == '/') {
        e.content = {};
        e.end = gt + 1;
        return true;
    }
    // Elements of a cell never nest in one of their own name; CDATA sections may hold any text.
    const std::size_t c = findEndTag(s, gt + 1, qname);
    if (c == std::string_view::npos)
        return false;
    const std::size_t close = findNear(s, '>', c);
    if (close == std::string_view::npos)
        return false;
    e.content = s.substr(gt + 1, c - gt - 1);
    e.end = close + 1;
    return true;
}

} // namespace

bool parseCellXml(std::string_view cell, CellXml &out)
{
    out = CellXml();
    const std::size_t gt = startTagEnd(cell, 0);
    if (cell.empty() || cell[0] != '<' || gt == std::string_view::npos)
        return false;
    out.startTag = cell.substr(0, gt + 1);
    // Attributes, read in one pass (this runs once per cell read).
    std::size_t i = 1 + tagName(out.startTag).size();
    for (;;) {
        while (i < gt && (cell[i] == ' ' || cell[i] == '\t' || cell[i] == '\n' || cell[i] == '\r'))
            ++i;
        if (i >= gt || cell[i] == '/')
            break;
        const std::size_t eq = findNear(cell, '=', i);
        if (eq == std::string_view::npos || eq > gt)
            return false;
        std::size_t nameEnd = eq;
        while (nameEnd > i && (cell[nameEnd - 1] == ' ' || cell[nameEnd - 1] == '\t'))
            --nameEnd;
        const std::string_view name = cell.substr(i, nameEnd - i);
        std::size_t q = eq;
        while (q < gt && cell[q] != '"' && cell[q] != '\'')
            ++q;
        if (q >= gt)
            return false;
        const std::size_t qEnd = findNear(cell, cell[q], q + 1);
        if (qEnd == std::string_view::npos)
            return false;
        const std::string_view value = cell.substr(q + 1, qEnd - q - 1);
        if (name == "t") {
            out.type = value;
        } else if (name == "s") {
            out.hasStyleAttr = true;
            unsigned v = 0;
            for (char ch : value)
                if (ch >= '0' && ch <= '9')
                    v = v * 10 + unsigned(ch - '0');
            out.style = v;
        }
        i = qEnd + 1;
    }
    if (cell[gt - 1] == '/')
        return true;
    // Most cells hold one unprefixed <v> or <is><t> with plain text and end right after it:
    // read those without the element-by-element walk below (which reads them the same way).
    const std::string_view children = cell.substr(gt + 1);
    const auto only = [&](std::string_view open, std::string_view close, std::string_view &inner) {
        if (children.size() < open.size() + close.size() || children.compare(0, open.size(), open) != 0
            || children.compare(children.size() - close.size(), close.size(), close) != 0
            || findNear(children, '<', open.size()) != children.size() - close.size())
            return false;
        inner = children.substr(open.size(), children.size() - open.size() - close.size());
        return true;
    };
    std::string_view inner;
    if (only("<v>", "</v></c>", inner)) {
        out.hasValue = true;
        out.value = inner;
        return true;
    }
    if (only("<is><t>", "</t></is></c>", inner)) {
        out.hasInline = true;
        out.inlineXml = children.substr(4, inner.size() + 7); // <t>…</t>
        return true;
    }
    for (std::size_t k = findNear(cell, '<', gt + 1); k != std::string_view::npos; k = findNear(cell, '<', k)) {
        if (k + 1 < cell.size() && cell[k + 1] == '/')
            return true; // the cell's own end tag
        if (const std::size_t next = skipNonElement(cell, k); next != std::string_view::npos) {
            k = next;
            continue;
        }
        Element e;
        if (!elementAt(cell, k, e))
            return false;
        if (e.name == "v") {
            out.hasValue = true;
            out.value = e.content;
        } else if (e.name == "f") {
            out.hasFormula = true;
            out.formulaTag = e.tag;
            out.formulaText = e.content;
            out.formulaBegin = k;
            out.formulaEnd = e.end;
        } else if (e.name == "is") {
            out.hasInline = true;
            out.inlineXml = e.content;
        }
        k = e.end;
    }
    return false;
}

std::string inlineText(std::string_view is)
{
    // One unprefixed <t> of plain text, the common case, read as the walk below would.
    if (is.size() >= 7 && is.compare(0, 3, "<t>") == 0 && is.compare(is.size() - 4, 4, "</t>") == 0
        && findNear(is, '<', 3) == is.size() - 4)
        return text::decodeXml(is.substr(3, is.size() - 7));
    std::string out;
    for (std::size_t i = findNear(is, '<', 0); i != std::string_view::npos; i = findNear(is, '<', i)) {
        if (const std::size_t next = skipNonElement(is, i); next != std::string_view::npos) {
            i = next;
            continue;
        }
        Element e;
        if (!elementAt(is, i, e))
            break;
        if (e.name == "t") {
            out += text::decodeXml(e.content);
        } else if (e.name == "r") {
            // A run holds rPr and t; only t is text.
            for (std::size_t k = findNear(e.content, '<', 0); k != std::string_view::npos; k = findNear(e.content, '<', k)) {
                if (const std::size_t next = skipNonElement(e.content, k); next != std::string_view::npos) {
                    k = next;
                    continue;
                }
                Element t;
                if (!elementAt(e.content, k, t))
                    break;
                if (t.name == "t")
                    out += text::decodeXml(t.content);
                k = t.end;
            }
        }
        i = e.end; // rPh and phoneticPr skipped whole
    }
    return out;
}

} // namespace wb::ooxml
