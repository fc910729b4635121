#include "changelog.h"

#include "exceldriver.h"

namespace {
constexpr std::size_t kBlockLimit = std::size_t(1) << 30;
}

void ChangeLog::setSheet(const QString &name)
{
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
    append(kind, 0, 0, reference.left(1000).toUtf8(), before, after);
}

void ChangeLog::append(Kind kind, int row, int column, const QByteArray &reference, const QString &before,
                       const QString &after)
{
    if (m_sheet < 0)
        setSheet(QString());
    const QByteArray b = before.toUtf8();
    const QByteArray a = after.toUtf8();
    const std::size_t bytes = std::size_t(reference.size()) + std::size_t(b.size()) + std::size_t(a.size());
    if (m_texts.empty() || m_texts.back().size() + bytes > kBlockLimit)
        m_texts.emplace_back();
    std::string &block = m_texts.back();
    Record r;
    r.block = std::uint32_t(m_texts.size() - 1);
    r.offset = std::uint32_t(block.size());
    r.beforeBytes = std::uint32_t(b.size());
    r.afterBytes = std::uint32_t(a.size());
    r.row = std::uint32_t(row);
    r.column = std::uint16_t(column);
    r.sheet = std::uint16_t(m_sheet);
    r.referenceBytes = std::uint16_t(reference.size());
    r.kind = kind;
    block.append(reference.constData(), std::size_t(reference.size()));
    block.append(b.constData(), std::size_t(b.size()));
    block.append(a.constData(), std::size_t(a.size()));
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
    return std::string_view(m_texts[r.block].data() + r.offset + r.referenceBytes, r.beforeBytes);
}

std::string_view ChangeLog::afterUtf8(int i) const
{
    const Record &r = m_records[std::size_t(i)];
    return std::string_view(m_texts[r.block].data() + r.offset + r.referenceBytes + r.beforeBytes, r.afterBytes);
}

QString ChangeLog::cellReference(int i) const
{
    const Record &r = m_records.at(std::size_t(i));
    if (r.row == 0)
        return QString::fromUtf8(m_texts[r.block].data() + r.offset, r.referenceBytes);
    return ExcelDriver::columnName(r.column) + QString::number(r.row);
}

std::size_t ChangeLog::bytesHeld() const
{
    std::size_t bytes = m_records.capacity() * sizeof(Record);
    for (const std::string &block : m_texts)
        bytes += block.capacity();
    return bytes;
}
