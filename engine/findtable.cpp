#include "findtable.h"

#include <QHash>

uint32_t FindTable::hashOf(const QString &text)
{
    return uint32_t(qHash(text));
}

int FindTable::group(const QString &text, uint32_t hash) const
{
    if (m_slots.empty())
        return -1;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = slotOf(hash);; i = (i + 1) & mask) {
        const Slot &s = m_slots[i];
        if (s.group < 0)
            return -1;
        if (s.hash == hash && m_keys[std::size_t(s.group)] == text)
            return s.group;
    }
}

void FindTable::build(const QVector<QString> &keys)
{
    std::size_t size = 8;
    unsigned bits = 3;
    while (size < 2 * std::size_t(keys.size()))
        size *= 2, ++bits;
    m_slots.assign(size, Slot{});
    m_shift = 32 - bits;
    m_keys.clear();
    std::vector<int> groupOf(std::size_t(keys.size()));
    std::vector<int> count;
    for (int k = 0; k < keys.size(); ++k) {
        const QString &key = keys.at(k);
        const uint32_t hash = hashOf(key);
        int g = group(key, hash);
        if (g < 0) {
            g = int(m_keys.size());
            m_keys.push_back(key);
            count.push_back(0);
            std::size_t i = slotOf(hash);
            while (m_slots[i].group >= 0)
                i = (i + 1) & (size - 1);
            m_slots[i] = Slot{hash, g};
        }
        ++count[std::size_t(g)];
        groupOf[std::size_t(k)] = g;
    }
    m_first.assign(count.size() + 1, 0);
    for (std::size_t g = 0; g < count.size(); ++g)
        m_first[g + 1] = m_first[g] + count[g];
    std::vector<int> next(m_first.begin(), m_first.end() - 1);
    m_pairs.assign(std::size_t(keys.size()), 0);
    for (int k = 0; k < keys.size(); ++k)
        m_pairs[std::size_t(next[std::size_t(groupOf[std::size_t(k)])]++)] = k;
}

std::pair<const int *, const int *> FindTable::pairs(const QString &text) const
{
    const int g = group(text, hashOf(text));
    if (g < 0)
        return {nullptr, nullptr};
    const int *base = m_pairs.data();
    return {base + m_first[std::size_t(g)], base + m_first[std::size_t(g) + 1]};
}
