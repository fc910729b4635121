/*
 * Reads and edits workbook XML on two levels. loadXml() refuses a document type and then builds a
 * pugixml tree, in which isNamed() and child() match elements through lookupNamespace(), whatever
 * prefix they carry. The remaining helpers scan raw text without decoding entities; the views they
 * hand out point into the caller's buffer, which must outlive them. tagName() and
 * parseAttributes() are the base of rewriteStartTag(), rootPrefixes() and attributeValueOf(), and
 * findRoot() also serves hasDoctype(). Nothing here keeps state between calls.
 */
#include "xml_scan.h"

#include "../file_error.h"

#include <cstring>
#include <optional>
#include <sstream>

namespace wb::ooxml {

namespace {
// The four white space characters of XML; std::isspace would depend on the locale and also accept
// form feeds and vertical tabs.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
}

namespace {

// The URI bound to prefix ("x:" or "" for the default namespace) at element n.
std::string_view lookupNamespace(pugi::xml_node n, std::string_view prefix)
{
    // The XML standard binds this prefix itself, so documents need not declare it and the walk
    // below could come back empty.
    if (prefix == "xml:")
        return "http://www.w3.org/XML/1998/namespace";
    // Nearest element first, so an inner redeclaration hides an outer one. An empty xmlns value
    // also ends the walk: it puts unprefixed names back in no namespace.
    for (; n && n.type() == pugi::node_element; n = n.parent()) {
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
            const std::string_view name = a.name();
            if (name.compare(0, 5, "xmlns") != 0)
                continue;
            // prefix ends with its colon, while the attribute name has the colon in the middle:
            // for "x:" the name "xmlns:x" has 5 + 2 characters, a colon at index 5 and "x" from
            // index 6. The length test comes first, so name[5] is in range and "xmlns:xy" does not
            // pass for "x:".
            if (prefix.empty() ? name.size() == 5
                               : name.size() == 5 + prefix.size() && name[5] == ':'
                                     && name.compare(6, prefix.size() - 1, prefix.substr(0, prefix.size() - 1)) == 0)
                return a.value();
        }
    }
    return {};
}

} // namespace

// The view points into the document's own memory (or a literal for "xml:"), so it must not be kept
// beyond the tree.
std::string_view namespaceOf(const pugi::xml_node &n)
{
    return lookupNamespace(n, prefixOf(n.name()));
}

bool isNamed(const pugi::xml_node &n, const char *local)
{
    if (n.type() != pugi::node_element || localName(n.name()) != local)
        return false;
    pugi::xml_node root = n;
    while (root.parent() && root.parent().type() == pugi::node_element)
        root = root.parent();
    // The root itself matches on its local name alone. Other elements are compared with the root's
    // URI, not with a constant, so transitional and Strict parts both work, and without namespaces
    // both sides are empty and equal.
    return root == n || namespaceOf(n) == namespaceOf(root);
}

pugi::xml_node child(const pugi::xml_node &n, const char *local)
{
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && isNamed(c, local))
            return c;
    // A null handle; pugixml lets callers go on querying it, so lookups can be chained and tested
    // once at the end.
    return {};
}

pugi::xml_attribute attribute(const pugi::xml_node &n, const char *local)
{
    // The prefix is ignored and the first match in document order wins: asked for "id", this may
    // return a plain id or an r:id. relationshipId() tells the two apart.
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
        if (localName(a.name()) == local)
            return a;
    return {};
}

pugi::xml_attribute relationshipId(const pugi::xml_node &n)
{
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view name = a.name();
        // An attribute without a prefix is in no namespace, even below a default xmlns, so a plain
        // id is no relationship id. "xmlns:id" has the local name id as well, but it declares a
        // prefix.
        if (localName(name) != "id" || prefixOf(name).empty() || name.compare(0, 6, "xmlns:") == 0)
            continue;
        const std::string_view uri = lookupNamespace(n, prefixOf(name));
        if (uri == ns::kOfficeRelationships || uri == ns::kStrictOfficeRelationships)
            return a;
    }
    return {};
}

std::string qualifiedLike(const pugi::xml_node &n, const char *local)
{
    return std::string(prefixOf(n.name())) + local;
}

std::string_view tagName(std::string_view tag)
{
    // Starts behind the '<' that tag must begin with; on an empty view substr() would throw. "<x:c
    // r=" gives "x:c" and "<c/>" gives "c".
    std::size_t i = 1;
    while (i < tag.size() && !isSpace(tag[i]) && tag[i] != '>' && tag[i] != '/')
        ++i;
    return tag.substr(1, i - 1);
}

// Walks the tag once with i, which starts behind the element name. For <c r="A1" s='2'> i starts
// at 2, and out receives r with A1 and a double quote, then s with 2 and a single quote. When this
// returns false, out still holds the attributes read before the malformed spot.
bool parseAttributes(std::string_view tag, std::vector<Attribute> &out)
{
    out.clear();
    std::size_t i = 1 + tagName(tag).size();
    for (;;) {
        while (i < tag.size() && isSpace(tag[i]))
            ++i;
        if (i >= tag.size())
            return false;
        if (tag[i] == '>' || tag[i] == '/')
            return true;
        const std::size_t nameBegin = i;
        while (i < tag.size() && tag[i] != '=' && !isSpace(tag[i]))
            ++i;
        const std::string_view name = tag.substr(nameBegin, i - nameBegin);
        while (i < tag.size() && isSpace(tag[i]))
            ++i;
        if (i >= tag.size() || tag[i] != '=')
            return false;
        ++i;
        while (i < tag.size() && isSpace(tag[i]))
            ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\''))
            return false;
        const char q = tag[i++];
        // Looking for the same quote character lets a value contain '>', '/' or the other kind of
        // quote.
        const std::size_t close = tag.find(q, i);
        if (close == std::string_view::npos)
            return false;
        out.push_back({name, tag.substr(i, close - i), q});
        i = close + 1;
    }
}

// Writes one space before each attribute and double quotes throughout: with s set to 5, <c r="A1"
// s='2'/> becomes <c r="A1" s="5"/>. Values in set are copied as they are, so the caller must have
// escaped them. A name should occur in set only once, because a second entry would be appended as
// a duplicate attribute.
std::string rewriteStartTag(std::string_view tag, const std::vector<std::pair<std::string, std::string>> &set,
                            const std::vector<std::string_view> &remove)
{
    std::vector<Attribute> attrs;
    parseAttributes(tag, attrs);
    // tag must end with its own '>', since the character before that decides.
    const bool selfClosing = tag.size() >= 2 && tag[tag.size() - 2] == '/';
    std::string out = "<";
    out += tagName(tag);
    std::vector<bool> used(set.size(), false);
    for (const Attribute &a : attrs) {
        bool skip = false;
        for (std::string_view r : remove)
            skip = skip || a.name == r;
        if (skip)
            continue;
        out += ' ';
        out += a.name;
        out += "=\"";
        bool replaced = false;
        // A replaced attribute keeps its place. used marks its entry, so the last loop adds only
        // what was not written here. A name in both remove and set is skipped above and therefore
        // comes back at the end.
        for (std::size_t k = 0; k < set.size() && !replaced; ++k) {
            if (a.name == set[k].first) {
                out += set[k].second;
                used[k] = replaced = true;
            }
        }
        if (!replaced && a.quote == '"') {
            out += a.value;
        } else if (!replaced) { // was in '…': a " inside must now be escaped
            for (char c : a.value)
                out += c == '"' ? std::string("&quot;") : std::string(1, c);
        }
        out += '"';
    }
    for (std::size_t k = 0; k < set.size(); ++k) {
        if (!used[k]) {
            out += ' ';
            out += set[k].first;
            out += "=\"";
            out += set[k].second;
            out += '"';
        }
    }
    out += selfClosing ? "/>" : ">";
    return out;
}

std::size_t findEndTag(std::string_view doc, std::size_t from, std::string_view qname)
{
    for (std::size_t i = findNear(doc, '<', from); i != std::string_view::npos && i + 1 < doc.size(); i = findNear(doc, '<', i + 1)) {
        if (doc[i + 1] == '/') {
            // The strict bound keeps the character after the name readable. That character
            // decides: for "t", both "</t>" and "</t >" match, but "</tx>" does not.
            if (i + 2 + qname.size() < doc.size() && doc.compare(i + 2, qname.size(), qname) == 0) {
                const char after = doc[i + 2 + qname.size()];
                if (after == '>' || isSpace(after))
                    return i;
            }
        } else if (doc[i + 1] == '!') {
            // i jumps to the terminator and the search for '<' goes on from there, so text inside
            // that looks like an end tag is not seen. If the terminator is missing, no end tag can
            // follow.
            i = doc.compare(i, 9, "<![CDATA[") == 0 ? doc.find("]]>", i + 9) : doc.find("-->", i + 2);
            if (i == std::string_view::npos)
                return i;
        }
    }
    return std::string_view::npos;
}

// Steps over the prolog, then measures the root. For <?xml?><x:sst></x:sst> startBegin is 7,
// startEnd 14, closeBegin 14 and prefix "x:". out may be partly filled when this returns false.
bool findRoot(std::string_view doc, RootSpans &out)
{
    std::size_t i = 0;
    for (;;) {
        i = doc.find('<', i);
        if (i == std::string_view::npos || i + 1 >= doc.size())
            return false;
        if (doc[i + 1] == '?') {
            i = doc.find("?>", i);
        } else if (doc.compare(i, 4, "<!--") == 0) {
            i = doc.find("-->", i);
        } else if (doc[i + 1] == '!') {
            i = doc.find('>', i);
        } else {
            break;
        }
        if (i == std::string_view::npos)
            return false;
    }
    out.startBegin = i;
    // The end of the start tag, skipping quoted attribute values.
    std::size_t j = startTagEnd(doc, i);
    if (j == std::string_view::npos)
        j = doc.size();
    if (j >= doc.size())
        return false;
    out.startEnd = j + 1;
    out.selfClosing = doc[j - 1] == '/';
    const std::string_view name = tagName(doc.substr(i, out.startEnd - i));
    const auto colon = name.find(':');
    out.prefix = colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon + 1));
    if (out.selfClosing) {
        // Makes the content [startEnd, closeBegin) empty, as it is for a start tag directly
        // followed by its end tag.
        out.closeBegin = out.startEnd;
        return true;
    }
    const std::string closeTag = "</" + std::string(name);
    // The last occurrence, because elements inside the root may share its name. A hit before
    // startEnd lies in the prolog or in the start tag itself, so it cannot close the root.
    out.closeBegin = doc.rfind(closeTag);
    return out.closeBegin != std::string_view::npos && out.closeBegin >= out.startEnd;
}

bool hasDoctype(std::string_view doc)
{
    // Only the prolog can hold one; look at what precedes the root element.
    RootSpans root;
    const std::size_t prologEnd = findRoot(doc, root) ? root.startBegin : std::min<std::size_t>(doc.size(), 4096);
    return doc.substr(0, prologEnd).find("<!DOCTYPE") != std::string_view::npos;
}

namespace {

// pugixml's own descriptions, as our translatable texts.
QString xmlProblem(const pugi::xml_parse_result &r)
{
    switch (r.status) {
    case pugi::status_out_of_memory: return Message::tr("Could not allocate memory");
    case pugi::status_unrecognized_tag: return Message::tr("Could not determine tag type");
    case pugi::status_bad_pi: return Message::tr("Error parsing document declaration/processing instruction");
    case pugi::status_bad_comment: return Message::tr("Error parsing comment");
    case pugi::status_bad_cdata: return Message::tr("Error parsing CDATA section");
    case pugi::status_bad_doctype: return Message::tr("Error parsing document type declaration");
    case pugi::status_bad_pcdata: return Message::tr("Error parsing PCDATA section");
    case pugi::status_bad_start_element: return Message::tr("Error parsing start element tag");
    case pugi::status_bad_attribute: return Message::tr("Error parsing element attribute");
    case pugi::status_bad_end_element: return Message::tr("Error parsing end element tag");
    case pugi::status_end_element_mismatch: return Message::tr("Start-end tags mismatch");
    case pugi::status_no_document_element: return Message::tr("No document element found");
    default: return Message::tr("Internal error occurred");
    }
}

} // namespace

void loadXml(pugi::xml_document &doc, const std::string &bytes, const QString &path, const std::string &part)
{
    const QString name = QString::fromStdString(part);
    // Tested on the raw bytes before parsing: with parse_doctype off, pugixml skips a declaration
    // without reporting it.
    if (hasDoctype(bytes))
        throwFileFailure(path, Message::tr("%1 is refused: its part %2 has a document type declaration."), name);
    // parse_ws_pcdata keeps whitespace-only text (a shared string of blanks); no DTD is read.
    const unsigned options = (pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration) & ~pugi::parse_doctype;
    const pugi::xml_parse_result r = doc.load_buffer(bytes.data(), bytes.size(), options);
    if (!r)
        throwFileFailure(path, Message::tr("%1 is damaged: its part %2 is not well-formed XML (%3 at byte %4)."), name, xmlProblem(r), r.offset);
    if (!doc.document_element())
        throwFileFailure(path, Message::tr("%1 is damaged: its part %2 is empty."), name);
}

std::string saveXml(const pugi::xml_document &doc)
{
    std::ostringstream os;
    // format_raw adds no indentation or line breaks, which would become text in the part.
    // format_no_declaration only stops pugixml from adding a default declaration; one that
    // loadXml() kept as a node is still written.
    doc.save(os, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return os.str();
}

// For a root x:sst that binds both xmlns:x and xmlns to the same URI, the result is "x:" and then
// "".
std::vector<std::string> rootPrefixes(std::string_view startTag, std::string *uri)
{
    const std::string own(prefixOf(tagName(startTag)));
    std::vector<Attribute> attrs;
    parseAttributes(startTag, attrs);
    // Gives the prefix an attribute binds, in the colon form of prefixOf(): "xmlns" gives "",
    // "xmlns:x" gives "x:". Other attributes give nullopt, which must stay distinct from "", a
    // real binding.
    const auto prefixOfDeclaration = [](std::string_view name) -> std::optional<std::string> {
        if (name.compare(0, 5, "xmlns") != 0)
            return std::nullopt;
        if (name.size() == 5)
            return std::string();
        if (name[5] != ':')
            return std::nullopt;
        return std::string(name.substr(6)) + ":";
    };
    std::optional<std::string_view> ownUri;
    for (const Attribute &a : attrs)
        if (prefixOfDeclaration(a.name) == own)
            ownUri = a.value;
    std::vector<std::string> out{own};
    if (uri)
        *uri = ownUri ? std::string(*ownUri) : std::string();
    if (!ownUri)
        return out; // a document without namespaces: its names are what they say
    for (const Attribute &a : attrs) {
        const auto p = prefixOfDeclaration(a.name);
        if (p && *p != own && a.value == *ownUri)
            out.push_back(*p);
    }
    return out;
}

std::size_t pastMarkup(std::string_view xml, std::size_t lt)
{
    // Without a terminator the result is the end of the text, so a scanning caller stops there.
    const auto past = [&](std::string_view end) {
        const std::size_t e = xml.find(end, lt);
        return e == std::string_view::npos ? xml.size() : e + end.size();
    };
    // Comments and CDATA sections go before the general '!' case because they may contain '>': in
    // <!--a>b--> the result is 10, whereas a search for '>' alone would stop at 6.
    if (xml.compare(lt, 4, "<!--") == 0)
        return past("-->");
    if (xml.compare(lt, 9, "<![CDATA[") == 0)
        return past("]]>");
    if (lt + 1 < xml.size() && (xml[lt + 1] == '?' || xml[lt + 1] == '!' || xml[lt + 1] == '/'))
        return past(">");
    return lt;
}

} // namespace wb::ooxml

namespace wb::ooxml {
// The view points into startTag, not into the local vector, so it stays valid after the return. An
// absent attribute and one with an empty value both compare equal to "".
std::string_view attributeValueOf(std::string_view startTag, std::string_view name)
{
    std::vector<Attribute> attrs;
    parseAttributes(startTag, attrs);
    for (const Attribute &a : attrs)
        if (a.name == name)
            return a.value;
    return {};
}
}
