#include "pairmatcher.h"

#include "textfolding.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

// Letters and digits are left out because a backslash before them has a meaning of its own in an
// expression, such as \d or \1.
bool isAsciiPunctuation(char16_t c)
{
    return c > 0x20 && c < 0x7F && !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
}

// The expression as it must read to match width-folded text: a full-width character becomes
// its ASCII form, escaped where that form would be an operator (（ stays a literal parenthesis).
QString widthFoldedPattern(const QString &pattern)
{
    QString out;
    out.reserve(pattern.size() + 8);
    bool escaped = false;
    for (QChar ch : pattern) {
        const char16_t c = ch.unicode();
        const char16_t f = foldWidth(c);
        // After a backslash the character is escaped already; a second backslash would pair with
        // the first and leave the parenthesis an operator.
        if (f != c && !escaped && isAsciiPunctuation(f))
            out += QLatin1Char('\\');
        out += QChar(f);
        // Only an unescaped ASCII backslash escapes what follows. In \\（ the second backslash ends
        // the escape, so （ gets one of its own and the result is \\\(.
        escaped = !escaped && f == '\\' && f == c;
    }
    return out;
}

// anchoredPattern() groups the expression before anchoring it, so a|b as a whole match means
// exactly "a" or "b".
QRegularExpression compile(const QString &pattern, const ReplaceOptions &options, bool whole)
{
    const QString p = options.ignoreWidth ? widthFoldedPattern(pattern) : pattern;
    QRegularExpression::PatternOptions flags = QRegularExpression::NoPatternOption;
    if (options.ignoreCase)
        flags |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(whole ? QRegularExpression::anchoredPattern(p) : p, flags);
}

} // namespace

std::optional<PairMatcher::Problem> PairMatcher::check(const QVector<ReplacePair> &pairs, const ReplaceOptions &options)
{
    // Literal find texts have no syntax to get wrong.
    if (!options.regex)
        return std::nullopt;
    for (int i = 0; i < pairs.size(); ++i) {
        const QRegularExpression re = compile(pairs.at(i).first, options, false);
        // The three texts go into one arg() call, so a %2 inside the user's expression is not
        // taken for a placeholder.
        if (!re.isValid())
            return Problem{i, QCoreApplication::translate("PairMatcher", "\"%1\" is not a valid regular expression: %2 at position %3")
                                  .arg(pairs.at(i).first, re.errorString(), QString::number(re.patternErrorOffset()))};
    }
    return std::nullopt;
}

QVector<int> PairMatcher::ignoredPairs(const QVector<ReplacePair> &pairs, const ReplaceOptions &options)
{
    QVector<int> out;
    if (options.partOfCell)
        for (int i = 0; i < pairs.size(); ++i)
            if (pairs.at(i).first.isEmpty())
                out << i;
    return out;
}

PairMatcher::PairMatcher(const QVector<ReplacePair> &pairs, const ReplaceOptions &options)
    : m_pairs(pairs), m_options(options)
{
    if (m_options.regex) {
        for (const ReplacePair &pair : pairs) {
            m_wholeRe.push_back(compile(pair.first, m_options, true));
            m_partRe.push_back(compile(pair.first, m_options, false));
            m_wholeRe.back().optimize();
            m_partRe.back().optimize();
        }
        m_matchesEmpty = firstWhole(QString(), 0) >= 0;
        return;
    }
    QVector<QString> keys;
    keys.reserve(pairs.size());
    for (int i = 0; i < pairs.size(); ++i) {
        keys << key(pairs.at(i).first);
        if (m_options.partOfCell && !keys.back().isEmpty())
            m_automaton.add(keys.back(), i);
    }
    m_whole.build(keys);
    m_automaton.build();
    m_matchesEmpty = m_whole.contains(QString());
}

// Find texts and cell texts go through the same folding, which turns the loose comparison into
// plain equality.
QString PairMatcher::key(const QString &text) const
{
    return foldText(text, m_options.ignoreCase, m_options.ignoreWidth);
}

// Case is left to the expression's own case-insensitive flag, so match offsets stay valid in the
// original text.
QString PairMatcher::subject(const QString &text) const
{
    return m_options.ignoreWidth ? foldText(text, false, true) : text;
}

int PairMatcher::firstWhole(const QString &text, int from) const
{
    if (m_options.regex) {
        const QString s = subject(text);
        for (int p = std::max(from, 0); p < int(m_wholeRe.size()); ++p)
            if (m_wholeRe[std::size_t(p)].match(s).hasMatch())
                return p;
        return -1;
    }
    const auto [begin, end] = m_whole.pairs(key(text));
    const int *pos = std::lower_bound(begin, end, from);
    return pos == end ? -1 : *pos;
}

QString PairMatcher::wholeReplacement(int pair, const QString &text) const
{
    const QString &replacement = m_pairs.at(pair).second;
    // Without regex a backslash in the replacement is an ordinary character.
    if (!m_options.regex)
        return replacement;
    return expandReplacement(replacement, m_wholeRe[std::size_t(pair)].match(subject(text)), text);
}

int PairMatcher::firstPart(const QString &text, int from) const
{
    if (m_options.regex) {
        const QString s = subject(text);
        // An empty expression would match in any text, so such pairs are passed over, as
        // ignoredPairs() reports.
        for (int p = std::max(from, 0); p < int(m_partRe.size()); ++p)
            if (!m_pairs.at(p).first.isEmpty() && m_partRe[std::size_t(p)].match(s).hasMatch())
                return p;
        return -1;
    }
    if (m_automaton.isEmpty())
        return -1;
    return m_automaton.firstPair(FoldedText(text, m_options.ignoreCase, m_options.ignoreWidth), from);
}

std::vector<TextEdit> PairMatcher::partEdits(int pair, const QString &text) const
{
    std::vector<TextEdit> edits;
    const ReplacePair &p = m_pairs.at(pair);
    if (p.first.isEmpty())
        return edits;
    if (m_options.regex) {
        auto it = m_partRe[std::size_t(pair)].globalMatch(subject(text));
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            edits.push_back({m.capturedStart(), m.capturedLength(), expandReplacement(p.second, m, text)});
        }
        return edits;
    }
    const FoldedText folded(text, m_options.ignoreCase, m_options.ignoreWidth);
    const QString find = key(p.first);
    const QString &hay = folded.text();
    for (int from = 0;;) {
        // Both sides are folded already, so the search itself is exact.
        const int at = hay.indexOf(find, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        const int end = at + find.size();
        if (!folded.isBoundary(at) || !folded.isBoundary(end)) {
            // Moves on by one character rather than by the whole find text, since a valid
            // occurrence may overlap the rejected one.
            from = at + 1;
            continue;
        }
        // Both ends are mapped back separately, because the folded length may differ from the
        // original one.
        const int start = folded.originalPosition(at);
        edits.push_back({start, folded.originalPosition(end) - start, p.second});
        // Going on behind the match keeps the edits apart: "aa" in "aaaaa" gives edits at 0 and 2,
        // and the last "a" stays.
        from = end;
    }
    return edits;
}

QString expandReplacement(const QString &replacement, const QRegularExpressionMatch &match, const QString &original)
{
    if (!replacement.contains(QLatin1Char('\\')))
        return replacement;
    QString out;
    out.reserve(replacement.size());
    for (int i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement.at(i);
        // A backslash at the very end has nothing to escape and is copied as it is.
        if (c == QLatin1Char('\\') && i + 1 < replacement.size()) {
            const QChar n = replacement.at(i + 1);
            if (n == QLatin1Char('\\')) {
                out += n;
                ++i;
                continue;
            }
            // A group number is one digit: \10 is group 1 followed by "0". For (\d+)/(\d+) on
            // "12/34", the replacement \2-\1 gives "34-12".
            if (n >= QLatin1Char('0') && n <= QLatin1Char('9')) {
                const int group = n.unicode() - '0';
                // The cell's own characters: folding maps one to one, so the offsets hold.
                if (group <= match.lastCapturedIndex() && match.capturedStart(group) >= 0)
                    out += original.mid(match.capturedStart(group), match.capturedLength(group));
                // The digit is consumed even when its group does not exist or took no part in the
                // match; the reference then leaves nothing behind.
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}
