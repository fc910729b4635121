#include "cell_xml.h"

#include "xml_scan.h"
#include "../text/xml_text.h"

namespace wb::ooxml {

namespace {

std::size_t tagEndOf(std::string_view s, std::size_t lt)
{
    char quote = 0;
    for (std::size_t i = lt + 1; i < s.size(); ++i) {
        const char c = s[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return std::string_view::npos;
}

// The element starting at lt: its start tag, content and end (after the element).
struct Element
{
    std::string_view name, tag, content;
    std::size_t end = std::string_view::npos;
};

bool elementAt(std::string_view s, std::size_t lt, Element &e)
{
    const std::size_t gt = tagEndOf(s, lt);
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
    const std::string close = "</" + std::string(qname) + ">";
    const std::size_t c = s.find(close, gt + 1);
    if (c == std::string_view::npos)
        return false;
    e.content = s.substr(gt + 1, c - gt - 1);
    e.end = c + close.size();
    return true;
}

} // namespace

bool parseCellXml(std::string_view cell, CellXml &out)
{
    out = CellXml();
    Element c;
    if (!elementAt(cell, 0, c))
        return false;
    out.startTag = c.tag;
    thread_local std::vector<Attribute> attrs; // reused: this runs once per cell read
    parseAttributes(c.tag, attrs);
    for (const Attribute &a : attrs) {
        if (a.name == "t") {
            out.type = a.value;
        } else if (a.name == "s") {
            out.hasStyleAttr = true;
            unsigned v = 0;
            for (char ch : a.value)
                if (ch >= '0' && ch <= '9')
                    v = v * 10 + unsigned(ch - '0');
            out.style = v;
        }
    }
    const std::size_t base = c.tag.size();
    const std::string_view content = c.content;
    for (std::size_t i = content.find('<'); i != std::string_view::npos; i = content.find('<', i)) {
        Element e;
        if (!elementAt(content, i, e))
            return false;
        if (e.name == "v") {
            out.hasValue = true;
            out.value = e.content;
        } else if (e.name == "f") {
            out.hasFormula = true;
            out.formulaTag = e.tag;
            out.formulaText = e.content;
            out.formulaBegin = base + i;
            out.formulaEnd = base + e.end;
        } else if (e.name == "is") {
            out.hasInline = true;
            out.inlineXml = e.content;
        }
        i = e.end;
    }
    return true;
}

std::string inlineText(std::string_view is)
{
    std::string out;
    for (std::size_t i = is.find('<'); i != std::string_view::npos; i = is.find('<', i)) {
        Element e;
        if (!elementAt(is, i, e))
            break;
        if (e.name == "t") {
            out += text::decodeXml(e.content);
        } else if (e.name == "r") {
            // A run holds rPr and t; only t is text.
            for (std::size_t k = e.content.find('<'); k != std::string_view::npos; k = e.content.find('<', k)) {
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
