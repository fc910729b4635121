#pragma once

#include "findautomaton.h"
#include "findtable.h"
#include "replaceoptions.h"
#include "replacepair.h"

#include <QHash>
#include <QRegularExpression>
#include <QVector>
#include <optional>
#include <vector>

// One piece of a cell's text replaced: [start, start + length) of the text it applies to.
struct TextEdit
{
    int start = 0;
    int length = 0;
    QString replacement;
};

// Which pairs match a cell's text under the options, and what they make of it. Pairs keep
// their order: every query asks for the first matching pair from a given one on.
class PairMatcher
{
public:
    // A find text the run cannot use: an invalid expression.
    struct Problem
    {
        int pair = 0; // from 0
        QString message;
    };
    // Checks every pair before anything runs.
    static std::optional<Problem> check(const QVector<ReplacePair> &pairs, const ReplaceOptions &options);
    // Pairs that can never match in part mode (an empty find text), from 0.
    static QVector<int> ignoredPairs(const QVector<ReplacePair> &pairs, const ReplaceOptions &options);

    // The pairs must have passed check().
    PairMatcher(const QVector<ReplacePair> &pairs, const ReplaceOptions &options);

    // Whole-text matching: the first pair from `from` on whose find text equals (or, as an
    // expression, matches all of) the text; -1 when none.
    int firstWhole(const QString &text, int from) const;
    // Whether some pair matches an empty cell.
    bool matchesEmpty() const { return m_matchesEmpty; }
    // The pair's find text as given.
    const QString &find(int pair) const { return m_pairs[pair].first; }
    // What the pair makes of a text it matches whole.
    QString wholeReplacement(int pair, const QString &text) const;

    // Part matching: the first pair from `from` on that occurs somewhere in the text; -1.
    int firstPart(const QString &text, int from) const;
    // Every non-overlapping occurrence of the pair's find text, left to right.
    std::vector<TextEdit> partEdits(int pair, const QString &text) const;

private:
    QString key(const QString &text) const;
    // The text a regular expression sees: width folding maps one character to one.
    QString subject(const QString &text) const;
    QString expand(int pair, const QRegularExpressionMatch &match, const QString &original) const;

    QVector<ReplacePair> m_pairs;
    ReplaceOptions m_options;
    FindTable m_whole; // folded find texts
    FindAutomaton m_automaton;
    std::vector<QRegularExpression> m_wholeRe; // anchored, one per pair
    std::vector<QRegularExpression> m_partRe;
    bool m_matchesEmpty = false;
};

// The replacement text with \0..\9 standing for the match and its groups and \\ for a
// backslash; any other backslash stays as it is.
QString expandReplacement(const QString &replacement, const QRegularExpressionMatch &match, const QString &original);
