/*
 * Finds the lowest-numbered pair whose find text occurs in a text, reading that text once. add()
 * grows a trie whose nodes are indexes into m_nodes and whose edges sit in one hash map. build()
 * then links the nodes by failure and output, and firstPair() relies on those links, so build()
 * has to run after the last add().
 */
#include "findautomaton.h"

#include "textfolding.h"

#include <algorithm>
#include <deque>

void FindAutomaton::add(const QString &pattern, int pair)
{
    int node = 0;
    for (QChar ch : pattern) {
        int next = child(node, ch.unicode());
        if (next < 0) {
            next = int(m_nodes.size());
            Node n;
            n.depth = m_nodes[std::size_t(node)].depth + 1;
            m_nodes.push_back(n);
            m_edges.emplace(edgeKey(node, ch.unicode()), next);
        }
        node = next;
    }
    // Taken only after the loop, because push_back() above may move the nodes.
    Node &end = m_nodes[std::size_t(node)];
    // Pairs with the same pattern share one list: "ab" added for pairs 0 and 2 gives {0, 2}.
    if (end.pattern < 0) {
        end.pattern = int(m_patternPairs.size());
        m_patternPairs.emplace_back();
    }
    m_patternPairs[std::size_t(end.pattern)].push_back(pair);
}

void FindAutomaton::build()
{
    // Children by parent, for a breadth-first walk.
    std::vector<std::vector<std::pair<char16_t, int>>> children(m_nodes.size());
    for (const auto &edge : m_edges)
        children[std::size_t(edge.first >> 16)].push_back({char16_t(edge.first & 0xFFFF), edge.second});
    std::deque<int> queue;
    for (const auto &c : children[0]) {
        m_nodes[std::size_t(c.second)].fail = 0;
        queue.push_back(c.second);
    }
    while (!queue.empty()) {
        const int node = queue.front();
        queue.pop_front();
        Node &n = m_nodes[std::size_t(node)];
        // The failure node is shallower, so the breadth-first order has already settled its
        // output.
        n.output = n.pattern >= 0 ? node : m_nodes[std::size_t(n.fail)].output;
        for (const auto &c : children[std::size_t(node)]) {
            int f = n.fail;
            int target = -1;
            while (true) {
                target = child(f, c.first);
                if (target >= 0 || f == 0)
                    break;
                f = m_nodes[std::size_t(f)].fail;
            }
            m_nodes[std::size_t(c.second)].fail = target >= 0 && target != c.second ? target : 0;
            queue.push_back(c.second);
        }
    }
}

int FindAutomaton::firstPair(const FoldedText &folded, int fromPair) const
{
    const QString &text = folded.text();
    int best = -1;
    int node = 0;
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        int next;
        while ((next = child(node, c)) < 0 && node != 0)
            node = m_nodes[std::size_t(node)].fail;
        node = next < 0 ? 0 : next;
        // With "she" and "he" added, reading "she" ends on the node of "she", and the chain then
        // also yields its suffix "he". The root's output of -1 ends the walk.
        for (int out = m_nodes[std::size_t(node)].output; out > 0; out = m_nodes[std::size_t(m_nodes[std::size_t(out)].fail)].output) {
            const Node &o = m_nodes[std::size_t(out)];
            const int end = i + 1;
            // A hit that starts or ends inside the folded form of one original character does not
            // count.
            if (!folded.isBoundary(end - o.depth) || !folded.isBoundary(end))
                continue;
            const std::vector<int> &pairs = m_patternPairs[std::size_t(o.pattern)];
            // The list is ascending, so this is the pattern's first pair not below fromPair.
            const auto p = std::lower_bound(pairs.begin(), pairs.end(), fromPair);
            if (p != pairs.end() && (best < 0 || *p < best)) {
                best = *p;
                if (best == fromPair)
                    return best;
            }
        }
    }
    return best;
}
