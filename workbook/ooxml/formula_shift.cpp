/*
 * Rewrites a formula in one left-to-right pass, appending to a new string either copied text or
 * shifted references. At each position the main loop first steps over quoted text and bracketed
 * parts, then tries a cell such as B2, then whole columns or rows such as A:C or 1:3, and
 * otherwise copies the whole name or number. The helpers read and write one column or row part at
 * a time, each with its own $ flag. Every branch must move the index past what it copied, or the
 * loop would not end.
 */
#include "formula_shift.h"

#include "cell_ref.h"
#include "../workbook.h"

namespace wb::ooxml {

namespace {

bool isIdent(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.'
        || c == '\\' || static_cast<unsigned char>(c) >= 0x80;
}
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// One part of a reference: [$]letters or [$]digits starting at i; returns its end or i.
std::size_t scanPart(std::string_view f, std::size_t i, bool letters, bool &absolute, long &value)
{
    // Failure is reported by returning i itself, so callers test for a result greater than i. A $
    // with nothing valid after it also fails and is not consumed.
    std::size_t j = i;
    absolute = j < f.size() && f[j] == '$';
    if (absolute)
        ++j;
    const std::size_t start = j;
    // Eight characters at most keeps std::stol within range. A longer run of digits leaves a digit
    // behind, which endsRef then rejects.
    while (j < f.size() && (letters ? isLetter(f[j]) : isDigit(f[j])) && j - start < 8)
        ++j;
    if (j == start)
        return i;
    const std::string_view s = f.substr(start, j - start);
    if (letters) {
        value = parseColumnLetters(s);
        if (value == 0)
            return i;
    } else {
        value = std::stol(std::string(s));
        if (value < 1 || value > kMaxRows)
            return i;
    }
    return j;
}

std::string part(bool letters, bool absolute, long value)
{
    return (absolute ? "$" : "") + (letters ? columnLetters(int(value)) : std::to_string(value));
}

} // namespace

std::string shiftFormula(std::string_view f, int dRow, int dCol)
{
    std::string out;
    out.reserve(f.size() + 8);
    std::size_t i = 0;
    while (i < f.size()) {
        const char c = f[i];
        if (c == '"' || c == '\'') { // literal or quoted sheet name, "" / '' escape the quote
            std::size_t j = i + 1;
            while (j < f.size()) {
                if (f[j] == c && j + 1 < f.size() && f[j + 1] == c)
                    j += 2;
                else if (f[j] == c)
                    break;
                else
                    ++j;
            }
            // An unclosed quote runs to the end of the text; the min keeps the index from passing
            // it.
            j = std::min(j + 1, f.size());
            out.append(f.substr(i, j - i));
            i = j;
            continue;
        }
        if (c == '[') { // structured reference, possibly nested
            // Depth counting finds the bracket that closes the first one, so Table1[[#All],[Qty]]
            // is copied up to its last bracket and Qty is not read as a name.
            int depth = 0;
            std::size_t j = i;
            for (; j < f.size(); ++j) {
                if (f[j] == '[') ++depth;
                else if (f[j] == ']' && --depth == 0) break;
            }
            j = std::min(j + 1, f.size());
            out.append(f.substr(i, j - i));
            i = j;
            continue;
        }
        // Stops a reference from starting inside a name. In _A1 the underscore is copied on its
        // own below, and A is then refused because an identifier character stands before it.
        const bool boundary = i == 0 || !isIdent(f[i - 1]);
        if (boundary && (c == '$' || isLetter(c) || isDigit(c))) {
            bool absCol = false, absRow = false;
            long col = 0, row = 0;
            // A1 cell reference
            std::size_t j = scanPart(f, i, true, absCol, col);
            std::size_t k = j > i ? scanPart(f, j, false, absRow, row) : j;
            const auto endsRef = [&](std::size_t e) {
                // What follows decides whether this was a reference: LOG10( is a function, Q1! a
                // sheet prefix and A1B a longer name, though all begin like a cell.
                return e >= f.size() || (!isIdent(f[e]) && f[e] != '(' && f[e] != '!' && f[e] != '$');
            };
            if (k > j && endsRef(k)) {
                // With offsets of 2 rows and 1 column, B$4 becomes C$4 and $B4 becomes $B6. The
                // corners of A1:B2 pass through here one after the other, with the colon copied
                // between them.
                const long nc = absCol ? col : col + dCol, nr = absRow ? row : row + dRow;
                if (nc < 1 || nc > kMaxColumns || nr < 1 || nr > kMaxRows)
                    out += "#REF!";
                else
                    out += part(true, absCol, nc) + part(false, absRow, nr);
                i = k;
                continue;
            }
            // Whole columns (A:C) or whole rows (1:3)
            for (const bool letters : {true, false}) {
                bool a1 = false, a2 = false;
                long v1 = 0, v2 = 0;
                const std::size_t e1 = scanPart(f, i, letters, a1, v1);
                if (e1 == i || e1 >= f.size() || f[e1] != ':')
                    continue;
                const std::size_t e2 = scanPart(f, e1 + 1, letters, a2, v2);
                if (e2 == e1 + 1 || !endsRef(e2))
                    continue;
                const long d = letters ? dCol : dRow, max = letters ? kMaxColumns : kMaxRows;
                const long n1 = a1 ? v1 : v1 + d, n2 = a2 ? v2 : v2 + d;
                if (n1 < 1 || n1 > max || n2 < 1 || n2 > max)
                    out += "#REF!";
                else
                    out += part(letters, a1, n1) + ":" + part(letters, a2, n2);
                i = e2;
                // Leaves the inner for loop and ends this round of the while loop; a continue here
                // would only try the next kind of part.
                goto next;
            }
            // Not a reference: copy the whole identifier or number.
            {
                // Taking the whole run keeps its tail from being scanned again: LOG10 goes out in
                // one piece once the parenthesis has ruled it out as a cell.
                std::size_t j2 = i + 1;
                while (j2 < f.size() && (isIdent(f[j2]) || f[j2] == '$'))
                    ++j2;
                out.append(f.substr(i, j2 - i));
                i = j2;
            }
            continue;
        }
        out.push_back(c);
        ++i;
    next:;
    }
    return out;
}

} // namespace wb::ooxml
