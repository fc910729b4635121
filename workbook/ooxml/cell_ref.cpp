#include "cell_ref.h"

#include "../workbook.h"

#include <algorithm>
#include <charconv>

namespace wb::ooxml {

int parseColumnLetters(std::string_view s)
{
    // Three letters give at most 18278, so col cannot overflow before the limit is checked at the
    // end.
    if (s.empty() || s.size() > 3)
        return 0;
    int col = 0;
    for (char c : s) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c < 'A' || c > 'Z')
            return 0;
        col = col * 26 + (c - 'A' + 1);
    }
    return col <= kMaxColumns ? col : 0;
}

bool parseCellRef(std::string_view ref, int &row, int &column)
{
    std::size_t i = 0;
    if (i < ref.size() && ref[i] == '$')
        ++i;
    const std::size_t letters = i;
    while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z')))
        ++i;
    column = parseColumnLetters(ref.substr(letters, i - letters));
    if (i < ref.size() && ref[i] == '$')
        ++i;
    // At most seven digits may follow, which keeps r within range of int. The outputs may already
    // be overwritten when false is returned.
    if (column == 0 || i >= ref.size() || i + 7 < ref.size())
        return false;
    long r = 0;
    for (; i < ref.size(); ++i) {
        if (ref[i] < '0' || ref[i] > '9')
            return false;
        r = r * 10 + (ref[i] - '0');
    }
    row = int(r);
    return r >= 1 && r <= kMaxRows;
}

namespace {

// The column's letters written at out (room for 8), their count returned.
int columnLettersTo(int column, char *out)
{
    char reversed[8];
    int n = 0;
    for (; column > 0 && n < 8; column = (column - 1) / 26)
        reversed[n++] = char('A' + (column - 1) % 26);
    for (int i = 0; i < n; ++i)
        out[i] = reversed[n - 1 - i];
    return n;
}

} // namespace

std::string columnLetters(int column)
{
    char letters[8];
    return std::string(letters, std::size_t(columnLettersTo(column, letters)));
}

std::string cellRef(int row, int column)
{
    // Built in place: every written cell names itself.
    char buf[24];
    const int letters = columnLettersTo(column, buf);
    const int k = int(std::to_chars(buf + letters, buf + sizeof buf, row).ptr - buf);
    return std::string(buf, std::size_t(k));
}

void RefBox::add(int row, int column)
{
    // An empty box has to take the cell as it is; min with its default top of 0 would stretch it
    // to row 0.
    if (empty()) {
        top = bottom = row;
        left = right = column;
        return;
    }
    top = std::min(top, row);
    bottom = std::max(bottom, row);
    left = std::min(left, column);
    right = std::max(right, column);
}

void RefBox::add(const RefBox &b)
{
    if (!b.empty()) {
        add(b.top, b.left);
        add(b.bottom, b.right);
    }
}

std::string RefBox::toRef() const
{
    if (top == bottom && left == right)
        return cellRef(top, left);
    return cellRef(top, left) + ":" + cellRef(bottom, right);
}

bool parseRangeRef(std::string_view ref, RefBox &box)
{
    // The reset leaves an empty box on failure. Adding both corners also puts them in order, so
    // "C3:A1" becomes A1:C3.
    box = RefBox();
    const auto colon = ref.find(':');
    int r1, c1, r2, c2;
    if (!parseCellRef(ref.substr(0, colon), r1, c1))
        return false;
    if (colon == std::string_view::npos) {
        r2 = r1;
        c2 = c1;
    } else if (!parseCellRef(ref.substr(colon + 1), r2, c2)) {
        return false;
    }
    box.add(r1, c1);
    box.add(r2, c2);
    return true;
}

} // namespace wb::ooxml
