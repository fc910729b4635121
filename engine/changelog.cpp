/*
 * Stores the changes of a run as fixed-size records that point into large shared text buffers.
 * Each addition goes through append(), which lays down reference, before and after back to back
 * and notes where they start and how long each is; the readers find a text again by adding up
 * those lengths. Entries belong to the sheet set last, so setSheet() goes before the entries of a
 * sheet.
 */
#include "changelog.h"

#include <algorithm>

namespace {

// A new block is begun when an entry would pass this limit, which keeps offsets within 32 bits. An
// entry larger than the limit gets a block to itself, at offset 0.
constexpr std::size_t kBlockLimit = std::size_t(1) << 30;

// Most cell texts are short and many are ASCII: those go straight into the buffer, without the
// temporary array of QString::toUtf8.
std::size_t utf8Size(const QString &text, QByteArray *converted)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80) {
            *converted = text.toUtf8();
            return std::size_t(converted->size());
        }
    return std::size_t(text.size());
}

void appendUtf8(std::string &out, const QString &text, const QByteArray &converted)
{
    // Null, not merely empty, marks a text that utf8Size() found to be pure ASCII; its characters
    // are then copied one byte each.
    if (!converted.isNull()) {
        out.append(converted.constData(), std::size_t(converted.size()));
        return;
    }
    for (const QChar c : text)
        out += char(c.unicode());
}

} // namespace

void ChangeLog::setSheet(const QString &name)
{
    // A sheet named again gets its old index back, so sheetNames() holds no duplicates.
    m_sheet = m_sheets.indexOf(name);
    if (m_sheet < 0) {
        m_sheets << name;
        m_sheet = m_sheets.size() - 1;
    }
}

void ChangeLog::add(Kind kind, int row, int column, const QString &before, const QString &after)
{
    append(kind, row, column, QByteArray(), before, after);
}

void ChangeLog::addReference(Kind kind, const QString &reference, const QString &before, const QString &after)
{
    // Row 0 marks an entry without a cell. At most 1000 UTF-16 units make at most 3000 bytes of
    // UTF-8, which fits the 16-bit length.
    append(kind, 0, 0, reference.left(1000).toUtf8(), before, after);
}

void ChangeLog::append(Kind kind, int row, int column, const QByteArray &reference, const QString &before,
                       const QString &after)
{
    // Without a sheet so far, the entry goes under one with an empty name.
    if (m_sheet < 0)
        setSheet(QString());
    QByteArray b, a; // stay null for ASCII texts
    const std::size_t beforeBytes = utf8Size(before, &b);
    const std::size_t afterBytes = utf8Size(after, &a);
    const std::size_t bytes = std::size_t(reference.size()) + beforeBytes + afterBytes;
    if (m_texts.empty() || m_texts.back().size() + bytes > kBlockLimit)
        m_texts.emplace_back();
    std::string &block = m_texts.back();
    Record r;
    r.block = std::uint32_t(m_texts.size() - 1);
    r.offset = std::uint32_t(block.size());
    r.beforeBytes = std::uint32_t(beforeBytes);
    r.afterBytes = std::uint32_t(afterBytes);
    r.row = std::uint32_t(row);
    r.column = std::uint16_t(column);
    r.sheet = std::uint16_t(m_sheet);
    r.referenceBytes = std::uint16_t(reference.size());
    r.kind = kind;
    block.append(reference.constData(), std::size_t(reference.size()));
    appendUtf8(block, before, b);
    appendUtf8(block, after, a);
    m_records.push_back(r);
}

int ChangeLog::count(Kind kind) const
{
    int n = 0;
    for (const Record &r : m_records)
        n += r.kind == kind;
    return n;
}

ChangeLog::Entry ChangeLog::at(int i) const
{
    const Record &r = m_records.at(std::size_t(i));
    const char *text = m_texts.at(r.block).data() + r.offset + r.referenceBytes;
    return Entry{r.kind, r.sheet, int(r.row), int(r.column),
                 QString::fromUtf8(text, int(r.beforeBytes)),
                 QString::fromUtf8(text + r.beforeBytes, int(r.afterBytes))};
}

std::string_view ChangeLog::beforeUtf8(int i) const
{
    const Record &r = m_records[std::size_t(i)];
    // The view points into the log's own buffer, and a later addition may move that buffer, so use
    // it only while nothing is added.
    return std::string_view(m_texts[r.block].data() + r.offset + r.referenceBytes, r.beforeBytes);
}

std::string_view ChangeLog::afterUtf8(int i) const
{
    const Record &r = m_records[std::size_t(i)];
    return std::string_view(m_texts[r.block].data() + r.offset + r.referenceBytes + r.beforeBytes, r.afterBytes);
}

QString ChangeLog::cellReference(int i) const
{
    return QString::fromUtf8(cellReferenceUtf8(i).c_str());
}

std::string ChangeLog::cellReferenceUtf8(int i) const
{
    const Record &r = m_records.at(std::size_t(i));
    if (r.row == 0)
        return std::string(m_texts[r.block].data() + r.offset, r.referenceBytes);
    char letters[8];
    int n = 0;
    // Letters come out last first, in a base 26 without a zero: column 28 gives B, then (28 - 1) /
    // 26 = 1 gives A, and reversing makes AB.
    for (int column = r.column; column > 0; column = (column - 1) / 26)
        letters[n++] = char('A' + (column - 1) % 26);
    std::string out(letters, std::size_t(n));
    std::reverse(out.begin(), out.end());
    return out + std::to_string(r.row);
}

std::size_t ChangeLog::bytesHeld() const
{
    // Counts capacity rather than size, since reserved room takes memory too.
    std::size_t bytes = m_records.capacity() * sizeof(Record);
    for (const std::string &block : m_texts)
        bytes += block.capacity();
    return bytes;
}
