#pragma once

#include <string>
#include <string_view>

namespace wb::ooxml {

// "AB12" -> row 12, column 28. Returns false when ref is no plain cell reference.
bool parseCellRef(std::string_view ref, int &row, int &column);
// Column letters only ("AB" -> 28); 0 when invalid.
int parseColumnLetters(std::string_view letters);
std::string columnLetters(int column);
std::string cellRef(int row, int column);

struct RefBox
{
    int top = 0, left = 0, bottom = -1, right = -1;
    bool empty() const { return bottom < top; }
    void add(int row, int column);
    void add(const RefBox &b);
    bool contains(int row, int column) const { return row >= top && row <= bottom && column >= left && column <= right; }
    bool covers(const RefBox &b) const { return b.empty() || (!empty() && contains(b.top, b.left) && contains(b.bottom, b.right)); }
    std::string toRef() const;
};
// "A1:C3" or "B2"; false when neither.
bool parseRangeRef(std::string_view ref, RefBox &box);

} // namespace wb::ooxml
