#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace wb::text {

// Character data as stored in XML (entities, character references, CDATA sections, comments,
// line ends) to UTF-8.
std::string decodeXml(std::string_view raw);

// Spreadsheet text escapes: "_xHHHH_" stands for the UTF-16 unit HHHH ("_x005F_" for "_").
QString unescapeCellText(const QString &text);

// A text ready for a <t> element or an attribute value: XML-escaped, characters XML 1.0
// forbids (and CR, which parsers fold) written as _xHHHH_, a literal _xHHHH_ protected by
// _x005F_.
std::string escapeCellText(const QString &text, bool forAttribute = false);
// Plain XML escaping of UTF-8 text (formulas, attribute values).
std::string escapeXml(std::string_view utf8, bool forAttribute = false);

// Whether a <t> holding text needs xml:space="preserve" to keep its blanks.
bool needsSpacePreserve(const QString &text);

} // namespace wb::text
