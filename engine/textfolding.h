#pragma once

#include <QString>
#include <vector>

// A text brought to the form in which "ignore case" and "ignore width" compare it, with the way
// back to the original's positions. Case folding is Unicode's full folding, so one character
// may become several (ß → ss); width folding maps one character to one.
class FoldedText
{
public:
    FoldedText() = default;
    FoldedText(const QString &original, bool ignoreCase, bool ignoreWidth);

    const QString &text() const { return m_text; }
    // Where the folded position i (0 .. text().size()) lies in the original.
    int originalPosition(int i) const { return m_identity ? i : m_origin[std::size_t(i)]; }
    // Whether folded position i starts (or ends) an original character's folding: a match must
    // begin and end on such positions, never inside the expansion of one character.
    bool isBoundary(int i) const
    {
        return m_identity || i == 0 || i == m_text.size() || m_origin[std::size_t(i)] != m_origin[std::size_t(i) - 1];
    }

private:
    QString m_text;
    std::vector<int> m_origin; // size text().size() + 1 unless the map is the identity
    bool m_identity = true;
};

// The folded form alone (keys of whole-text comparison).
QString foldText(const QString &text, bool ignoreCase, bool ignoreWidth);
// Full-width ASCII forms U+FF01..U+FF5E to U+0021..U+007E, U+3000 to U+0020.
inline char16_t foldWidth(char16_t c)
{
    if (c >= 0xFF01 && c <= 0xFF5E)
        return char16_t(c - 0xFEE0);
    return c == 0x3000 ? char16_t(0x20) : c;
}
