/*
 * Rewrites formulas and range lists after cells have moved on one sheet. The main loop copies text
 * through and remembers, in a qualifier, whether the sheet prefix just read names the moved sheet;
 * the next reference uses that qualifier up, and one without a prefix belongs to the formula's own
 * sheet. References on the moved sheet go through movedCell or movedRange and are written back in
 * their old shape. Range lists are split at spaces and fall back on the formula code for items
 * that are not plain ranges.
 */
#include "formula_move.h"

#include "../cell_ref.h"

#include <QString>

namespace wb::ooxml {

namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Characters of an unquoted sheet name, defined name, function name or reference.
bool isNameChar(char c)
{
    return isLetter(c) || isDigit(c) || c == '_' || c == '.' || c == '\\' || c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

// One end of a reference: [$]letters[$]digits, [$]letters or [$]digits.
struct RefEnd
{
    // Rows and columns are 1-based, so 0 is free to mean absent: B5 has both parts, while an end
    // of A:C has only the column and an end of 1:3 only the row.
    int column = 0, row = 0; // 0: absent
    bool absColumn = false, absRow = false;
};

// Parses [$]letters and/or [$]digits at i within [i, end); returns the position after it, or
// i when nothing reference-like starts there.
std::size_t scanEnd(std::string_view f, std::size_t i, RefEnd &e, int lastRow, int lastColumn)
{
    std::size_t j = i;
    e = RefEnd{};
    bool dollar = j < f.size() && f[j] == '$';
    std::size_t k = j + (dollar ? 1 : 0);
    std::size_t s = k;
    // Four letters at most are read; a longer word either fails the column limit or leaves a
    // letter behind that endsReference rejects.
    while (k < f.size() && isLetter(f[k]) && k - s < 4)
        ++k;
    if (k > s) {
        const int column = parseColumnLetters(f.substr(s, k - s));
        if (column < 1 || column > lastColumn)
            return i;
        e.column = column;
        e.absColumn = dollar;
        j = k;
        dollar = j < f.size() && f[j] == '$';
        k = j + (dollar ? 1 : 0);
        s = k;
    } else if (dollar && !(k < f.size() && isDigit(f[k]))) {
        return i;
    }
    while (k < f.size() && isDigit(f[k]) && k - s < 8)
        ++k;
    if (k > s) {
        const long row = std::stol(std::string(f.substr(s, k - s)));
        // With a column already read, the scan ends after the letters. For A0 it stops before the
        // 0, which is a name character, so the caller does not accept it as a reference.
        if (row < 1 || row > lastRow)
            return e.column ? j : i;
        e.row = int(row);
        e.absRow = dollar;
        j = k;
    }
    return j;
}

// Leaves out absent parts, so a whole column or row keeps its short form.
std::string endText(const RefEnd &e)
{
    std::string out;
    if (e.column)
        out += (e.absColumn ? "$" : "") + columnLetters(e.column);
    if (e.row)
        out += (e.absRow ? "$" : "") + std::to_string(e.row);
    return out;
}

// Whether a reference may end at e: not inside a longer name, not a function's name.
bool endsReference(std::string_view f, std::size_t e)
{
    // The opening bracket is refused as well, because a table name may look like a cell and be
    // followed by its column in brackets.
    return e >= f.size() || (!isNameChar(f[e]) && f[e] != '(' && f[e] != '!' && f[e] != '[');
}

std::size_t skipQuoted(std::string_view f, std::size_t i) // at the opening quote; after the closing one
{
    const char q = f[i];
    std::size_t j = i + 1;
    while (j < f.size()) {
        // A doubled quote stands for one quote inside the text and does not close it. Unclosed
        // text runs to the end of the formula.
        if (f[j] == q && j + 1 < f.size() && f[j + 1] == q)
            j += 2;
        else if (f[j] == q)
            return j + 1;
        else
            ++j;
    }
    return f.size();
}

std::size_t skipBrackets(std::string_view f, std::size_t i) // at '['; after the matching ']'
{
    int depth = 0;
    for (std::size_t j = i; j < f.size(); ++j) {
        if (f[j] == '[')
            ++depth;
        else if (f[j] == ']' && --depth == 0)
            return j + 1;
    }
    return f.size();
}

// Whose cells the next reference names.
enum class Qualifier { None, Target, Other };

} // namespace

// Compares bytes first, which settles the common case without building two QStrings. The Qt
// comparison ignores case beyond ASCII too.
bool sameSheetName(std::string_view a, std::string_view b)
{
    if (a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin()))
        return true;
    return QString::fromUtf8(a.data(), int(a.size())).compare(QString::fromUtf8(b.data(), int(b.size())), Qt::CaseInsensitive) == 0;
}

// The target is the sheet whose cells moved and home is the sheet the formula stands on. With an
// empty home, references without a prefix are left unchanged.
std::string moveReferences(std::string_view f, const CellMove &move, const std::string &target, const std::string &home)
{
    const bool homeIsTarget = !home.empty() && sameSheetName(home, target);
    std::string out;
    out.reserve(f.size() + 8);
    Qualifier qualifier = Qualifier::None;
    const auto qualify = [&](const std::string &first, const std::string &last) {
        // A 3-D span counts as the target only if both its ends are that sheet. With Data as
        // target, Data:Sales!A1 is therefore left unchanged.
        qualifier = sameSheetName(first, last) && sameSheetName(first, target) ? Qualifier::Target : Qualifier::Other;
    };
    std::size_t i = 0;
    while (i < f.size()) {
        const char c = f[i];
        if (c == '"') {
            const std::size_t j = skipQuoted(f, i);
            out.append(f.substr(i, j - i));
            i = j;
            qualifier = Qualifier::None;
            continue;
        }
        if (c == '\'') { // a quoted sheet name (or 3-D span) before '!'
            const std::size_t j = skipQuoted(f, i);
            out.append(f.substr(i, j - i));
            if (j < f.size() && f[j] == '!') {
                std::string name;
                // Strips the outer quotes and turns each doubled quote into one, so 'It''s' is
                // compared as It's.
                for (std::size_t k = i + 1; k + 1 < j; ++k) {
                    name += f[k];
                    if (f[k] == '\'')
                        ++k;
                }
                out += '!';
                i = j + 1;
                // A leading bracket names another workbook, whose cells did not move even if its
                // sheet has the same name.
                if (!name.empty() && name[0] == '[') {
                    qualifier = Qualifier::Other;
                } else {
                    const auto colon = name.find(':');
                    qualify(name.substr(0, colon), colon == std::string::npos ? name : name.substr(colon + 1));
                }
                continue;
            }
            i = j;
            qualifier = Qualifier::None;
            continue;
        }
        if (c == '[') { // another workbook ([1]Sheet!A1) or a structured reference
            std::size_t j = skipBrackets(f, i);
            std::size_t k = j;
            // Looks ahead for the exclamation mark that tells [1]Data!A1 from a structured
            // reference such as [Qty]. Only the first makes the next reference foreign.
            while (k < f.size() && (isNameChar(f[k]) || f[k] == ':'))
                ++k;
            if (k < f.size() && f[k] == '!') {
                out.append(f.substr(i, k + 1 - i));
                i = k + 1;
                qualifier = Qualifier::Other;
            } else {
                out.append(f.substr(i, j - i));
                i = j;
                qualifier = Qualifier::None;
            }
            continue;
        }
        if (!isNameChar(c)) {
            out += c;
            ++i;
            if (c != '$')
                qualifier = Qualifier::None;
            continue;
        }
        // A name-like run: a sheet prefix, a reference, or a name, function or number.
        std::size_t j = i;
        while (j < f.size() && isNameChar(f[j]))
            ++j;
        if (j < f.size() && f[j] == '!' && qualifier == Qualifier::None) {
            const std::string name(f.substr(i, j - i));
            qualify(name, name);
            out.append(f.substr(i, j + 1 - i));
            i = j + 1;
            continue;
        }
        // A colon may join two sheets or two cells. Only an exclamation mark after the second name
        // makes it a sheet span; otherwise the run goes on to be read as a reference.
        if (j < f.size() && f[j] == ':' && qualifier == Qualifier::None) { // Sheet1:Sheet3!A1
            std::size_t k = j + 1;
            while (k < f.size() && isNameChar(f[k]))
                ++k;
            if (k < f.size() && f[k] == '!' && k > j + 1) {
                qualify(std::string(f.substr(i, j - i)), std::string(f.substr(j + 1, k - j - 1)));
                out.append(f.substr(i, k + 1 - i));
                i = k + 1;
                continue;
            }
        }
        const bool onTarget = qualifier == Qualifier::Target || (qualifier == Qualifier::None && homeIsTarget);
        // A prefix covers one reference, so it is cleared here: in Data!A1+B2 the B2 belongs to
        // the home sheet again. Both ends of Data!A1:B3 are still covered, because the area is
        // read as a whole below.
        qualifier = Qualifier::None;
        RefEnd a, b;
        const std::size_t ea = scanEnd(f, i, a, move.lastRow, move.lastColumn);
        std::size_t end = ea;
        bool area = false;
        if (ea > i && ea < f.size() && f[ea] == ':') {
            const std::size_t eb = scanEnd(f, ea + 1, b, move.lastRow, move.lastColumn);
            // Both ends must have the same parts, as in A1:B3, A:C or 1:3. In A1:INDEX(B:B,3) the
            // second end is no cell, so A1 is handled alone and the rest is read in later rounds.
            const bool sameShape = eb > ea + 1 && bool(a.column) == bool(b.column) && bool(a.row) == bool(b.row);
            if (sameShape && endsReference(f, eb)) {
                area = true;
                end = eb;
            }
        }
        // A lone column or row is not a reference: A may be a defined name and 3 is a number.
        const bool single = !area && ea > i && a.column && a.row && endsReference(f, ea);
        if (!area && !single) { // not a reference: copy the whole run
            out.append(f.substr(i, j - i));
            i = j;
            continue;
        }
        if (!onTarget) {
            out.append(f.substr(i, end - i));
            i = end;
            continue;
        }
        if (single) {
            const auto moved = movedCell(a.row, a.column, move);
            if (!moved) {
                out += "#REF!";
            } else {
                // The $ marks are kept but do not hold the reference still, since the cell itself
                // moved: with two full rows inserted at row 3, $B$5 becomes $B$7.
                a.row = moved->first;
                a.column = moved->second;
                out += endText(a);
            }
        } else {
            // Absent parts are filled in to the sheet's limits, so A:C is moved as the rectangle
            // from row 1 to the last row.
            CellRange r{a.row ? a.row : 1, a.column ? a.column : 1, b.row ? b.row : move.lastRow, b.column ? b.column : move.lastColumn};
            const bool swapped = r.top > r.bottom || r.left > r.right;
            if (swapped) { // B5:A1 names the same cells as A1:B5
                std::swap(a, b);
                r = CellRange{a.row ? a.row : 1, a.column ? a.column : 1, b.row ? b.row : move.lastRow, b.column ? b.column : move.lastColumn};
            }
            const auto moved = movedRange(r, move);
            if (!moved) {
                out += "#REF!";
            } else {
                // Only parts that were written get new values, so A:C does not gain row numbers.
                if (a.row) { a.row = moved->top; b.row = moved->bottom; }
                if (a.column) { a.column = moved->left; b.column = moved->right; }
                // The ends go back in the order they were written: B5:A1 was turned round for the
                // move and comes out with its lower right cell first.
                out += swapped ? endText(b) + ":" + endText(a) : endText(a) + ":" + endText(b);
            }
        }
        i = end;
    }
    return out;
}

// Moves each range of a space-separated list. Ranges pushed off the sheet are dropped and the rest
// joined by single spaces, so the result is empty when none is left.
std::string moveRangeList(std::string_view sqref, const CellMove &move)
{
    std::string out;
    std::size_t i = 0;
    while (i < sqref.size()) {
        while (i < sqref.size() && sqref[i] == ' ')
            ++i;
        std::size_t j = i;
        while (j < sqref.size() && sqref[j] != ' ')
            ++j;
        // Reached when only spaces were left at the end.
        if (j == i)
            break;
        const std::string_view item = sqref.substr(i, j - i);
        RefBox box;
        std::string moved(item);
        if (parseRangeRef(item, box)) {
            const auto r = movedRange(CellRange{box.top, box.left, box.bottom, box.right}, move);
            if (!r) {
                moved.clear();
            } else {
                RefBox m{r->top, r->left, r->bottom, r->right};
                // A cell written without a colon keeps that form as long as it is still one cell.
                moved = item.find(':') == std::string_view::npos && m.top == m.bottom && m.left == m.right ? cellRef(m.top, m.left) : m.toRef();
            }
        } else { // whole rows or columns, or anything else: as in a formula
            // The same placeholder name for target and home makes references without a prefix
            // count as lying on the moved sheet.
            moved = moveReferences(item, move, "s", "s");
            // A list has no place for an error value, so such an item is dropped like a lost
            // range.
            if (moved.find("#REF!") != std::string::npos)
                moved.clear();
        }
        if (!moved.empty()) {
            if (!out.empty())
                out += ' ';
            out += moved;
        }
        i = j;
    }
    return out;
}

} // namespace wb::ooxml
