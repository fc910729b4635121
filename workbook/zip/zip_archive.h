#pragma once

#include "../file_error.h"

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace wb::zip {

struct Entry
{
    std::string name;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint16_t dosTime = 0;
    uint16_t dosDate = 0;
    uint32_t crc = 0;
    uint64_t compressedSize = 0;
    uint64_t size = 0;
    uint64_t localOffset = 0;
    uint64_t dataOffset = 0;
    uint64_t recordEnd = 0;   // end of the local record, data descriptor included
    uint64_t centralOffset = 0;
    uint32_t centralLength = 0;
    bool zip64Offset = false; // the central record keeps its offset in the zip64 extra field
};

// A zip archive held in memory, read through its central directory. The bytes stay as they
// were so that unchanged entries can be copied raw on save. Every failure throws wb::Error
// naming the file.
class Archive
{
public:
    // Size limits against zip bombs: no part above maxPartSize, and no part above
    // ratioFloor that inflates more than maxRatio times its compressed size.
    static constexpr uint64_t maxPartSize = 2ull << 30;
    static constexpr uint64_t ratioFloor = 8ull << 20;
    static constexpr uint64_t maxRatio = 200;

    Archive(QString path, std::string bytes);

    const QString &path() const { return m_path; }
    const std::vector<Entry> &entries() const { return m_entries; }
    // Part names compare case-insensitively, as in the package format.
    const Entry *find(std::string_view name) const;
    std::string read(const Entry &entry) const;

    std::string_view localRecord(const Entry &e) const;
    std::string_view centralRecord(const Entry &e) const;
    std::string_view comment() const { return m_comment; }

private:
    void parseDirectory();
    // Throws the message (its %1 the file, %2, … the arguments).
    template <typename... Args>
    [[noreturn]] void fail(const QString &message, const Args &...args) const
    {
        throwFileFailure(m_path, message, args...);
    }

    QString m_path;
    std::string m_bytes;
    std::vector<Entry> m_entries;
    std::unordered_map<std::string, std::size_t> m_byName;
    std::string_view m_comment;
};

std::string lowerAscii(std::string_view s);
// A package part name as parts are compared: percent-encoded octets decoded, ASCII case folded
// ("xl/Worksheets/Sheet1%2Exml" is "xl/worksheets/sheet1.xml").
std::string partKey(std::string_view name);

} // namespace wb::zip
