#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wb::ooxml {

// The pieces of one <c> element, as views into its bytes (original or rewritten).
struct CellXml
{
    std::string_view startTag;
    std::string_view type = "n";
    unsigned style = 0;
    bool hasStyleAttr = false;
    bool hasValue = false;
    std::string_view value;   // raw content of <v>
    bool hasFormula = false;
    std::size_t formulaBegin = 0, formulaEnd = 0; // the <f> element within the cell
    std::string_view formulaTag;
    std::string_view formulaText; // raw
    bool hasInline = false;
    std::string_view inlineXml;   // raw content of <is>
};

bool parseCellXml(std::string_view cell, CellXml &out);

// The text of an inline string's content (runs concatenated, phonetic runs left out), UTF-8.
std::string inlineText(std::string_view isContent);

} // namespace wb::ooxml
