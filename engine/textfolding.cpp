/*
 * Folds text for comparison and notes which original index each folded position came from. Without
 * case folding, or for pure ASCII, the length cannot change, so the position map stays empty and
 * the identity flag set. Other text goes code point by code point through a table built from ICU
 * on first use, and the map grows in step with the folded text.
 */
#include "textfolding.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <unordered_map>

namespace {

// Unicode's full case folding for every BMP character, looked up once from ICU: most fold to
// one character, about a hundred (ß, ŉ, ﬁ, ...) to two or three.
class CaseFoldTable
{
public:
    static const CaseFoldTable &instance()
    {
        // Built on the first call only; the language makes this initialisation thread-safe, and
        // lookups afterwards do not modify the table.
        static const CaseFoldTable table;
        return table;
    }

    // Appends the folding of the code point to out.
    void fold(char32_t cp, QString &out) const
    {
        if (cp < 0x10000) {
            // Zero means the folding has several characters and lies in m_multi. U+0000 really
            // folds to zero, so it is told apart here; at() would throw for it.
            const char16_t single = m_single[cp];
            if (single != 0 || cp == 0)
                out += QChar(single);
            else
                out += m_multi.at(char16_t(cp));
            return;
        }
        // Above the BMP, ICU needs the surrogate pair: U+10400 becomes 0xD801, 0xDC00. If folding
        // fails, the pair is appended unchanged.
        const UChar src[2] = {UChar(0xD800 + ((cp - 0x10000) >> 10)), UChar(0xDC00 + ((cp - 0x10000) & 0x3FF))};
        UChar dest[8];
        UErrorCode error = U_ZERO_ERROR;
        const int n = u_strFoldCase(dest, 8, src, 2, U_FOLD_CASE_DEFAULT, &error);
        if (U_FAILURE(error) || n <= 0)
            out.append(reinterpret_cast<const QChar *>(src), 2);
        else
            out.append(reinterpret_cast<const QChar *>(dest), n);
    }

private:
    CaseFoldTable() : m_single(0x10000)
    {
        for (char32_t c = 0; c < 0x10000; ++c) {
            m_single[c] = char16_t(c);
            if (c >= 0xD800 && c < 0xE000) // lone surrogates stay as they are
                continue;
            const UChar src = UChar(c);
            UChar dest[8];
            UErrorCode error = U_ZERO_ERROR;
            const int n = u_strFoldCase(dest, 8, &src, 1, U_FOLD_CASE_DEFAULT, &error);
            // The entry already holds the character itself, so a failed lookup leaves it unfolded.
            if (U_FAILURE(error) || n <= 0)
                continue;
            if (n == 1) {
                m_single[c] = dest[0];
            } else {
                m_single[c] = 0;
                m_multi.emplace(char16_t(c), QString(reinterpret_cast<const QChar *>(dest), n));
            }
        }
    }

    std::vector<char16_t> m_single; // 0: see m_multi
    std::unordered_map<char16_t, QString> m_multi;
};

bool isAscii(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

} // namespace

FoldedText::FoldedText(const QString &original, bool ignoreCase, bool ignoreWidth)
{
    if (!ignoreCase) {
        // Width folding maps one character to one: positions stay where they are.
        m_text = original;
        if (ignoreWidth) {
            // m_text still shares its buffer with the original. data() detaches it, so the call
            // waits for the first character that changes, and text without wide forms is not
            // copied.
            QChar *d = nullptr;
            for (int i = 0; i < m_text.size(); ++i) {
                const char16_t c = m_text.at(i).unicode();
                const char16_t f = foldWidth(c);
                if (f != c) {
                    if (!d)
                        d = m_text.data();
                    d[i] = QChar(f);
                }
            }
        }
        return;
    }
    // ASCII holds no wide forms, so ignoreWidth has nothing to do here, and lower case equals the
    // full folding.
    if (isAscii(original)) { // the common case, one to one
        m_text = original.toLower();
        return;
    }
    const CaseFoldTable &table = CaseFoldTable::instance();
    m_identity = false;
    m_text.reserve(original.size() + 8);
    m_origin.reserve(std::size_t(original.size()) + 9);
    const int n = original.size();
    for (int i = 0; i < n;) {
        char32_t cp = original.at(i).unicode();
        int units = 1;
        // A valid pair is folded as one code point and skips width folding, whose ranges lie in
        // the BMP. A lone surrogate passes as a single unit.
        if (QChar::isHighSurrogate(cp) && i + 1 < n && original.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(original.at(i), original.at(i + 1));
            units = 2;
        } else if (ignoreWidth) {
            // Width goes first so that the case table sees the ASCII letter: U+FF21 becomes "A",
            // then "a".
            cp = foldWidth(char16_t(cp));
        }
        const int before = m_text.size();
        table.fold(cp, m_text);
        // Every unit of an expansion points to the same original index: "aßb" folds to "assb" with
        // the map 0, 1, 1, 2.
        for (int k = before; k < m_text.size(); ++k)
            m_origin.push_back(i);
        i += units;
    }
    // The entry for the end position, so that a match reaching the end of the folded text can be
    // mapped back too; for "aßb" it is 3.
    m_origin.push_back(n);
}

QString foldText(const QString &text, bool ignoreCase, bool ignoreWidth)
{
    if (!ignoreCase && !ignoreWidth)
        return text;
    return FoldedText(text, ignoreCase, ignoreWidth).text();
}
