#include "shared_strings.h"

#include "../file_error.h"

#include <algorithm>

namespace wb::biff {

namespace {
// The phonetic data written for a changed text: its properties and no phonetic text (the old
// one belongs to the old characters).
constexpr std::size_t kPhoneticSize = 14;
} // namespace

void SharedStrings::load(std::string_view stream, uint32_t sst, const QString &path)
{
    m_path = path;
    if (sst == 0)
        return;
    RecordReader reader(stream, sst, path);
    Record r;
    reader.next(r);
    ContinuedReader in(stream, r, path);
    m_sst = sst;
    m_sstEnd = in.end();
    m_total = in.u32();
    const uint32_t unique = in.u32();
    // Each entry takes at least 3 bytes: a count beyond that is damage, not a reason to reserve.
    if (unique > (m_sstEnd - sst) / 3)
        in.damaged();
    m_offsets.reserve(unique + 1);
    m_chars.reserve(m_sstEnd - sst); // at most one character a byte
    m_rich.reserve(unique);
    m_start.reserve(unique);
    m_cbOffset.reserve(unique);
    for (uint32_t i = 0; i < unique; ++i) {
        if (in.atEnd())
            in.damaged();
        m_start.push_back(in.position());
        m_cbOffset.push_back(in.position() - in.recordOffset());
        const uint16_t cch = in.u16();
        const uint8_t flags = in.u8();
        const uint16_t runs = (flags & 0x08) ? in.u16() : 0;
        const uint32_t ext = (flags & 0x04) ? in.u32() : 0;
        in.chars(cch, flags & 1, m_chars);
        StringFormat format;
        format.runs.resize(runs);
        for (FormatRun &run : format.runs) {
            run.ich = in.u16();
            run.font = in.u16();
        }
        // ExtRst: reserved, cb, then the phonetic properties (Phs), the phonetic text and its runs.
        if (ext >= 8) {
            in.skip(4);
            for (int b = 0; b < 4; ++b)
                format.phonetic.push_back(char(in.u8()));
            in.skip(ext - 8);
        } else {
            in.skip(ext);
        }
        m_offsets.push_back(uint32_t(m_chars.size()));
        m_rich.push_back(runs != 0 || ext != 0);
        if (!format.empty())
            m_formats.emplace(i, std::move(format));
    }
    m_loaded = unique;
    // New texts are appended after the last entry: nothing may follow it.
    if (!in.atEnd())
        throwFileFailure(path, Message::tr("%1 is damaged: its shared string table holds more than its entries."));
    m_lastHeader = in.recordOffset();
}

QString SharedStrings::text(uint32_t index) const
{
    if (index >= size())
        return QString();
    return QString(reinterpret_cast<const QChar *>(m_chars.data() + m_offsets[index]),
                   int(m_offsets[index + 1] - m_offsets[index]));
}

const StringFormat *SharedStrings::format(uint32_t index) const
{
    const auto it = m_formats.find(index);
    return it == m_formats.end() ? nullptr : &it->second;
}

uint32_t SharedStrings::indexFor(const QString &text, StringFormat format)
{
    if (format.empty())
        return indexFor(text);
    const uint32_t index = uint32_t(size());
    m_chars.append(reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size()));
    m_offsets.push_back(uint32_t(m_chars.size()));
    m_rich.push_back(true); // never found as a plain text
    m_formats.emplace(index, std::move(format));
    m_modified = true;
    return index;
}

uint32_t SharedStrings::hashOf(const char16_t *s, std::size_t n)
{
    uint32_t h = 2166136261u; // FNV-1a over the UTF-16 code units
    for (std::size_t i = 0; i < n; ++i)
        h = (h ^ s[i]) * 16777619u;
    return h;
}

void SharedStrings::insertSlot(uint32_t index)
{
    const std::u16string_view e = entry(index);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = hashOf(e.data(), e.size()) & mask;; at = (at + 1) & mask) {
        if (m_slots[at] == 0) {
            m_slots[at] = index + 1;
            ++m_plain;
            return;
        }
        if (entry(m_slots[at] - 1) == e)
            return; // an earlier identical entry stays the one found
    }
}

uint32_t SharedStrings::indexFor(const QString &text)
{
    if (m_slots.empty() || (m_plain + 1) * 2 > m_slots.size()) {
        std::size_t capacity = 64;
        while (capacity < (size() + 1) * 2)
            capacity *= 2;
        m_slots.assign(capacity, 0);
        m_plain = 0;
        for (uint32_t i = 0; i < size(); ++i)
            if (!m_rich[i])
                insertSlot(i);
    }
    const std::u16string_view wanted(reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size()));
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = hashOf(wanted.data(), wanted.size()) & mask; m_slots[at] != 0; at = (at + 1) & mask)
        if (entry(m_slots[at] - 1) == wanted)
            return m_slots[at] - 1;
    const uint32_t index = uint32_t(size());
    m_chars.append(wanted);
    m_offsets.push_back(uint32_t(m_chars.size()));
    m_rich.push_back(false);
    insertSlot(index);
    m_modified = true;
    return index;
}

void SharedStrings::append(std::string &out, std::size_t &lastHeader, uint32_t at, std::size_t index, Where &where) const
{
    // (An original record may already hold more than a record should: nothing more goes in.)
    const auto room = [&] { return kMaxRecordData - std::min(kMaxRecordData, out.size() - lastHeader - 4); };
    const auto close = [&] { set16(out.data() + lastHeader + 2, uint16_t(out.size() - lastHeader - 4)); };
    const auto startContinue = [&] {
        close();
        lastHeader = out.size();
        putRecordHeader(out, rt::Continue, 0);
    };
    const char16_t *c = m_chars.data() + m_offsets[index];
    std::size_t left = m_offsets[index + 1] - m_offsets[index];
    bool wide = false;
    for (std::size_t i = 0; i < left; ++i)
        wide = wide || c[i] > 0xFF;
    const std::size_t width = wide ? 2 : 1;
    const StringFormat *format = this->format(uint32_t(index));
    const std::size_t runs = format ? format->runs.size() : 0;
    const bool phonetic = format && !format->phonetic.empty();
    // The entry's header (count, flags, run count, phonetic size) never splits, nor does it
    // end a record alone.
    const std::size_t header = 3 + (runs ? 2 : 0) + (phonetic ? 4 : 0);
    if (room() < header + (left ? width : 0))
        startContinue();
    where.start.push_back(at + uint32_t(out.size()));
    where.cbOffset.push_back(uint32_t(out.size() - lastHeader));
    zip::put16(out, uint16_t(left));
    out.push_back(char((wide ? 0x01 : 0) | (phonetic ? 0x04 : 0) | (runs ? 0x08 : 0)));
    if (runs)
        zip::put16(out, uint16_t(runs));
    if (phonetic)
        zip::put32(out, uint32_t(kPhoneticSize));
    while (left > 0) {
        const std::size_t n = std::min(left, room() / width);
        for (std::size_t i = 0; i < n; ++i) {
            if (wide)
                zip::put16(out, uint16_t(c[i]));
            else
                out.push_back(char(c[i]));
        }
        c += n;
        left -= n;
        if (left > 0) {
            startContinue(); // the characters go on after a repeated flags byte
            out.push_back(char(wide ? 1 : 0));
        }
    }
    // Runs follow the characters, a record holding whole runs only; the phonetic data stays
    // in one record.
    for (std::size_t r = 0; r < runs; ++r) {
        if (room() < 4)
            startContinue();
        zip::put16(out, format->runs[r].ich);
        zip::put16(out, format->runs[r].font);
    }
    if (phonetic) {
        if (room() < kPhoneticSize)
            startContinue();
        zip::put16(out, 1); // reserved
        zip::put16(out, uint16_t(kPhoneticSize - 4));
        out.append(format->phonetic, 0, 4);
        out.append(std::string(4 - std::min<std::size_t>(4, format->phonetic.size()), '\0'));
        zip::put16(out, 0); // no phonetic runs,
        zip::put16(out, 0); // no phonetic characters,
        zip::put16(out, 0); // and the string of them empty
    }
    close();
}

std::string SharedStrings::serialize(std::string_view stream, uint32_t at) const
{
    std::string out;
    std::size_t lastHeader = 0;
    Where where;
    where.start.reserve(size());
    where.cbOffset.assign(m_cbOffset.begin(), m_cbOffset.end());
    if (m_sst != 0) {
        out.assign(stream.substr(m_sst, m_sstEnd - m_sst));
        lastHeader = m_lastHeader - m_sst;
        for (std::size_t i = 0; i < m_loaded; ++i)
            where.start.push_back(m_start[i] - m_sst + at);
    } else {
        putRecordHeader(out, rt::SST, 8);
        zip::put32(out, 0);
        zip::put32(out, 0);
    }
    for (std::size_t i = m_loaded; i < size(); ++i)
        append(out, lastHeader, at, i, where);
    zip::set32(out.data() + 4, uint32_t(std::max<int64_t>(m_total, 0)));
    zip::set32(out.data() + 8, uint32_t(size()));

    // EXTSST: buckets of dsst entries, at most 128 of them; each gives where its first entry
    // starts in the stream and in its record.
    const std::size_t n = size();
    const std::size_t dsst = std::max<std::size_t>(8, (n + 127) / 128);
    const std::size_t buckets = (n + dsst - 1) / dsst;
    putRecordHeader(out, rt::ExtSST, 2 + 8 * buckets);
    zip::put16(out, uint16_t(dsst));
    for (std::size_t b = 0; b < buckets; ++b) {
        zip::put32(out, where.start[b * dsst]);
        zip::put16(out, uint16_t(where.cbOffset[b * dsst]));
        zip::put16(out, 0);
    }
    return out;
}

} // namespace wb::biff
