#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wb::ooxml {

// What a formula loses when a sheet goes: the sheet's name, where it stood among the sheets
// (for 3-D references), and the tables that went with it.
struct SheetRemoval
{
    std::vector<std::string> order; // sheet names before the removal, UTF-8
    std::size_t removed = 0;
    std::vector<std::string> tables;
};

// The formula (plain text, not XML-escaped) once the sheet is gone, as a spreadsheet
// application rewrites it: a reference qualified by the sheet ("Data!B2", "'Data'!B2:B4")
// keeps its cell part behind #REF! ("#REF!B2"), a 3-D reference whose end is that sheet ends
// at its neighbour inside the span, a structured reference to one of its tables becomes
// #REF!. String literals and other workbooks' references ([1]Data!A1) are left alone.
std::string withoutSheet(std::string_view formula, const SheetRemoval &removal);

// Whether an XML text mentions the sheet as a formula would (Data! or 'Data'!, escaped as in
// XML, any letter case).
bool mentionsSheet(std::string_view xml, const std::string &name);

} // namespace wb::ooxml
