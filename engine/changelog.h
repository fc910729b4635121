#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a run did (or, dry, would do) to the cells of one workbook: every written cell with its
// text before and after, every refused write with its reason, every cell or pair an option
// skipped. Compact, because a run may change millions of cells: a record is a few machine
// words and the texts live as UTF-8 in one buffer, so a change costs 28 bytes plus its two
// texts. Filled by one worker thread, read after done().
class ChangeLog
{
public:
    enum class Kind : std::uint8_t { Changed, Refused, Skipped };

    struct Entry
    {
        Kind kind;
        int sheet;      // index into sheetNames()
        int row;        // from 1; 0 when the entry names no cell (a refused reference, an ignored pair)
        int column;     // from 1
        QString before; // the cell's text before the run
        QString after;  // Changed: its text after; Refused and Skipped: the reason
    };

    // The sheet the following entries belong to.
    void setSheet(const QString &name);
    void add(Kind kind, int row, int column, const QString &before, const QString &after);
    // An entry named by a reference rather than a cell (a reference that was refused).
    void addReference(Kind kind, const QString &reference, const QString &before, const QString &after);

    int size() const { return int(m_records.size()); }
    int count(Kind kind) const;
    Entry at(int i) const;
    // The same without conversions, for writing reports fast.
    Kind kind(int i) const { return Kind(m_records[std::size_t(i)].kind); }
    int sheet(int i) const { return m_records[std::size_t(i)].sheet; }
    std::string_view beforeUtf8(int i) const;
    std::string_view afterUtf8(int i) const;
    // "B7", or the reference as given for an entry that names no cell.
    QString cellReference(int i) const;
    std::string cellReferenceUtf8(int i) const;
    const QStringList &sheetNames() const { return m_sheets; }

    // Bytes held, for the benchmarks' memory figures.
    std::size_t bytesHeld() const;

private:
    void append(Kind kind, int row, int column, const QByteArray &reference, const QString &before, const QString &after);

    struct Record
    {
        std::uint32_t block;  // which text buffer
        std::uint32_t offset; // where its texts start: the reference (if any), before, after
        std::uint32_t beforeBytes;
        std::uint32_t afterBytes;
        std::uint32_t row;
        std::uint16_t column;
        std::uint16_t sheet;
        std::uint16_t referenceBytes;
        Kind kind;
    };
    std::vector<Record> m_records;
    std::vector<std::string> m_texts; // buffers of at most 1 GiB, so offsets fit 32 bits
    QStringList m_sheets;
    int m_sheet = -1;
};
