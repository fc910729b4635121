#pragma once

#include "../richtext.h"

#include <string>
#include <string_view>

namespace wb::ooxml {

// The runs of a string item's content (what <si> or <is> holds): each <r> is a run whose format
// is its <rPr> element as written; text outside runs has no format; phonetic runs (<rPh>) are
// left out and the phonetic properties (<phoneticPr>) kept as written. Plain text (one <t>, no
// runs) gives no runs.
RichText parseRichItem(std::string_view content);
// The content of a new <si> for the text: one <r> per run, the phonetic properties after them.
std::string richItemXml(const RichText &text);

} // namespace wb::ooxml
