#pragma once

#include <QString>
#include <pugixml.hpp>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wb::ooxml {

// Byte-level helpers for editing XML parts in place, and the one way parts are parsed whole.

// The part of a qualified name after its prefix ("x:c" -> "c").
// The position of the '>' that ends the start tag opened at lt, skipping quoted attribute
// values; npos when the document ends first. Hot: every cell of a sheet passes here.
inline std::size_t startTagEnd(std::string_view doc, std::size_t lt)
{
    char quote = 0;
    for (std::size_t i = lt + 1; i < doc.size(); ++i) {
        const char c = doc[i];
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

// s.find(c, from) for the short spans between markup inside a cell: a plain loop costs less
// there than a call to memchr, and cells are parsed by the hundred thousand.
inline std::size_t findNear(std::string_view s, char c, std::size_t from)
{
    for (std::size_t i = from; i < s.size(); ++i)
        if (s[i] == c)
            return i;
    return std::string_view::npos;
}

inline std::string_view localName(std::string_view qname)
{
    const auto colon = qname.find(':');
    return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

// Namespaces. Elements are matched by namespace and local name, never by a literal tag:
// producers write "<c>", "<x:c>" or any other prefix for the same element.
namespace ns {
inline constexpr std::string_view kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr std::string_view kStrictMain = "http://purl.oclc.org/ooxml/spreadsheetml/main";
inline constexpr std::string_view kRelationships = "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr std::string_view kOfficeRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view kStrictOfficeRelationships = "http://purl.oclc.org/ooxml/officeDocument/relationships";
// SpreadsheetML's main namespace, transitional or Strict.
inline bool isSpreadsheetMl(std::string_view uri) { return uri == kMain || uri == kStrictMain; }
} // namespace ns

// The namespace URI an element's name is in (its prefix looked up through the element and its
// ancestors), empty when none.
std::string_view namespaceOf(const pugi::xml_node &n);
// The prefix of a qualified name with its colon ("x:" for "x:c"), empty when unprefixed.
inline std::string_view prefixOf(std::string_view qname)
{
    const auto colon = qname.find(':');
    return colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon + 1);
}
// Whether an element has this local name in the namespace of its part's root element (the
// vocabulary of the part: SpreadsheetML, relationships, content types).
bool isNamed(const pugi::xml_node &n, const char *local);
// The first child element with this local name in the part's namespace.
pugi::xml_node child(const pugi::xml_node &n, const char *local);
pugi::xml_attribute attribute(const pugi::xml_node &n, const char *local);
// The relationship id attribute (r:id) of an element, whatever its prefix.
pugi::xml_attribute relationshipId(const pugi::xml_node &n);
// The name a new element takes beside or inside n: n's own prefix and the local name, so a
// part written with "x:" prefixes stays written with them.
std::string qualifiedLike(const pugi::xml_node &n, const char *local);

// The prefixes (with colon, "" for the default namespace) of a root element's own namespace,
// as its start tag binds them: its own prefix first, then any other bound to the same URI.
std::vector<std::string> rootPrefixes(std::string_view startTag, std::string *uri = nullptr);

struct Attribute
{
    std::string_view name;
    std::string_view value; // raw, entities not decoded
    char quote = '"';
};

// The attributes of a start tag ("<c r="A1" s="2">"), in order. Returns false on a malformed tag.
bool parseAttributes(std::string_view startTag, std::vector<Attribute> &out);
// The element name of a start tag.
std::string_view tagName(std::string_view startTag);
// A start tag with some attributes set (added at the end when absent) and some removed.
std::string rewriteStartTag(std::string_view startTag,
                            const std::vector<std::pair<std::string, std::string>> &set,
                            const std::vector<std::string_view> &remove = {});

// Past markup at lt that starts no element (comment, CDATA section, processing instruction,
// declaration, end tag); lt itself when an element starts there.
std::size_t pastMarkup(std::string_view xml, std::size_t lt);

// Where the end tag "</qname>" of an element whose content starts at from begins, skipping
// CDATA sections and comments (which may hold any text); npos when there is none. Elements of
// the same name nested inside are not counted: text elements never nest.
std::size_t findEndTag(std::string_view doc, std::size_t from, std::string_view qname);

// Where the root element's start tag and end tag sit.
struct RootSpans
{
    std::size_t startBegin = 0, startEnd = 0; // start tag [begin, end)
    std::size_t closeBegin = 0;               // start of the end tag; == startEnd-? when self-closing
    bool selfClosing = false;
    std::string prefix;                       // "x:" when the root is <x:sst>
};
bool findRoot(std::string_view doc, RootSpans &out);

// Refuses a document type declaration: parts never need one, and a DTD is how entity
// expansion attacks come in.
bool hasDoctype(std::string_view doc);

// Parses a whole (small) part; throws wb::Error naming the file and the part.
void loadXml(pugi::xml_document &doc, const std::string &bytes, const QString &path, const std::string &part);
std::string saveXml(const pugi::xml_document &doc);

} // namespace wb::ooxml

namespace wb::ooxml {
// A start tag's attribute value (raw), empty when absent.
std::string_view attributeValueOf(std::string_view startTag, std::string_view name);
}
