#include "compound_directory.h"

#include "../zip/le_bytes.h"

#include <vector>

namespace wb::cfb {

namespace {
constexpr uint32_t kEndOfChain = 0xfffffffe;
constexpr uint32_t kMaxRegular = 0xfffffffa;
}

bool listDirectory(std::string_view file, QStringList &names)
{
    using zip::le16;
    using zip::le32;
    if (file.size() < 512 || file.substr(0, 8) != std::string_view(kSignature, 8))
        return false;
    const char *h = file.data();
    const unsigned shift = le16(h + 0x1e);
    if (shift != 9 && shift != 12)
        return false;
    const std::size_t sectorSize = std::size_t(1) << shift;
    const std::size_t sectorCount = (file.size() - 512 + sectorSize - 1) / sectorSize;
    auto sector = [&](uint32_t id) -> const char * {
        const std::size_t off = (std::size_t(id) + 1) * sectorSize;
        return id < sectorCount && off + sectorSize <= file.size() + sectorSize ? file.data() + off : nullptr;
    };

    // The FAT's own sectors: 109 listed in the header, the rest in the DIFAT chain.
    std::vector<uint32_t> fatSectors;
    for (int i = 0; i < 109; ++i) {
        const uint32_t id = le32(h + 0x4c + 4 * i);
        if (id <= kMaxRegular)
            fatSectors.push_back(id);
    }
    uint32_t difat = le32(h + 0x44);
    for (std::size_t guard = 0; difat <= kMaxRegular; ++guard) {
        const char *s = sector(difat);
        if (!s || guard > sectorCount || s + sectorSize > file.data() + file.size())
            return false;
        for (std::size_t i = 0; i + 1 < sectorSize / 4; ++i) {
            const uint32_t id = le32(s + 4 * i);
            if (id <= kMaxRegular)
                fatSectors.push_back(id);
        }
        difat = le32(s + sectorSize - 4);
    }
    std::vector<uint32_t> fat;
    for (uint32_t id : fatSectors) {
        const char *s = sector(id);
        if (!s || s + sectorSize > file.data() + file.size())
            return false;
        for (std::size_t i = 0; i < sectorSize / 4; ++i)
            fat.push_back(le32(s + 4 * i));
    }

    uint32_t dir = le32(h + 0x30);
    for (std::size_t guard = 0; dir != kEndOfChain; ++guard) {
        const char *s = sector(dir);
        if (!s || guard > sectorCount || dir >= fat.size())
            return false;
        const std::size_t avail = std::min<std::size_t>(sectorSize, file.data() + file.size() - s);
        for (std::size_t e = 0; e + 128 <= avail; e += 128) {
            const char *d = s + e;
            const uint8_t type = static_cast<uint8_t>(d[0x42]);
            const uint16_t nameBytes = le16(d + 0x40);
            if ((type == 1 || type == 2 || type == 5) && nameBytes >= 2 && nameBytes <= 64) {
                QString name;
                for (int i = 0; i + 2 < nameBytes; i += 2)
                    name.append(QChar(le16(d + i)));
                names.append(name);
            }
        }
        dir = fat[dir];
    }
    return true;
}

} // namespace wb::cfb
