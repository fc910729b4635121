#pragma once

#include "records.h"
#include "string_format.h"

#include <QString>
#include <string>
#include <unordered_map>
#include <vector>

namespace wb::biff {

// The shared string table (SST with its CONTINUE records) held as one UTF-16 arena, with the
// formatting runs and phonetic properties of the entries that have them. New texts are
// appended; the table's original bytes are kept as they were, and saving extends its last
// record and adds CONTINUE records (splitting a text's characters with a repeated flags byte,
// never a run or the phonetic data), then builds EXTSST afresh.
class SharedStrings
{
public:
    // Reads the SST record at offset sst (0: the workbook has none).
    void load(std::string_view stream, uint32_t sst, const QString &path);

    std::size_t size() const { return m_offsets.size() - 1; }
    // The plain text of entry index (rich runs and phonetic text left out); "" past the end.
    QString text(uint32_t index) const;
    // The runs and phonetic properties of entry index; null for a plain entry.
    const StringFormat *format(uint32_t index) const;
    // An identical plain entry, else a new one appended.
    uint32_t indexFor(const QString &text);
    // A new entry with runs or phonetic properties (a plain format: as indexFor).
    uint32_t indexFor(const QString &text, StringFormat format);
    void addReferences(int delta) { m_total += delta; m_modified = true; }
    bool isModified() const { return m_modified; }

    // The SST record with its CONTINUE records, then a new EXTSST, to be written at stream
    // offset at. stream is the original workbook stream, whose SST bytes are copied.
    std::string serialize(std::string_view stream, uint32_t at) const;

private:
    struct Where
    {
        std::vector<uint32_t> start, cbOffset; // per entry, for EXTSST
    };
    void append(std::string &out, std::size_t &lastHeader, uint32_t at, std::size_t index, Where &where) const;

    std::u16string m_chars;
    std::vector<uint32_t> m_offsets{0};   // entry i is m_chars[m_offsets[i], m_offsets[i + 1])
    std::vector<bool> m_rich;             // has runs or phonetic data
    std::unordered_map<uint32_t, StringFormat> m_formats; // of the entries that have runs or Phs
    std::vector<uint32_t> m_start, m_cbOffset; // for EXTSST: stream offset, offset in its record
    std::size_t m_loaded = 0;             // entries read from the file
    uint32_t m_sst = 0, m_sstEnd = 0;     // original record span
    uint32_t m_lastHeader = 0;            // original last record (SST or CONTINUE)
    int64_t m_total = 0;                  // cstTotal: references from cells
    bool m_modified = false;
    // Open addressing over the arena (entry index + 1; 0 free), built on the first write:
    // no allocation per entry, which matters for tables of hundreds of thousands.
    std::vector<uint32_t> m_slots;
    std::size_t m_plain = 0; // plain entries in m_slots
    static uint32_t hashOf(const char16_t *s, std::size_t n);
    std::u16string_view entry(uint32_t index) const
    {
        return std::u16string_view(m_chars.data() + m_offsets[index], m_offsets[index + 1] - m_offsets[index]);
    }
    void insertSlot(uint32_t index);
    QString m_path;
};

} // namespace wb::biff
