/*
 * Escapes and decodes text on two levels, the _xHHHH_ escapes of spreadsheets and the entities of
 * XML. escapeCellText applies the first and hands its result to escapeXml for the second;
 * decodeXml undoes the XML level and unescapeCellText the other, so reading has to run in that
 * order. The frequent case of nothing to convert is found by a scan up front and returned at once.
 */
#include "xml_text.h"

#include <algorithm>
#include <cstdlib>

namespace wb::text {

namespace {

// Each further byte carries six bits: 0x20AC becomes E2 82 AC.
void appendUtf8(std::string &out, uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xc0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3f)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xe0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3f)));
        out.push_back(char(0x80 | (cp & 0x3f)));
    } else {
        out.push_back(char(0xf0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3f)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3f)));
        out.push_back(char(0x80 | (cp & 0x3f)));
    }
}

bool isHex(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

bool isEscapeAt(const QString &s, int i)
{
    // The length test comes first and covers all seven characters, so no index runs past the end.
    // The x must be lower case; the hex digits may be either.
    return i + 7 <= s.size() && s[i] == QLatin1Char('_') && s[i + 1] == QLatin1Char('x') && isHex(s[i + 2])
        && isHex(s[i + 3]) && isHex(s[i + 4]) && isHex(s[i + 5]) && s[i + 6] == QLatin1Char('_');
}

} // namespace

namespace {
// XML reads a literal CR LF, and a lone CR, as one LF (before any other parsing, so inside
// CDATA too); only a character reference (&#13;) gives a CR.
void appendNormalized(std::string &out, std::string_view s)
{
    // A CR before an LF is dropped, since the LF itself follows in the next round: "a\r\nb" gives
    // "a\nb".
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\r')
            out.push_back(s[i]);
        else if (i + 1 >= s.size() || s[i + 1] != '\n')
            out.push_back('\n');
    }
}
} // namespace

std::string decodeXml(std::string_view raw)
{
    // One pass over the bytes: find_first_of searches its set once per byte.
    if (std::none_of(raw.begin(), raw.end(), [](char c) { return c == '&' || c == '<' || c == '\r'; }))
        return std::string(raw);
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        const char c = raw[i];
        // Entities are not decoded inside CDATA, so "&amp;" there stays five characters. An
        // unclosed section runs to the end of the input.
        if (c == '<' && raw.compare(i, 9, "<![CDATA[") == 0) {
            const std::size_t end = raw.find("]]>", i + 9);
            const std::size_t stop = end == std::string_view::npos ? raw.size() : end;
            appendNormalized(out, raw.substr(i + 9, stop - i - 9));
            i = end == std::string_view::npos ? raw.size() : end + 3;
        } else if (c == '<' && raw.compare(i, 4, "<!--") == 0) {
            // A comment adds nothing to the text, and an unclosed one swallows the rest.
            const std::size_t end = raw.find("-->", i + 4);
            i = end == std::string_view::npos ? raw.size() : end + 3;
        } else if (c == '\r') {
            out.push_back('\n');
            i += i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
        } else if (c == '&') {
            const std::size_t semi = raw.find(';', i);
            // An '&' with no ';' within 12 characters is kept as a plain character, and reading
            // goes on right after it.
            if (semi == std::string_view::npos || semi - i > 12) {
                out.push_back(c);
                ++i;
                continue;
            }
            const std::string_view ent = raw.substr(i + 1, semi - i - 1);
            if (ent == "amp") out.push_back('&');
            else if (ent == "lt") out.push_back('<');
            else if (ent == "gt") out.push_back('>');
            else if (ent == "quot") out.push_back('"');
            else if (ent == "apos") out.push_back('\'');
            else if (!ent.empty() && ent[0] == '#') {
                // "#x41" is read as 41 in base 16 and "#65" as 65 in base 10, both "A". The digits
                // are copied because strtoul needs a terminated string. A CR given this way does
                // not pass through the line end folding.
                const bool hex = ent.size() > 1 && (ent[1] == 'x' || ent[1] == 'X');
                const std::string num(ent.substr(hex ? 2 : 1));
                appendUtf8(out, uint32_t(std::strtoul(num.c_str(), nullptr, hex ? 16 : 10)));
            } else {
                // An unknown entity stays as written, with its '&' and ';'.
                out.append(raw.substr(i, semi - i + 1));
            }
            i = semi + 1;
        } else {
            out.push_back(c);
            ++i;
        }
    }
    return out;
}

QString unescapeCellText(const QString &text)
{
    // Most texts hold no "_x": a plain scan, as every cell read passes here.
    const QChar *d = text.constData();
    const int n = text.size();
    int first = 0;
    while (first + 1 < n && !(d[first] == QLatin1Char('_') && d[first + 1] == QLatin1Char('x')))
        ++first;
    // Also true for texts of no or one character, which the loop above never enters.
    if (first + 1 >= n)
        return text;
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size();) {
        // Decoded text is not looked at again: "_x005F_x0041_" gives "_" and then the plain
        // "x0041_", so the result is the literal "_x0041_".
        if (isEscapeAt(text, i)) {
            out.append(QChar(ushort(text.midRef(i + 2, 4).toUShort(nullptr, 16))));
            i += 7;
        } else {
            out.append(text[i++]);
        }
    }
    return out;
}

std::string escapeCellText(const QString &text, bool forAttribute)
{
    // ASCII without control characters or "_x", most texts, needs only its XML escapes.
    const QChar *d = text.constData();
    const int n = text.size();
    int plain = 0;
    for (; plain < n; ++plain) {
        const ushort u = d[plain].unicode();
        if (u >= 0x80 || (u < 0x20 && u != 0x9 && u != 0xA) || (u == '_' && plain + 1 < n && d[plain + 1] == QLatin1Char('x')))
            break;
    }
    if (plain == n) {
        // Every unit is below 0x80 here, so one char each is already valid UTF-8.
        std::string ascii(std::size_t(n), '\0');
        for (int i = 0; i < n; ++i)
            ascii[std::size_t(i)] = char(d[i].unicode());
        return escapeXml(ascii, forAttribute);
    }
    QString s;
    s.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const ushort u = c.unicode();
        // Tab and LF are allowed; a CR counts as illegal and becomes "_x000D_".
        bool illegal = (u < 0x20 && u != 0x9 && u != 0xA) || u == 0xFFFE || u == 0xFFFF;
        // A surrogate without its partner has no UTF-8 form and would be lost in toStdString, so
        // it is escaped as a single unit. A proper pair passes unchanged.
        if (c.isHighSurrogate())
            illegal = !(i + 1 < text.size() && text[i + 1].isLowSurrogate());
        else if (c.isLowSurrogate())
            illegal = !(i > 0 && text[i - 1].isHighSurrogate());
        if (illegal)
            s += QLatin1String("_x") + QStringLiteral("%1").arg(u, 4, 16, QLatin1Char('0')).toUpper() + QLatin1Char('_');
        else if (isEscapeAt(text, i))
            s += QLatin1String("_x005F_"); // stands for this "_", so the rest reads literally
        else
            s += c;
    }
    // XML escaping comes last; it leaves the _xHHHH_ escapes alone, as they hold none of the
    // characters it replaces.
    return escapeXml(s.toStdString(), forAttribute);
}

std::string escapeXml(std::string_view in, bool forAttribute)
{
    // Most texts hold nothing to escape: one scan, one copy.
    if (std::none_of(in.begin(), in.end(), [](char c) { return c == '&' || c == '<' || c == '>' || c == '"' || c == '\n' || c == '\t'; }))
        return std::string(in);
    std::string out;
    out.reserve(in.size() + 16);
    for (char c : in) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        // With '>' escaped, the sequence "]]>", which XML forbids in character data, cannot
        // appear.
        case '>': out += "&gt;"; break;
        // The quote would end an attribute value, and parsers turn a raw LF or tab in one into a
        // space. In element content all three stay as they are.
        case '"': if (forAttribute) out += "&quot;"; else out.push_back(c); break;
        case '\n': if (forAttribute) out += "&#10;"; else out.push_back(c); break;
        case '\t': if (forAttribute) out += "&#9;"; else out.push_back(c); break;
        default: out.push_back(c);
        }
    }
    return out;
}

bool needsSpacePreserve(const QString &text)
{
    // The empty test must come first, as front() and back() need a character. Blanks inside the
    // text do not count.
    return !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
}

} // namespace wb::text
