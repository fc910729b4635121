#pragma once

// The parsed layout of a compound file: header fields, FAT, DIFAT, mini FAT and directory,
// checked once when the file is read so that reading and rewriting can trust every index.

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace wb::cfb {

inline constexpr uint32_t kMaxRegular = 0xfffffffa;
inline constexpr uint32_t kDifatSector = 0xfffffffc;
inline constexpr uint32_t kFatSector = 0xfffffffd;
inline constexpr uint32_t kEndOfChain = 0xfffffffe;
inline constexpr uint32_t kFree = 0xffffffff;
inline constexpr uint32_t kNoEntry = 0xffffffff;
inline constexpr std::size_t kMiniSectorSize = 64;
inline constexpr std::size_t kEntrySize = 128;
inline constexpr int kHeaderDifatCount = 109;

// Header field offsets.
namespace hdr {
inline constexpr std::size_t majorVersion = 0x1a, sectorShift = 0x1e, miniSectorShift = 0x20,
                             fatSectorCount = 0x2c, firstDirSector = 0x30, miniCutoff = 0x38,
                             firstMiniFatSector = 0x3c, miniFatSectorCount = 0x40,
                             firstDifatSector = 0x44, difatSectorCount = 0x48, difat = 0x4c;
}
// Directory entry field offsets.
namespace ent {
inline constexpr std::size_t nameLength = 0x40, type = 0x42, left = 0x44, right = 0x48,
                             child = 0x4c, startSector = 0x74, size = 0x78;
}

enum EntryType : uint8_t { kUnused = 0, kStorage = 1, kStream = 2, kRoot = 5 };

struct DirEntry
{
    QString name;
    uint8_t type = kUnused;
    uint32_t left = kNoEntry, right = kNoEntry, child = kNoEntry;
    uint32_t start = kEndOfChain;
    uint64_t size = 0;
};

struct Container
{
    std::string bytes;             // the file, its last sector padded to full length
    unsigned shift = 9;            // sector size is 1 << shift (512 or 4096)
    int version = 3;
    uint32_t miniCutoff = 4096;    // streams shorter than this live in the mini stream
    std::vector<uint32_t> fat;
    std::vector<uint32_t> fatSectors;   // where the FAT itself lives, in DIFAT order
    std::vector<uint32_t> difatSectors; // the DIFAT chain beyond the header's 109 entries
    std::vector<uint32_t> miniFat;
    std::vector<uint32_t> miniFatChain;
    std::vector<uint32_t> miniStreamChain;
    std::vector<uint32_t> dirChain;
    std::vector<DirEntry> entries;      // every slot of the directory, by index
    std::vector<uint32_t> rootChildren; // entry indices, in directory order

    std::size_t sectorSize() const { return std::size_t(1) << shift; }
    std::size_t headerSize() const { return sectorSize(); }
    std::size_t sectorCount() const { return (bytes.size() - headerSize()) >> shift; }
    std::size_t sectorOffset(uint32_t id) const { return (std::size_t(id) + 1) << shift; }
    std::size_t entryOffset(uint32_t index) const
    {
        return sectorOffset(dirChain[index / (sectorSize() / kEntrySize)])
            + (index % (sectorSize() / kEntrySize)) * kEntrySize;
    }
    bool isMini(uint64_t size) const { return size < miniCutoff; }

    // The index of a root-level entry of that name and type (any type when 0), or kNoEntry.
    uint32_t findRootChild(const QString &name, uint8_t type) const;
    // A stream's whole content (its chain was checked when the file was read).
    std::string streamContent(const DirEntry &e) const;
};

// Reads and checks the container; throws wb::Error naming the file when it is damaged.
Container readContainer(std::string bytes, const QString &path);

// The file with one entry's stream content replaced (see CompoundFile::withStream).
std::string rewriteStream(const Container &c, uint32_t entry, std::string_view content,
                          const QString &path);

} // namespace wb::cfb
