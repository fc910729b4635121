// The shapes of a worksheet moved with inserted cells: their anchors in the drawing records.
#include "drawing_moves.h"

#include "../records.h"
#include "../../file_error.h"

namespace wb::biff {

namespace {

constexpr uint16_t kClientAnchor = 0xF010; // OfficeArtClientAnchorSheet
constexpr uint16_t kStays = 0x0001, kKeepsSize = 0x0002; // its flags: fMove, fSize

// A byte of the drawing stream, wherever its record put it.
class DrawingBytes
{
public:
    explicit DrawingBytes(std::vector<std::string> &bodies)
    {
        for (std::string &b : bodies)
            for (char &c : b)
                m_bytes.push_back(&c);
    }
    std::size_t size() const { return m_bytes.size(); }
    uint16_t get16(std::size_t at) const { return uint16_t(uint8_t(*m_bytes[at]) | uint8_t(*m_bytes[at + 1]) << 8); }
    uint32_t get32(std::size_t at) const { return uint32_t(get16(at)) | uint32_t(get16(at + 2)) << 16; }
    void set16(std::size_t at, uint16_t v)
    {
        *m_bytes[at] = char(v & 0xFF);
        *m_bytes[at + 1] = char(v >> 8);
    }

private:
    std::vector<char *> m_bytes;
};

} // namespace

void moveDrawingAnchors(std::vector<std::string> &bodies, const CellMove &move, const std::vector<bool> &followsCells,
                        const std::function<void(const QString &)> &refuse)
{
    DrawingBytes d(bodies);
    std::size_t anchor = 0;
    // OfficeArt records: version and instance, type, length; containers hold their children
    // right after their header, so one walk over headers reaches every anchor.
    for (std::size_t at = 0; at + 8 <= d.size();) {
        const uint16_t version = d.get16(at) & 0x000F, type = d.get16(at + 2);
        const uint32_t length = d.get32(at + 4);
        if (version == 0x0F) {
            at += 8;
            continue;
        }
        if (length > d.size() - at - 8)
            refuse(Message::tr("the drawing records of the sheet cannot be read"));
        if (type == kClientAnchor && length >= 18) {
            const std::size_t a = at + 8;
            uint16_t flags = d.get16(a);
            if (anchor < followsCells.size() && followsCells[anchor])
                flags = kKeepsSize;
            ++anchor;
            // Flags, then column, offset, row, offset of the top-left and of the bottom-right.
            const CellRange box{d.get16(a + 6) + 1, d.get16(a + 2) + 1, d.get16(a + 14) + 1, d.get16(a + 10) + 1};
            CellRange to = box;
            if (!(flags & kStays) && !box.isEmpty()) {
                if (flags & kKeepsSize) {
                    const auto corner = movedCell(box.top, box.left, move);
                    if (!corner)
                        refuse(Message::tr("a shape would be pushed off the sheet"));
                    to = CellRange{corner->first, corner->second, std::min(box.bottom + corner->first - box.top, move.lastRow),
                                   std::min(box.right + corner->second - box.left, move.lastColumn)};
                } else if (const auto moved = movedRange(box, move)) {
                    to = *moved;
                } else {
                    refuse(Message::tr("a shape would be pushed off the sheet"));
                }
            }
            d.set16(a + 2, uint16_t(to.left - 1));
            d.set16(a + 6, uint16_t(to.top - 1));
            d.set16(a + 10, uint16_t(to.right - 1));
            d.set16(a + 14, uint16_t(to.bottom - 1));
        }
        at += 8 + length;
    }
    if (!followsCells.empty() && anchor != followsCells.size())
        refuse(Message::tr("the drawing records of the sheet cannot be read"));
}

int objectKind(const char *data, std::size_t size)
{
    // The first subrecord (ftCmo): type, size, then the object's kind.
    return size >= 6 && le16(data) == 0x0015 ? le16(data + 4) : -1;
}

QString objectBlocker(const char *data, std::size_t size, bool autofilter)
{
    const int kind = objectKind(data, size);
    if (kind < 0)
        return Message::tr("an object on the sheet cannot be read");
    if (kind == kDropDownObject && autofilter)
        return QString();
    switch (kind) {
    case 0x00: case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x09: case 0x19: case 0x1E:
        return QString(); // groups, lines, rectangles, ovals, arcs, charts, text boxes, polygons, comments
    case 0x08: {
        // A picture, unless it links or embeds an object through a formula (ftPictFmla).
        for (std::size_t at = 0; at + 4 <= size;) {
            const uint16_t ft = le16(data + at), cb = le16(data + at + 2);
            if (ft == 0x0009)
                return Message::tr("a linked or embedded object on the sheet is not moved");
            if (ft == 0x0000)
                break;
            at += 4 + cb;
        }
        return QString();
    }
    default:
        return Message::tr("form controls on the sheet are not moved");
    }
}

} // namespace wb::biff
