#pragma once

#include <QString>
#include <cstdint>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

namespace wb::ooxml {

// The workbook-wide shared string table. Entries are never edited in place (other cells use
// them): a written text reuses an identical plain entry or is appended once. Saving splices the
// new entries before </sst> and updates count/uniqueCount, leaving every old byte as it was.
// Texts live in one UTF-8 arena (a few bytes over the text itself per entry): a table of a
// million strings costs about what its text does, not a million QStrings.
class SharedStrings
{
public:
    void load(std::string bytes, const QString &path, const std::string &part);

    std::size_t size() const { return m_offsets.size() - 1; }
    QString text(std::size_t index) const;

    // The index of an entry holding exactly text without formatting, appended when needed.
    std::size_t indexFor(const QString &text);
    // The XML content of an entry with runs or phonetic text (between <si> and </si>); empty
    // for a plain entry.
    std::string_view itemXml(std::size_t index) const;
    // Appends an entry with runs: its text, and its XML content as itemXml gives it.
    std::size_t appendRich(const QString &text, std::string content);
    // A cell stopped or started referring to the table (keeps count right).
    void addReferences(long delta) { m_countDelta += delta; }

    bool isModified() const { return size() > m_loaded || m_countDelta != 0; }
    // The part's new bytes; a fresh part when none existed (strict: the Strict namespace).
    // Consumes the table: it must be dropped afterwards.
    std::string takeSerialized(bool strict);

private:
    std::string_view utf8(std::size_t index) const
    {
        return std::string_view(m_arena).substr(m_offsets[index], m_offsets[index + 1] - m_offsets[index]);
    }
    void finishEntry(std::size_t start, bool plain); // the item read into arena[start, end)
    void insertSlot(std::size_t index);
    void rehash(std::size_t capacity);

    std::string m_bytes; // original part, empty when the workbook had none
    std::string m_arena;
    std::vector<uint32_t> m_offsets{0}; // entry i is arena[offsets[i], offsets[i+1])
    std::vector<bool> m_plain;
    std::unordered_map<std::size_t, std::pair<uint32_t, uint32_t>> m_itemSpans; // non-plain loaded entries
    std::unordered_map<std::size_t, std::string> m_newItems;                     // appended entries with runs
    std::size_t m_loaded = 0;
    // Open addressing over plain entries: (32 bits of hash << 32) | (index + 1), 0 = free. The
    // hash bits spare most comparisons with the arena, which is large and read at random.
    std::vector<uint64_t> m_slots;
    std::size_t m_used = 0;
    long m_countDelta = 0;
    long m_count = -1; // the count attribute, -1 when absent
};

} // namespace wb::ooxml
