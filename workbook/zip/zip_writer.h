#pragma once

#include "zip_archive.h"

#include <QIODevice>
#include <string>
#include <vector>

namespace wb::zip {

// Writes a zip archive entry by entry: unchanged entries as raw copies of their original
// local record (compressed data, descriptor and all), changed ones deflated anew.
class Writer
{
public:
    Writer(QIODevice &out, QString path) : m_out(out), m_path(std::move(path)) {}

    void copyRaw(const Archive &from, const Entry &entry);
    // like: the entry being replaced (its time stamp and attributes are kept), or null.
    void addDeflated(const std::string &name, const std::string &data, const Entry *like);
    // The same with data already deflated (raw, method 8): the stream in pieces that simply
    // follow each other, written one by one; crc and size are the data's.
    void addPacked(const std::string &name, std::vector<std::string> pieces, uint32_t crc, std::size_t size,
                   const Entry *like);
    void finish(std::string_view comment);

private:
    void write(std::string_view bytes);
    uint32_t offset32() const;

    QIODevice &m_out;
    QString m_path;
    uint64_t m_offset = 0;
    std::string m_central;
    uint64_t m_count = 0;
};

} // namespace wb::zip
