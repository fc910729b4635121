#pragma once

#include <QString>
#include <unordered_map>
#include <vector>

class FoldedText;

// An Aho–Corasick automaton over many find texts: one pass over a text tells which of them
// occur in it, so finding the pairs that touch a cell costs the cell's length, not the number
// of pairs.
class FindAutomaton
{
public:
    // Adds a non-empty pattern owned by the given pair (pairs are added in ascending order).
    void add(const QString &pattern, int pair);
    // Builds the failure links; call once after the last add().
    void build();
    bool isEmpty() const { return m_nodes.size() <= 1; }

    // The smallest pair from fromPair on whose pattern occurs in the text on character
    // boundaries of the original, or -1.
    int firstPair(const FoldedText &text, int fromPair) const;

private:
    struct Node
    {
        int fail = 0;
        int output = -1;  // the nearest node on the failure chain (itself included) ending a pattern
        int pattern = -1; // the pattern ending here
        int depth = 0;
    };
    int child(int node, char16_t c) const
    {
        const auto it = m_edges.find(edgeKey(node, c));
        return it == m_edges.end() ? -1 : it->second;
    }
    static quint64 edgeKey(int node, char16_t c) { return quint64(quint32(node)) << 16 | c; }

    std::vector<Node> m_nodes{Node{}};
    std::unordered_map<quint64, int> m_edges;
    std::vector<std::vector<int>> m_patternPairs; // ascending pair numbers of each pattern
};
