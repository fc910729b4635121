#pragma once

#include <QString>
#include <QVector>
#include <cstdint>
#include <utility>
#include <vector>

// Whole-text lookup of many find texts: which pairs have exactly this text, ascending. One flat
// open-addressing table, no node or list per text: with 10,000 pairs a hash of lists cost
// 20,000 allocations to build and free, and every cell's lookup chased them.
class FindTable
{
public:
    // keys[i] is pair i's find text, as looked up (folded).
    void build(const QVector<QString> &keys);
    // The pairs whose find text equals `text`, ascending; an empty range when none.
    std::pair<const int *, const int *> pairs(const QString &text) const;
    bool contains(const QString &text) const { return group(text, hashOf(text)) >= 0; }

private:
    static uint32_t hashOf(const QString &text);
    int group(const QString &text, uint32_t hash) const; // -1: no such text
    std::size_t slotOf(uint32_t hash) const { return std::size_t((hash * 2654435769u) >> m_shift); }

    struct Slot
    {
        uint32_t hash = 0;
        int group = -1; // -1: empty
    };
    std::vector<Slot> m_slots; // a power of two, at most half full
    unsigned m_shift = 32;
    std::vector<QString> m_keys; // one per distinct text
    std::vector<int> m_first; // group g's pairs: m_pairs[m_first[g]] up to m_first[g + 1]
    std::vector<int> m_pairs;
};
