/*
 * Parses a compound file held in memory into a Container, throwing as soon as part of its
 * structure does not hold together. readContainer works in order of dependency: header, FAT sector
 * list, FAT, directory, mini FAT and mini stream, then the directory tree with its streams. One
 * ChainWalker over the FAT serves these steps, so two structures claiming the same sector are
 * caught wherever they meet. findRootChild and streamContent index the resulting tables without
 * checks of their own, so they need a Container that readContainer returned.
 */
#include "cfb_layout.h"
#include "compound_directory.h"

#include "../file_error.h"
#include "../zip/le_bytes.h"

#include <algorithm>
#include <functional>

namespace wb::cfb {

using zip::le16;
using zip::le32;
using zip::le64;

namespace {

// Walks chains through a FAT or the mini FAT and remembers which chain owns each sector, so
// that a chain that loops, crosses another or leaves the file is caught before anything
// trusts it.
class ChainWalker
{
public:
    // The limit is capped at the table's size, so an id below it can index both the table and
    // m_owner even when the FAT covers fewer sectors than the file has. Table and path are held by
    // reference and must outlive the walker.
    ChainWalker(const std::vector<uint32_t> &table, std::size_t limit, const QString &path)
        : m_table(table), m_limit(std::min(limit, table.size())), m_owner(m_limit, 0), m_path(path) {}

    std::vector<uint32_t> walk(uint32_t start, const QString &what)
    {
        // Tags start at 1, leaving 0 in m_owner for unclaimed. Meeting this walk's own tag means a
        // loop, another tag a crossing.
        const uint32_t tag = ++m_tags;
        std::vector<uint32_t> chain;
        for (uint32_t id = start; id != kEndOfChain; id = m_table[id]) {
            // This also stops a chain that runs into kFree or a FAT or DIFAT mark, since those
            // values lie far above the limit.
            if (id >= m_limit)
                damaged(Message::tr("the chain of %1 runs past the end of the file").arg(what));
            if (m_owner[id] == tag)
                damaged(Message::tr("the chain of %1 loops").arg(what));
            if (m_owner[id] != 0)
                damaged(Message::tr("the chain of %1 crosses another").arg(what));
            m_owner[id] = tag;
            chain.push_back(id);
        }
        return chain;
    }
    // Claims single sectors (those of the FAT and the DIFAT) the same way.
    void claim(uint32_t id, const QString &what)
    {
        // m_owner ends where the table does, so a FAT sector that the FAT itself has no entry for
        // is refused too.
        if (id >= m_owner.size())
            damaged(Message::tr("%1 lies past the end of the file").arg(what));
        if (m_owner[id] != 0)
            damaged(Message::tr("%1 overlaps another structure").arg(what));
        m_owner[id] = ++m_tags;
    }
    [[noreturn]] void damaged(const QString &reason) const
    {
        throwFileFailure(m_path, Message::tr("%1 is damaged: %2."), reason);
    }

private:
    const std::vector<uint32_t> &m_table;
    std::size_t m_limit;
    std::vector<uint32_t> m_owner;
    uint32_t m_tags = 0;
    const QString &m_path;
};

// The sector ids must be range-checked beforehand. Entries follow the order of the list: with 128
// entries per 512-byte sector, entry 130 is slot 2 of the second sector listed.
std::vector<uint32_t> readTable(const Container &c, const std::vector<uint32_t> &sectors)
{
    std::vector<uint32_t> table;
    const std::size_t perSector = c.sectorSize() / 4;
    table.reserve(sectors.size() * perSector);
    for (uint32_t s : sectors) {
        const char *p = c.bytes.data() + c.sectorOffset(s);
        for (std::size_t i = 0; i < perSector; ++i)
            table.push_back(le32(p + 4 * i));
    }
    return table;
}

DirEntry readEntry(const char *d, int version)
{
    DirEntry e;
    e.type = static_cast<uint8_t>(d[ent::type]);
    // The length counts bytes including a two-byte terminator, so 10 gives 4 characters. Above 64
    // it exceeds the name field, and the name stays empty.
    const unsigned nameBytes = le16(d + ent::nameLength);
    if (nameBytes <= 64)
        for (unsigned i = 0; i + 2 < nameBytes; i += 2)
            e.name.append(QChar(le16(d + i)));
    e.left = le32(d + ent::left);
    e.right = le32(d + ent::right);
    e.child = le32(d + ent::child);
    e.start = le32(d + ent::startSector);
    // Version 3 files may leave garbage in the size's upper half.
    e.size = version == 3 ? le32(d + ent::size) : le64(d + ent::size);
    return e;
}

// The FAT's sectors, listed by the header's 109 slots and then the DIFAT chain.
void readFatSectors(Container &c, const std::function<void(const QString &)> &damaged)
{
    const char *h = c.bytes.data();
    // Unused slots hold kFree, which is above kMaxRegular; they are skipped without ending the
    // scan.
    auto take = [&](uint32_t id) {
        if (id <= kMaxRegular)
            c.fatSectors.push_back(id);
    };
    for (int i = 0; i < kHeaderDifatCount; ++i)
        take(le32(h + hdr::difat + 4 * i));
    const std::size_t perSector = c.sectorSize() / 4;
    // The FAT is not loaded yet, so no ChainWalker can follow this chain and it keeps its own
    // record of visited sectors.
    std::vector<bool> seen(c.sectorCount(), false);
    uint32_t remaining = le32(h + hdr::difatSectorCount);
    for (uint32_t id = le32(h + hdr::firstDifatSector); remaining > 0 && id != kEndOfChain && id != kFree; --remaining) {
        if (id >= seen.size())
            damaged(Message::tr("its DIFAT runs past the end of the file"));
        if (seen[id])
            damaged(Message::tr("its DIFAT loops"));
        seen[id] = true;
        c.difatSectors.push_back(id);
        const char *s = c.bytes.data() + c.sectorOffset(id);
        for (std::size_t i = 0; i + 1 < perSector; ++i)
            take(le32(s + 4 * i));
        // The last slot links to the next DIFAT sector, so a 512-byte sector lists 127 FAT
        // sectors, not 128.
        id = le32(s + c.sectorSize() - 4);
    }
    // The declared count can only shorten the list; it never adds to it.
    const uint32_t declared = le32(h + hdr::fatSectorCount);
    if (declared < c.fatSectors.size())
        c.fatSectors.resize(declared);
    if (c.fatSectors.empty())
        damaged(Message::tr("its compound file has no FAT"));
    // Must precede readTable, which reads these sectors unchecked.
    for (uint32_t id : c.fatSectors)
        if (id >= c.sectorCount())
            damaged(Message::tr("its FAT runs past the end of the file"));
}

} // namespace

Container readContainer(std::string bytes, const QString &path)
{
    auto damaged = [&](const QString &reason) {
        throwFileFailure(path, Message::tr("%1 is damaged: %2."), reason);
    };
    // 512 bytes cover every header field read here: the DIFAT slots start at 76 and take 109 * 4 =
    // 436.
    if (bytes.size() < 512 || std::string_view(bytes).substr(0, 8) != std::string_view(kSignature, 8))
        damaged(Message::tr("its compound file header is missing or truncated"));
    Container c;
    const char *h = bytes.data();
    c.shift = le16(h + hdr::sectorShift);
    c.version = le16(h + hdr::majorVersion);
    if (!((c.version == 3 && c.shift == 9) || (c.version == 4 && c.shift == 12)))
        damaged(Message::tr("its compound file header has an unknown version or sector size"));
    if (le16(h + hdr::miniSectorShift) != 6)
        damaged(Message::tr("its compound file header has an unknown mini sector size"));
    c.miniCutoff = le32(h + hdr::miniCutoff);
    // At least one sector must follow the header, which also keeps the subtraction for tail from
    // wrapping.
    if (bytes.size() < c.headerSize() + c.sectorSize())
        damaged(Message::tr("its compound file is truncated"));
    // Some writers leave the last sector short; reading it as zero-padded is harmless.
    const std::size_t tail = (bytes.size() - c.headerSize()) % c.sectorSize();
    // With 512-byte sectors, 1300 bytes leave a tail of 276, and 236 zeros bring the file to 1536.
    if (tail != 0)
        bytes.append(c.sectorSize() - tail, '\0');
    c.bytes = std::move(bytes);
    // The append and the move may both have changed where the bytes live, so the header pointer is
    // taken afresh.
    h = c.bytes.data();

    readFatSectors(c, damaged);
    c.fat = readTable(c, c.fatSectors);
    // Every chain below is claimed through this walker; the FAT and DIFAT sectors first.
    ChainWalker fatChains(c.fat, c.sectorCount(), path);
    const QString fatSector = Message::tr("a FAT sector"), difatSector = Message::tr("a DIFAT sector");
    for (uint32_t id : c.fatSectors)
        fatChains.claim(id, fatSector);
    for (uint32_t id : c.difatSectors)
        fatChains.claim(id, difatSector);

    c.dirChain = fatChains.walk(le32(h + hdr::firstDirSector), Message::tr("the directory"));
    // An empty chain is legal to the walker, but entries[0] below needs at least one directory
    // sector.
    if (c.dirChain.empty())
        damaged(Message::tr("its compound file has no directory"));
    const std::size_t perSector = c.sectorSize() / kEntrySize;
    c.entries.reserve(c.dirChain.size() * perSector);
    for (uint32_t s : c.dirChain)
        for (std::size_t i = 0; i < perSector; ++i)
            c.entries.push_back(readEntry(c.bytes.data() + c.sectorOffset(s) + i * kEntrySize, c.version));
    const DirEntry &root = c.entries[0];
    if (root.type != kRoot)
        damaged(Message::tr("its compound file has no root entry"));

    // Without a mini stream, stale pointers to a mini FAT or mini stream (some writers leave 0
    // there) mean nothing.
    if (root.size > 0) {
        c.miniFatChain = fatChains.walk(le32(h + hdr::firstMiniFatSector), Message::tr("the mini FAT"));
        c.miniFat = readTable(c, c.miniFatChain);
        c.miniStreamChain = fatChains.walk(root.start, Message::tr("the mini stream"));
    }
    if (root.size > uint64_t(c.miniStreamChain.size()) * c.sectorSize())
        damaged(Message::tr("its mini stream is longer than its chain"));
    // Rounded up, so 130 bytes make 3 mini sectors. The check above guarantees that each of them
    // has a place in the mini stream's chain.
    const std::size_t miniSectors = std::size_t((root.size + kMiniSectorSize - 1) / kMiniSectorSize);
    ChainWalker miniChains(c.miniFat, miniSectors, path);

    // The directory tree: every entry reached once, each stream's chain long enough.
    std::vector<bool> seen(c.entries.size(), false);
    struct Visit { uint32_t index; bool atRoot; };
    std::vector<Visit> stack{{root.child, true}};
    // The root counts as visited, so a link back to it is reported as a loop.
    seen[0] = true;
    while (!stack.empty()) {
        const Visit v = stack.back();
        stack.pop_back();
        if (v.index == kNoEntry)
            continue;
        if (v.index >= c.entries.size())
            damaged(Message::tr("its compound file directory refers to an entry out of range"));
        if (seen[v.index])
            damaged(Message::tr("its compound file directory loops"));
        seen[v.index] = true;
        const DirEntry &e = c.entries[v.index];
        if (e.type != kStorage && e.type != kStream)
            damaged(Message::tr("its compound file directory refers to an unused entry"));
        if (v.atRoot)
            c.rootChildren.push_back(v.index);
        // Left and right are siblings and stay on the same level; only a storage's child leads one
        // level down.
        stack.push_back({e.left, v.atRoot});
        stack.push_back({e.right, v.atRoot});
        if (e.type == kStorage) {
            stack.push_back({e.child, false});
            continue;
        }
        const QString what = Message::tr("stream \"%1\"").arg(e.name);
        if (e.size == 0)
            continue;
        // Besides refusing absurd sizes, this keeps the rounding below from overflowing on a
        // 64-bit size.
        if (e.size > c.bytes.size())
            damaged(Message::tr("%1 is larger than the file").arg(what));
        const bool mini = c.isMini(e.size);
        const std::size_t unit = mini ? kMiniSectorSize : c.sectorSize();
        const std::size_t chain = (mini ? miniChains : fatChains).walk(e.start, what).size();
        // A chain longer than needed is accepted. With 64-byte units, 4095 bytes need 64 of them.
        if (chain < (e.size + unit - 1) / unit)
            damaged(Message::tr("%1 is longer than its chain").arg(what));
    }
    // The walk follows tree links, so sorting is what puts the indices in directory order.
    std::sort(c.rootChildren.begin(), c.rootChildren.end());
    return c;
}

uint32_t Container::findRootChild(const QString &name, uint8_t type) const
{
    for (uint32_t i : rootChildren)
        if ((type == 0 || entries[i].type == type) && entries[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return kNoEntry;
}

// The size ends the loop, not the end mark, so spare sectors in a chain are ignored and an empty
// stream's start is never looked up.
std::string Container::streamContent(const DirEntry &e) const
{
    std::string out;
    out.reserve(std::size_t(e.size));
    const bool mini = isMini(e.size);
    const std::size_t unit = mini ? kMiniSectorSize : sectorSize();
    for (uint32_t id = e.start; out.size() < e.size; id = (mini ? miniFat : fat)[id]) {
        std::size_t off;
        if (mini) {
            const std::size_t inStream = std::size_t(id) * kMiniSectorSize;
            // With 512-byte sectors, mini sector 10 begins at byte 640 of the mini stream: the
            // chain's second sector, offset 128.
            off = sectorOffset(miniStreamChain[inStream >> shift]) + (inStream & (sectorSize() - 1));
        } else {
            off = sectorOffset(id);
        }
        out.append(bytes, off, std::min<std::size_t>(unit, std::size_t(e.size) - out.size()));
    }
    return out;
}

} // namespace wb::cfb
