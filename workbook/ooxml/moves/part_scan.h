#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wb::ooxml {

// Reading a well-formed part element by element without a DOM, so that a few values can be
// rewritten in place and every other byte kept (the parts beside a sheet that carry cell
// positions: drawings, comments, pivot tables).

struct ScannedElement
{
    std::string_view qname, local;
    std::string_view uri;       // the namespace its prefix is bound to there, empty when none
    std::size_t begin = 0;      // the start tag is [begin, end)
    std::size_t end = 0;
    int depth = 0;              // 0 for the root element
    bool selfClosing = false;
};

// Walks the elements in document order, each name resolved through the namespaces declared
// on the element and its ancestors: onStart at each start tag, onEnd at each end tag (right
// after onStart for an empty element) with the position where the end tag begins. Comments,
// CDATA sections and processing instructions are skipped. False when the part is not
// well-formed enough to walk (an unclosed tag, an end tag that closes another element).
bool walkElements(std::string_view xml, const std::function<void(const ScannedElement &)> &onStart,
                  const std::function<void(const ScannedElement &, std::size_t closeBegin)> &onEnd);

struct ByteSpan
{
    std::size_t begin = 0, end = 0;
    std::string_view in(std::string_view xml) const { return xml.substr(begin, end - begin); }
};

// Where the raw value of an attribute of a start tag sits in the part; nullopt when absent.
std::optional<ByteSpan> attributeSpan(std::string_view xml, const ScannedElement &e, std::string_view name);

// A non-negative whole number as a value holds it, blanks around it allowed ("12", " 12\n");
// nullopt for anything else.
std::optional<int> parseWholeNumber(std::string_view text);

// Byte edits of a part, each replacing a span by a new text, applied in one pass.
class PartEdits
{
public:
    void replace(ByteSpan span, std::string text) { edits_.push_back({span, std::move(text)}); }
    bool empty() const { return edits_.empty(); }
    // The part with every edit made; nullopt when there is none.
    std::optional<std::string> apply(std::string_view xml);

private:
    struct Edit
    {
        ByteSpan span;
        std::string text;
    };
    std::vector<Edit> edits_;
};

} // namespace wb::ooxml
