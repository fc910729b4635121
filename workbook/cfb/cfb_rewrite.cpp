// Replacing one stream of a compound file in place: the stream keeps its own sectors as far as
// they go, further sectors come from free ones and then from the end of the file, and the FAT,
// DIFAT and mini FAT grow as needed. Every other sector, and every other directory entry, keeps
// its bytes and its place. Freed sectors are zeroed so the old content does not linger.

#include "cfb_layout.h"

#include "../file_error.h"
#include "../zip/le_bytes.h"

#include <algorithm>
#include <cstring>

namespace wb::cfb {

using zip::le32;
using zip::set32;
using zip::set64;

namespace {

class Rewriter
{
public:
    Rewriter(const Container &c, const QString &path)
        : m_c(c), m_path(path), m_out(c.bytes), m_fat(c.fat), m_fatSectors(c.fatSectors),
          m_difatSectors(c.difatSectors), m_miniFat(c.miniFat), m_miniFatChain(c.miniFatChain),
          m_miniStream(c.miniStreamChain), m_rootSize(c.entries[0].size), m_perSector(c.sectorSize() / 4)
    {
        // Some writers leave the FAT's own sectors marked free: never hand them out as data.
        for (uint32_t id : m_fatSectors)
            m_fat[id] = kFatSector;
        for (uint32_t id : m_difatSectors)
            m_fat[id] = kDifatSector;
    }

    std::string run(uint32_t index, std::string_view content)
    {
        // Room for the new content and its FAT, so that growing never copies the file again.
        m_out.reserve(m_out.size() + content.size() + content.size() / 64 + 4 * m_c.sectorSize());
        const DirEntry &e = m_c.entries[index];
        if (m_c.version == 3 && content.size() > 0x80000000u)
            throwFileFailure(m_path, Message::tr("%1 cannot be written: a stream of a version 3 compound file is limited to 2 GiB."));
        const bool wasMini = e.size > 0 && m_c.isMini(e.size);
        const bool toMini = !content.empty() && m_c.isMini(content.size());
        std::vector<uint32_t> old = e.size == 0 ? std::vector<uint32_t>() : chain(wasMini ? m_miniFat : m_fat, e.start);

        // Keep as much of the old chain as the new content needs if it stays in the same
        // kind of storage; free the rest.
        const std::size_t unit = toMini ? kMiniSectorSize : m_c.sectorSize();
        const std::size_t needed = (content.size() + unit - 1) / unit;
        std::vector<uint32_t> keep;
        if (!content.empty() && wasMini == toMini)
            keep.assign(old.begin(), old.begin() + std::min(needed, old.size()));
        for (std::size_t i = keep.size(); i < old.size(); ++i)
            wasMini ? freeMini(old[i]) : freeSector(old[i]);
        while (keep.size() < needed)
            keep.push_back(toMini ? allocMini() : allocSector());

        std::vector<uint32_t> &table = toMini ? m_miniFat : m_fat;
        for (std::size_t i = 0; i < keep.size(); ++i) {
            table[keep[i]] = i + 1 < keep.size() ? keep[i + 1] : kEndOfChain;
            const std::size_t from = i * unit;
            const std::size_t len = std::min(unit, content.size() - from);
            char *dst = m_out.data() + (toMini ? miniOffset(keep[i]) : m_c.sectorOffset(keep[i]));
            std::memcpy(dst, content.data() + from, len);
            std::memset(dst + len, 0, unit - len);
        }

        char *d = m_out.data() + m_c.entryOffset(index);
        set32(d + ent::startSector, keep.empty() ? kEndOfChain : keep[0]);
        set64(d + ent::size, content.size());
        if (m_miniStream != m_c.miniStreamChain || m_rootSize != m_c.entries[0].size) {
            char *root = m_out.data() + m_c.entryOffset(0);
            set32(root + ent::startSector, m_miniStream.empty() ? kEndOfChain : m_miniStream[0]);
            set64(root + ent::size, m_rootSize);
        }
        packTail();
        writeTables();
        return std::move(m_out);
    }

private:
    std::vector<uint32_t> chain(const std::vector<uint32_t> &table, uint32_t start) const
    {
        std::vector<uint32_t> ids; // checked when the file was read: no loops, all in range
        for (uint32_t id = start; id != kEndOfChain; id = table[id])
            ids.push_back(id);
        return ids;
    }

    char *sector(uint32_t id)
    {
        const std::size_t end = m_c.sectorOffset(id) + m_c.sectorSize();
        if (m_out.size() < end)
            m_out.resize(end, '\0');
        return m_out.data() + m_c.sectorOffset(id);
    }

    std::size_t miniOffset(uint32_t id) const
    {
        const std::size_t inStream = std::size_t(id) * kMiniSectorSize;
        return m_c.sectorOffset(m_miniStream[inStream >> m_c.shift]) + (inStream & (m_c.sectorSize() - 1));
    }

    void freeSector(uint32_t id)
    {
        m_fat[id] = kFree;
        std::memset(sector(id), 0, m_c.sectorSize());
        m_nextFree = std::min<std::size_t>(m_nextFree, id);
    }

    void freeMini(uint32_t id)
    {
        m_miniFat[id] = kFree;
        std::memset(m_out.data() + miniOffset(id), 0, kMiniSectorSize);
        m_nextFreeMini = std::min<std::size_t>(m_nextFreeMini, id);
    }

    // The lowest free sector (its FAT entry set to end of chain), growing the FAT, and the
    // DIFAT when the FAT outgrows the header's 109 slots, when none is left.
    uint32_t allocSector()
    {
        for (; m_nextFree < m_fat.size(); ++m_nextFree) {
            if (m_fat[m_nextFree] == kFree) {
                m_fat[m_nextFree] = kEndOfChain;
                std::memset(sector(uint32_t(m_nextFree)), 0, m_c.sectorSize());
                return uint32_t(m_nextFree++);
            }
        }
        if (m_fat.size() + m_perSector > kMaxRegular)
            throwFileFailure(m_path, Message::tr("%1 cannot be written: the compound file would grow too large."));
        const uint32_t fatSector = uint32_t(m_fat.size());
        m_fat.resize(m_fat.size() + m_perSector, kFree);
        m_fat[fatSector] = kFatSector;
        sector(fatSector);
        m_fatSectors.push_back(fatSector);
        if (m_fatSectors.size() > kHeaderDifatCount + m_difatSectors.size() * (m_perSector - 1)) {
            const uint32_t difat = allocSector();
            m_fat[difat] = kDifatSector;
            m_difatSectors.push_back(difat);
        }
        return allocSector();
    }

    // A sector appended to a chain that lives in the FAT (the mini FAT's or the mini stream's).
    uint32_t extend(std::vector<uint32_t> &ids)
    {
        const uint32_t id = allocSector();
        if (!ids.empty())
            m_fat[ids.back()] = id;
        ids.push_back(id);
        return id;
    }

    // The lowest free mini sector, growing the mini FAT and the mini stream as needed.
    uint32_t allocMini()
    {
        for (;; ++m_nextFreeMini) {
            if (m_nextFreeMini == m_miniFat.size()) {
                extend(m_miniFatChain);
                m_miniFat.resize(m_miniFat.size() + m_perSector, kFree);
            }
            if (m_miniFat[m_nextFreeMini] == kFree)
                break;
        }
        const uint32_t id = uint32_t(m_nextFreeMini++);
        m_miniFat[id] = kEndOfChain;
        const uint64_t end = (uint64_t(id) + 1) * kMiniSectorSize;
        while (end > uint64_t(m_miniStream.size()) * m_c.sectorSize())
            extend(m_miniStream);
        m_rootSize = std::max(m_rootSize, end);
        return id;
    }

    void writeTable(const std::vector<uint32_t> &table, const std::vector<uint32_t> &sectors)
    {
        for (std::size_t i = 0; i < sectors.size(); ++i) {
            char *p = sector(sectors[i]);
            for (std::size_t j = 0; j < m_perSector; ++j)
                set32(p + 4 * j, table[i * m_perSector + j]);
        }
    }

    void writeTables()
    {
        writeTable(m_fat, m_fatSectors);
        writeTable(m_miniFat, m_miniFatChain);
        // The DIFAT: the header's 109 slots, then each DIFAT sector's slots and its successor.
        auto fatSectorAt = [&](std::size_t i) { return i < m_fatSectors.size() ? m_fatSectors[i] : kFree; };
        char *h = m_out.data();
        for (int i = 0; i < kHeaderDifatCount; ++i)
            set32(h + hdr::difat + 4 * i, fatSectorAt(i));
        for (std::size_t k = 0; k < m_difatSectors.size(); ++k) {
            char *p = sector(m_difatSectors[k]);
            for (std::size_t j = 0; j + 1 < m_perSector; ++j)
                set32(p + 4 * j, fatSectorAt(kHeaderDifatCount + k * (m_perSector - 1) + j));
            set32(p + 4 * (m_perSector - 1), k + 1 < m_difatSectors.size() ? m_difatSectors[k + 1] : kEndOfChain);
        }
        h = m_out.data();
        set32(h + hdr::fatSectorCount, uint32_t(m_fatSectors.size()));
        set32(h + hdr::firstDifatSector, m_difatSectors.empty() ? kEndOfChain : m_difatSectors[0]);
        set32(h + hdr::difatSectorCount, uint32_t(m_difatSectors.size()));
        set32(h + hdr::firstMiniFatSector, m_miniFatChain.empty() ? kEndOfChain : m_miniFatChain[0]);
        set32(h + hdr::miniFatSectorCount, uint32_t(m_miniFatChain.size()));
    }

    // The file ends right after its last sector in use, followed by those of its FAT and DIFAT
    // sectors that lay beyond it (they are rewritten whole anyway): a stream that shrinks, or
    // grows and shrinks again, leaves no free tail behind. The FAT never shrinks below the
    // sectors it keeps in the middle of the file.
    void packTail()
    {
        std::size_t used = 0;
        for (std::size_t i = m_fat.size(); i > 0; --i) {
            const uint32_t v = m_fat[i - 1];
            if (v != kFree && v != kFatSector && v != kDifatSector) {
                used = i;
                break;
            }
        }
        auto keepBelow = [&](std::vector<uint32_t> &ids) {
            std::vector<uint32_t> kept;
            for (uint32_t id : ids)
                (id < used ? kept.push_back(id) : void(m_fat[id] = kFree));
            ids.swap(kept);
        };
        keepBelow(m_fatSectors);
        keepBelow(m_difatSectors);
        std::size_t addFat = 0, addDifat = 0;
        for (;;) {
            const std::size_t total = used + addFat + addDifat;
            const std::size_t fatNeeded = (total + m_perSector - 1) / m_perSector;
            const std::size_t difatNeeded = fatNeeded <= std::size_t(kHeaderDifatCount) ? 0
                : (fatNeeded - kHeaderDifatCount + m_perSector - 2) / (m_perSector - 1);
            if (fatNeeded <= m_fatSectors.size() + addFat && difatNeeded <= m_difatSectors.size() + addDifat)
                break;
            (fatNeeded > m_fatSectors.size() + addFat ? addFat : addDifat)++;
        }
        m_fat.resize((m_fatSectors.size() + addFat) * m_perSector, kFree);
        for (std::size_t i = 0; i < addFat; ++i) {
            m_fatSectors.push_back(uint32_t(used + i));
            m_fat[used + i] = kFatSector;
        }
        for (std::size_t i = 0; i < addDifat; ++i) {
            m_difatSectors.push_back(uint32_t(used + addFat + i));
            m_fat[used + addFat + i] = kDifatSector;
        }
        m_out.resize(m_c.headerSize() + ((used + addFat + addDifat) << m_c.shift), '\0');
    }

    const Container &m_c;
    const QString &m_path;
    std::string m_out;
    std::vector<uint32_t> m_fat, m_fatSectors, m_difatSectors, m_miniFat, m_miniFatChain, m_miniStream;
    uint64_t m_rootSize;
    std::size_t m_perSector;
    std::size_t m_nextFree = 0, m_nextFreeMini = 0;
};

} // namespace

std::string rewriteStream(const Container &c, uint32_t entry, std::string_view content, const QString &path)
{
    return Rewriter(c, path).run(entry, content);
}

} // namespace wb::cfb
