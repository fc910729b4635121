// A form control's link to cells follows them.
#include "link_move.h"

#include "../cell_ref.h"

#include <algorithm>

namespace wb::ooxml {

// Parses the trimmed text as one or two corners, sends the rectangle they span through movedRange,
// then rebuilds the text from the old corners and the new numbers. Text that does not parse
// returns a default MovedLink, so readable stays false; cells pushed off return readable and
// offSheet with no text. If C3 moves to C5, " $C$3 " becomes " $C$5 ".
MovedLink movedLink(std::string_view text, const CellMove &move)
{
    const auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
    const std::string_view whole = text;
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    // Both views share one buffer, so the pointer difference is the number of leading blanks.
    const std::size_t lead = std::size_t(text.data() - whole.data());
    const auto colon = text.find(':');
    const std::string_view first = text.substr(0, colon);
    const std::string_view last = colon == std::string_view::npos ? first : text.substr(colon + 1);
    RefBox a, b;
    if (!parseRangeRef(first, a) || !parseRangeRef(last, b) || first.find(':') != std::string_view::npos)
        return {};
    // The corners may come in any order: B5:A1 gives top 1, left 1, bottom 5, right 2.
    const CellRange range{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom), std::max(a.right, b.right)};
    const std::optional<CellRange> moved = movedRange(range, move);
    if (!moved)
        return {true, true, {}};
    // Rewrites one corner in place: its letters and digits change, its $ signs stay.
    const auto corner = [](std::string_view ref, int row, int column) {
        std::string s;
        std::size_t i = 0;
        if (i < ref.size() && ref[i] == '$')
            s += ref[i++];
        // The old letters are skipped, not copied; the new ones come from the moved column.
        while (i < ref.size() && ref[i] != '$' && !(ref[i] >= '0' && ref[i] <= '9'))
            ++i;
        s += columnLetters(column);
        if (i < ref.size() && ref[i] == '$')
            s += '$';
        return s + std::to_string(row);
    };
    MovedLink out{true, false, std::string(whole.substr(0, lead)) + corner(first, moved->top, moved->left)};
    if (colon != std::string_view::npos)
        out.text += ":" + corner(last, moved->bottom, moved->right);
    out.text += whole.substr(lead + text.size()); // the blanks around it stay
    return out;
}

} // namespace wb::ooxml
