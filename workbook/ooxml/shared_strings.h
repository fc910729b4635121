#pragma once

#include <QHash>
#include <QString>
#include <string>
#include <vector>

namespace wb::ooxml {

// The workbook-wide shared string table. Entries are never edited in place (other cells use
// them): a written text reuses an identical plain entry or is appended once. Saving splices the
// new entries before </sst> and updates count/uniqueCount, leaving every old byte as it was.
class SharedStrings
{
public:
    void load(std::string bytes, const QString &path, const std::string &part);

    std::size_t size() const { return m_texts.size() + m_added.size(); }
    QString text(std::size_t index) const;

    // The index of an entry holding exactly text without formatting, appended when needed.
    std::size_t indexFor(const QString &text);
    // A cell stopped or started referring to the table (keeps count right).
    void addReferences(long delta) { m_countDelta += delta; }

    bool isModified() const { return !m_added.empty() || m_countDelta != 0; }
    // The part's new bytes; a fresh part when none existed (strict: the Strict namespace).
    std::string serialize(bool strict) const;

private:
    std::string m_bytes; // original part, empty when the workbook had none
    std::vector<QString> m_texts;
    std::vector<bool> m_plain;
    std::vector<QString> m_added;
    QHash<QString, std::size_t> m_lookup;
    bool m_lookupBuilt = false;
    long m_countDelta = 0;
    long m_count = -1; // the count attribute, -1 when absent
};

// The text of a rich or plain string item: runs concatenated, phonetic runs left out.
template <typename Node> QString stringItemText(const Node &si);

} // namespace wb::ooxml
