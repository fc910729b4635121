// Renaming a table column inside formulas. The grammar followed is that of formulas as files
// store them: Table[Col], Table[[#Headers],[Col]], Table[[A]:[B]], Table[] and keywords
// (#All, #Data, #Headers, #Totals, #This Row), with a tick escaping ' [ ] # in column names.
// The "@" shorthand of the formula bar (Table[@Col], [@[Col A]]) is accepted too, since some
// producers store it.
#include "structured_refs.h"

namespace wb::ooxml {

namespace {

constexpr std::size_t npos = std::string_view::npos;

QString utf8(std::string_view s) { return QString::fromUtf8(s.data(), int(s.size())); }

// Characters of names outside brackets: table names, defined names, functions, sheet names,
// cell references, numbers.
bool isNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.'
        || c == '\\' || c == '?' || static_cast<unsigned char>(c) >= 0x80;
}

bool isPadding(char c) { return c == ' ' || c == '\r' || c == '\n'; }

// One past the bracket that closes the one at open (a tick escapes the character after it);
// npos when it never closes.
std::size_t closingBracket(std::string_view f, std::size_t open)
{
    int depth = 0;
    for (std::size_t p = open; p < f.size(); ++p) {
        const char c = f[p];
        if (c == '\'')
            ++p;
        else if (c == '[')
            ++depth;
        else if (c == ']' && --depth == 0)
            return p + 1;
    }
    return npos;
}

// One past a string literal or quoted sheet name opening at i ("" or '' inside escape it).
std::size_t quotedEnd(std::string_view f, std::size_t i)
{
    const char q = f[i];
    std::size_t j = i + 1;
    while (j < f.size()) {
        if (f[j] != q) {
            ++j;
        } else if (j + 1 < f.size() && f[j + 1] == q) {
            j += 2;
        } else {
            return j + 1;
        }
    }
    return f.size();
}

bool hasNestedBracket(std::string_view body)
{
    for (std::size_t p = 0; p < body.size(); ++p) {
        if (body[p] == '\'')
            ++p;
        else if (body[p] == '[')
            return true;
    }
    return false;
}

// A segment split into its padding and its core: s = lead + core + trail.
struct Padded
{
    std::string_view lead, core, trail;
};
Padded splitPadding(std::string_view s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && isPadding(s[b]))
        ++b;
    while (e > b && isPadding(s[e - 1]))
        --e;
    return {s.substr(0, b), s.substr(b, e - b), s.substr(e)};
}

// Excel asks for a column's own brackets when its name holds anything but letters, digits,
// underscores (and, but for the "@" form, spaces); brackets are always valid, so any other
// character gets them.
bool needsBrackets(const QString &name, bool spaceAllowed)
{
    if (name.isEmpty() || name.front() == QLatin1Char(' ') || name.back() == QLatin1Char(' '))
        return true;
    for (const QChar ch : name) {
        const ushort u = ch.unicode();
        if (u >= 0x80 || ch.isLetterOrNumber() || u == '_' || (u == ' ' && spaceAllowed))
            continue;
        return true;
    }
    return false;
}

class Renamer
{
public:
    explicit Renamer(const ColumnRename &r) : m_rename(r), m_escaped(escapeColumnName(r.newName).toUtf8().toStdString()) {}

    // The inside of a structured reference's outer brackets, with the column renamed.
    std::string body(std::string_view b) const
    {
        return hasNestedBracket(b) ? items(b) : single(b);
    }

private:
    bool names(std::string_view escaped) const
    {
        return !escaped.empty() && escaped[0] != '#'
            && unescapeColumnName(utf8(escaped)).compare(m_rename.oldName, Qt::CaseInsensitive) == 0;
    }
    // The new name where a bare name stood.
    std::string bare(bool spaceAllowed) const
    {
        return needsBrackets(m_rename.newName, spaceAllowed) ? "[" + m_escaped + "]" : m_escaped;
    }

    // "Col", "@Col", "#Keyword", "@" or nothing. The blanks around it are the name's own when
    // they make the old name, else padding.
    std::string single(std::string_view b) const
    {
        const bool exactAt = !b.empty() && b[0] == '@';
        if (names(exactAt ? b.substr(1) : b))
            return (exactAt ? "@" : "") + bare(!exactAt);
        const Padded p = splitPadding(b);
        const bool thisRow = !p.core.empty() && p.core[0] == '@';
        if (!names(thisRow ? p.core.substr(1) : p.core))
            return std::string(b);
        return std::string(p.lead) + (thisRow ? "@" : "") + bare(!thisRow) + std::string(p.trail);
    }

    // A list of items: "[#This Row],[Col]", "[A]:[B]", "@[Col A]", "[#Headers],Col".
    std::string items(std::string_view b) const
    {
        std::string out;
        out.reserve(b.size() + m_escaped.size());
        bool afterAt = false;
        for (std::size_t p = 0; p < b.size();) {
            const char c = b[p];
            if (c == '[') {
                const std::size_t k = closingBracket(b, p);
                if (k == npos) {
                    out.append(b.substr(p));
                    break;
                }
                // Inside a column's own brackets every character is the name's, blanks too.
                if (names(b.substr(p + 1, k - p - 2)))
                    out.append("[").append(m_escaped).append("]");
                else
                    out.append(b.substr(p, k - p));
                p = k;
                afterAt = false;
            } else if (c == ',' || c == ';' || c == ':' || c == '@' || isPadding(c)) {
                out.push_back(c);
                afterAt = c == '@';
                ++p;
            } else { // a column named without brackets of its own
                std::size_t q = p;
                while (q < b.size() && b[q] != '[' && b[q] != ',' && b[q] != ';' && b[q] != ':')
                    q += b[q] == '\'' ? 2 : 1;
                q = std::min(q, b.size());
                const Padded seg = splitPadding(b.substr(p, q - p));
                if (names(b.substr(p, q - p)))
                    out.append(bare(!afterAt));
                else if (names(seg.core))
                    out.append(seg.lead).append(bare(!afterAt)).append(seg.trail);
                else
                    out.append(b.substr(p, q - p));
                p = q;
                afterAt = false;
            }
        }
        return out;
    }

    const ColumnRename &m_rename;
    std::string m_escaped;
};

} // namespace

QString escapeColumnName(const QString &name)
{
    QString out;
    out.reserve(name.size() + 4);
    for (const QChar ch : name) {
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('[') || ch == QLatin1Char(']') || ch == QLatin1Char('#'))
            out += QLatin1Char('\'');
        out += ch;
    }
    return out;
}

QString unescapeColumnName(const QString &escaped)
{
    QString out;
    out.reserve(escaped.size());
    for (int i = 0; i < escaped.size(); ++i) {
        if (escaped[i] == QLatin1Char('\'') && i + 1 < escaped.size())
            ++i;
        out += escaped[i];
    }
    return out;
}

std::string renameColumnReferences(std::string_view f, const ColumnRename &rename, bool inTable)
{
    if (f.find('[') == npos || rename.oldName.isEmpty())
        return std::string(f);
    const Renamer renamer(rename);
    std::string out;
    out.reserve(f.size() + 16);
    bool otherBook = false; // the tokens before named another workbook ("[1]!")
    for (std::size_t i = 0; i < f.size();) {
        const char c = f[i];
        bool nextOtherBook = false;
        if (c == '"' || c == '\'') { // a string literal, or a quoted sheet name
            const std::size_t j = quotedEnd(f, i);
            out.append(f.substr(i, j - i));
            i = j;
        } else if (c == '[') {
            const std::size_t k = closingBracket(f, i);
            if (k == npos) {
                out.append(f.substr(i));
                break;
            }
            const std::string_view body = f.substr(i + 1, k - i - 2);
            if (k < f.size() && (f[k] == '!' || f[k] == '\'' || isNameChar(f[k]))) {
                // A workbook prefix: [1]Sheet!A1, [1]!Name, [0]!Table[Col] (0: this workbook).
                nextOtherBook = splitPadding(body).core != "0";
                out.append(f.substr(i, k - i));
            } else if (inTable) { // a reference to the table the formula belongs to
                out.append("[").append(renamer.body(body)).append("]");
            } else {
                out.append(f.substr(i, k - i));
            }
            i = k;
        } else if (isNameChar(c)) {
            std::size_t j = i;
            while (j < f.size() && isNameChar(f[j]))
                ++j;
            const std::string_view name = f.substr(i, j - i);
            out.append(name);
            i = j;
            if (j < f.size() && f[j] == '[') {
                const std::size_t k = closingBracket(f, j);
                if (k == npos) {
                    out.append(f.substr(j));
                    break;
                }
                if (!otherBook && utf8(name).compare(rename.table, Qt::CaseInsensitive) == 0)
                    out.append("[").append(renamer.body(f.substr(j + 1, k - j - 2))).append("]");
                else
                    out.append(f.substr(j, k - j));
                i = k;
            }
        } else {
            nextOtherBook = c == '!' && otherBook;
            out.push_back(c);
            ++i;
        }
        otherBook = nextOtherBook;
    }
    return out;
}

} // namespace wb::ooxml
