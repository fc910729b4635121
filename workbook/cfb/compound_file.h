#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <string_view>

namespace wb::cfb {

struct Container;

// A compound file (the container of .xls workbooks) held in memory: its root-level streams
// can be read, and the file can be rewritten with one stream's content replaced while every
// other byte of the container stays where it was.
class CompoundFile
{
public:
    // Throws wb::Error naming the file when the container is damaged (bad header, chains that
    // loop, cross or run past the file, directory entries out of range, streams longer than
    // their chain). Never crashes on any input.
    CompoundFile(std::string bytes, QString path);
    ~CompoundFile();
    CompoundFile(CompoundFile &&) noexcept;
    CompoundFile &operator=(CompoundFile &&) noexcept;

    // Names of the root storage's direct children (streams and storages), in directory order.
    QStringList rootNames() const;
    // Whether a stream of that name is a direct child of the root (names compare
    // case-insensitively, as compound files do).
    bool hasStream(const QString &name) const;
    // The whole content of a root-level stream. Throws wb::Error if absent.
    std::string stream(const QString &name) const;
    // The whole file with that root-level stream's content replaced. Every other stream and
    // storage keeps its bytes, name, class ID, timestamps, state bits and place in the
    // directory; the result is a compound file of the same version. Throws wb::Error if the
    // stream is absent.
    std::string withStream(const QString &name, std::string_view content) const;
    const QString &path() const;

private:
    std::unique_ptr<Container> m_c;
    QString m_path;
};

} // namespace wb::cfb
