// An element walk over a part's bytes, with namespaces resolved as a DOM would resolve them.
#include "part_scan.h"

#include "../xml_scan.h"

#include <algorithm>

namespace wb::ooxml {

namespace {

// Walks a part's bytes tag by tag and lets callers replace chosen values by position. walkElements
// keeps a stack of open elements and a flat list of namespace bindings that grows at each start
// tag and shrinks back when the element ends. The elements it reports carry offsets into the part,
// which attributeSpan narrows to one value and PartEdits swaps for new text. Those offsets and
// views hold only while the same bytes stay alive and unchanged.
struct Binding
{
    std::string_view prefix; // without colon, empty for the default namespace
    std::string_view uri;
};

std::string_view resolve(const std::vector<Binding> &bindings, std::string_view qname)
{
    const auto colon = qname.find(':');
    const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
    if (prefix == "xml")
        return "http://www.w3.org/XML/1998/namespace";
    // Searching from the back lets the innermost declaration win when a child binds a prefix again
    // that its ancestor already bound.
    for (auto b = bindings.rbegin(); b != bindings.rend(); ++b)
        if (b->prefix == prefix)
            return b->uri;
    return {};
}

// Past markup that is no element at lt (comment, CDATA, processing instruction, declaration);
// lt itself when an element's tag starts there, npos when the markup never ends.
std::size_t pastNonElement(std::string_view xml, std::size_t lt)
{
    const auto past = [&](std::string_view end) {
        const std::size_t e = xml.find(end, lt);
        return e == std::string_view::npos ? e : e + end.size();
    };
    // Comments and CDATA are tested before the general "!" case because their content may hold a
    // ">" that would end the skip too early.
    if (xml.compare(lt, 4, "<!--") == 0)
        return past("-->");
    if (xml.compare(lt, 9, "<![CDATA[") == 0)
        return past("]]>");
    if (lt + 1 < xml.size() && (xml[lt + 1] == '?' || xml[lt + 1] == '!'))
        return past(">");
    return lt;
}

} // namespace

// The callbacks run during the walk, so by the time false comes back some elements have already
// been reported; callers must check the result before using what they gathered.
bool walkElements(std::string_view xml, const std::function<void(const ScannedElement &)> &onStart,
                  const std::function<void(const ScannedElement &, std::size_t)> &onEnd)
{
    std::vector<Binding> bindings;
    std::vector<std::pair<ScannedElement, std::size_t>> open; // with the bindings' count before it
    std::vector<Attribute> attrs;
    for (std::size_t lt = xml.find('<'); lt != std::string_view::npos; lt = xml.find('<', lt)) {
        if (const std::size_t next = pastNonElement(xml, lt); next != lt) {
            if (next == std::string_view::npos)
                return false;
            lt = next;
            continue;
        }
        const std::size_t gt = startTagEnd(xml, lt);
        if (gt == std::string_view::npos)
            return false;
        const std::string_view tag = xml.substr(lt, gt + 1 - lt);
        if (lt + 1 < xml.size() && xml[lt + 1] == '/') {
            // Dropping the "<" leaves the slash in its place, so tagName finds the name just as in
            // a start tag.
            const std::string_view name = tagName(tag.substr(1));
            if (open.empty() || open.back().first.qname != name)
                return false;
            onEnd(open.back().first, lt);
            bindings.resize(open.back().second);
            open.pop_back();
            lt = gt + 1;
            continue;
        }
        if (!parseAttributes(tag, attrs))
            return false;
        // The count is taken before the element's own declarations are added, so cutting back to
        // it drops exactly those. They are added before the name is resolved because <x:a
        // xmlns:x="u"> uses its own binding.
        const std::size_t bound = bindings.size();
        for (const Attribute &a : attrs) {
            if (a.name == "xmlns")
                bindings.push_back({{}, a.value});
            else if (a.name.size() > 6 && a.name.compare(0, 6, "xmlns:") == 0)
                bindings.push_back({a.name.substr(6), a.value});
        }
        ScannedElement e;
        e.qname = tagName(tag);
        e.local = localName(e.qname);
        e.uri = resolve(bindings, e.qname);
        e.begin = lt;
        e.end = gt + 1;
        e.depth = int(open.size());
        e.selfClosing = xml[gt - 1] == '/';
        onStart(e);
        if (e.selfClosing) {
            onEnd(e, e.end);
            bindings.resize(bound);
        } else {
            open.push_back({e, bound});
        }
        lt = gt + 1;
    }
    return open.empty();
}

std::optional<ByteSpan> attributeSpan(std::string_view xml, const ScannedElement &e, std::string_view name)
{
    const std::string_view tag = xml.substr(e.begin, e.end - e.begin);
    std::vector<Attribute> attrs;
    parseAttributes(tag, attrs);
    for (const Attribute &a : attrs) {
        if (a.name == name) {
            // The value is a view into the tag, so its offset there plus the tag's start gives its
            // place in the part: a tag at 100 with a value of 5 bytes at offset 8 gives 108 to
            // 113.
            const std::size_t at = e.begin + std::size_t(a.value.data() - tag.data());
            return ByteSpan{at, at + a.value.size()};
        }
    }
    return std::nullopt;
}

std::optional<int> parseWholeNumber(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    // Nine digits reach at most 999999999, which fits an int, so the sum below cannot overflow.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

std::optional<std::string> PartEdits::apply(std::string_view xml)
{
    if (edits_.empty())
        return std::nullopt;
    // Spans refer to the original bytes, so edits may be added in any order; sorting them allows a
    // single pass from front to back.
    std::sort(edits_.begin(), edits_.end(), [](const Edit &a, const Edit &b) { return a.span.begin < b.span.begin; });
    std::string out;
    out.reserve(xml.size() + 16 * edits_.size());
    std::size_t copied = 0;
    for (const Edit &e : edits_) {
        if (e.span.begin < copied)
            continue; // one value edited twice: the first edit stands
        out.append(xml.substr(copied, e.span.begin - copied)).append(e.text);
        copied = e.span.end;
    }
    // For r="A1", replacing bytes 3 to 5 by A10 copies r=" first, then A10, and this line adds the
    // closing quote.
    out.append(xml.substr(copied));
    return out;
}

} // namespace wb::ooxml
