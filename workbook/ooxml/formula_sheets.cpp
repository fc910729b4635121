#include "formula_sheets.h"

#include "moves/formula_move.h"

#include "../text/xml_text.h"

#include <QString>

namespace wb::ooxml {

namespace {

// Characters of an unquoted sheet, name or reference token.
bool isNameChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.'
        || c == '\\' || c == '$';
}

std::string quoteIfNeeded(const std::string &name)
{
    bool plain = !name.empty() && !(name[0] >= '0' && name[0] <= '9');
    for (char c : name)
        plain = plain && isNameChar(c) && c != '$';
    if (plain)
        return name;
    std::string out = "'";
    for (char c : name)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

int indexOf(const SheetRemoval &r, std::string_view name)
{
    for (std::size_t i = 0; i < r.order.size(); ++i)
        if (sameSheetName(r.order[i], name))
            return int(i);
    return -1;
}

// The sheet prefix ("Data!", "'A b'!", "S1:S3!") for the sheets first..last once removal is
// done; "#REF!" when nothing is left of them.
std::string prefixFor(const SheetRemoval &r, const std::string &first, const std::string &last)
{
    const int a = indexOf(r, first), b = indexOf(r, last);
    if (a < 0 || b < 0) // not a sheet of this workbook: leave it as it was
        return quoteIfNeeded(first == last ? first : first + ":" + last) + "!";
    int lo = std::min(a, b), hi = std::max(a, b);
    const int gone = int(r.removed);
    if (gone < lo || gone > hi)
        return std::string();
    if (lo == hi)
        return "#REF!";
    if (lo == gone)
        ++lo;
    else if (hi == gone)
        --hi;
    const std::string &from = r.order[std::size_t(lo)], &to = r.order[std::size_t(hi)];
    if (lo == hi)
        return quoteIfNeeded(from) + "!";
    const bool plain = quoteIfNeeded(from) == from && quoteIfNeeded(to) == to;
    return plain ? from + ":" + to + "!" : quoteIfNeeded(from + ":" + to) + "!";
}

} // namespace

std::string withoutSheet(std::string_view f, const SheetRemoval &r)
{
    std::string out;
    out.reserve(f.size() + 8);
    std::size_t i = 0;
    // A sheet prefix ended by '!' at i: keeps it or writes its new form.
    const auto sheetPrefix = [&](std::string_view original, const std::string &first, const std::string &last) {
        const std::string replaced = prefixFor(r, first, last);
        out += replaced.empty() ? std::string(original) : replaced;
    };
    while (i < f.size()) {
        const char c = f[i];
        if (c == '"') { // string literal, "" inside
            std::size_t j = i + 1;
            while (j < f.size() && !(f[j] == '"' && (j + 1 >= f.size() || f[j + 1] != '"')))
                j += f[j] == '"' ? 2 : 1;
            out.append(f.substr(i, j + 1 - i));
            i = j + 1;
        } else if (c == '\'') { // quoted sheet name(s)
            std::size_t j = i + 1;
            std::string name;
            while (j < f.size()) {
                if (f[j] == '\'' && j + 1 < f.size() && f[j + 1] == '\'') {
                    name += '\'';
                    j += 2;
                } else if (f[j] == '\'') {
                    break;
                } else {
                    name += f[j++];
                }
            }
            if (j + 1 < f.size() && f[j + 1] == '!' && !name.empty() && name[0] != '[') {
                const auto colon = name.find(':');
                const std::string first = colon == std::string::npos ? name : name.substr(0, colon);
                const std::string last = colon == std::string::npos ? name : name.substr(colon + 1);
                sheetPrefix(f.substr(i, j + 2 - i), first, last);
                i = j + 2;
            } else {
                out.append(f.substr(i, j + 1 - i));
                i = j + 1;
            }
        } else if (c == '[') { // another workbook's index or a bracketed part: copied whole
            int depth = 0;
            std::size_t j = i;
            for (; j < f.size(); ++j) {
                if (f[j] == '[')
                    ++depth;
                else if (f[j] == ']' && --depth == 0)
                    break;
            }
            std::size_t end = std::min(j + 1, f.size());
            // [1]Data!A1: the sheet belongs to another workbook.
            while (end < f.size() && (isNameChar(f[end]) || f[end] == '!' || f[end] == ':'))
                ++end;
            out.append(f.substr(i, end - i));
            i = end;
        } else if (isNameChar(c)) {
            std::size_t j = i;
            while (j < f.size() && isNameChar(f[j]))
                ++j;
            const std::string first(f.substr(i, j - i));
            if (j < f.size() && f[j] == '!') {
                sheetPrefix(f.substr(i, j + 1 - i), first, first);
                i = j + 1;
                continue;
            }
            if (j < f.size() && f[j] == ':') { // Sheet1:Sheet3!A1, or a plain range A1:B2
                std::size_t k = j + 1;
                while (k < f.size() && isNameChar(f[k]))
                    ++k;
                if (k < f.size() && f[k] == '!' && k > j + 1) {
                    sheetPrefix(f.substr(i, k + 1 - i), first, std::string(f.substr(j + 1, k - j - 1)));
                    i = k + 1;
                    continue;
                }
            }
            if (j < f.size() && f[j] == '[') {
                bool gone = false;
                for (const std::string &t : r.tables)
                    gone = gone || sameSheetName(t, first);
                if (gone) { // Prices[Price], Prices[[#This Row],[Price]]
                    int depth = 0;
                    std::size_t k = j;
                    for (; k < f.size(); ++k) {
                        if (f[k] == '[')
                            ++depth;
                        else if (f[k] == ']' && --depth == 0)
                            break;
                    }
                    out += "#REF!";
                    i = std::min(k + 1, f.size());
                    continue;
                }
            }
            out.append(f.substr(i, j - i));
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

bool mentionsSheet(std::string_view xml, const std::string &name)
{
    const QString text = QString::fromUtf8(xml.data(), int(xml.size()));
    const QString plain = QString::fromUtf8(name.data(), int(name.size()));
    QString quotedName = plain;
    quotedName.replace(QLatin1Char('\''), QStringLiteral("''"));
    for (const QString &form : {plain + QLatin1Char('!'), QLatin1Char('\'') + quotedName + QStringLiteral("'!"),
                                QLatin1Char('\'') + quotedName + QLatin1Char(':'), QLatin1Char(':') + plain + QLatin1Char('!')}) {
        for (const QString &escaped : {form, QString::fromStdString(text::escapeXml(form.toStdString()))}) {
            for (int at = text.indexOf(escaped, 0, Qt::CaseInsensitive); at >= 0; at = text.indexOf(escaped, at + 1, Qt::CaseInsensitive)) {
                const QChar before = at > 0 ? text.at(at - 1) : QChar();
                if (escaped.startsWith(QLatin1Char('\'')) || escaped.startsWith(QLatin1Char(':')) || at == 0
                    || !(before.isLetterOrNumber() || before == QLatin1Char('_') || before == QLatin1Char('.')))
                    return true;
            }
        }
    }
    return false;
}

} // namespace wb::ooxml
