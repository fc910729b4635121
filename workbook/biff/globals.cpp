#include "globals.h"

#include "../file_error.h"
#include "../text/number_format.h"

#include <map>

namespace wb::biff {

namespace {

[[noreturn]] void damaged(const QString &path, const QString &what)
{
    throwFileFailure(path, Message::tr("%1 is damaged: %2."), what);
}

} // namespace

bool Globals::isDate(unsigned xf) const
{
    return xf < xfKinds.size() && xfKinds[xf] == uint8_t(text::NumberFormatKind::Date);
}

bool Globals::isText(unsigned xf) const
{
    return xf < xfKinds.size() && xfKinds[xf] == uint8_t(text::NumberFormatKind::Text);
}

Globals readGlobals(std::string_view stream, const QString &path)
{
    Globals g;
    RecordReader reader(stream, 0, path);
    Record r;
    if (!reader.next(r) || r.type != rt::BOF || r.size < 4)
        damaged(path, Message::tr("its workbook stream does not start with a BOF record"));
    if (le16(r.data) != 0x0600)
        throwFileFailure(path, Message::tr("%1 is an .xls workbook from Excel 95 or older (BIFF5), which is not supported."));
    if (le16(r.data + 2) != 0x0005)
        damaged(path, Message::tr("its workbook stream does not start with the workbook globals"));

    std::map<int, QString> formats;
    std::vector<uint16_t> xfFormats;
    bool window = false;
    while (true) {
        if (!reader.next(r))
            damaged(path, Message::tr("its workbook globals have no end"));
        switch (r.type) {
        case rt::FilePass:
            throwFileFailure(path, Message::tr("%1 is password-protected."));
        case rt::BOF:
            damaged(path, Message::tr("its workbook globals have no end"));
        case rt::BoundSheet8: {
            if (r.size < 8)
                damaged(path, Message::tr("a sheet entry is cut short"));
            SheetEntry s;
            s.recordAt = r.offset;
            s.bof = le32(r.data);
            const uint8_t state = uint8_t(r.data[4]) & 3;
            s.state = state == 1 ? SheetState::Hidden : state == 2 ? SheetState::VeryHidden : SheetState::Visible;
            const uint8_t dt = uint8_t(r.data[5]);
            s.kind = dt == 0 ? SheetKind::Worksheet : dt == 2 ? SheetKind::Chartsheet : SheetKind::Other;
            std::size_t pos = 6;
            s.name = readUnicodeString(r.data, r.size, pos, true, path);
            if (s.bof >= stream.size())
                damaged(path, Message::tr("sheet \"%1\" lies past the end of the workbook stream").arg(s.name));
            g.sheets.push_back(std::move(s));
            break;
        }
        case rt::Window1:
            if (!window && r.size >= 12) {
                g.activeSheet = le16(r.data + 10);
                window = true;
            }
            break;
        case rt::Date1904:
            if (r.size >= 2)
                g.date1904 = le16(r.data) == 1;
            break;
        case rt::Format:
            if (r.size >= 5) {
                std::size_t pos = 2;
                formats[le16(r.data)] = readUnicodeString(r.data, r.size, pos, false, path);
            }
            break;
        case rt::XF:
            if (r.size < 6)
                damaged(path, Message::tr("a cell format is cut short"));
            xfFormats.push_back(le16(r.data + 2));
            g.xfLocked.push_back(le16(r.data + 4) & 1);
            break;
        case rt::SST: {
            g.sst = r.offset;
            g.sstEnd = r.end();
            RecordReader more(stream, r.end(), path);
            Record c;
            while (more.peek(c) && c.type == rt::Continue) {
                more.next(c);
                g.sstEnd = c.end();
            }
            break;
        }
        case rt::ExtSST:
            g.extSst = r.offset;
            g.extSstEnd = r.end();
            break;
        default:
            break;
        }
        if (r.type == rt::Eof) {
            g.eof = r.offset;
            break;
        }
    }
    if (g.sheets.empty())
        damaged(path, Message::tr("the workbook lists no sheets"));
    if (g.activeSheet < 0 || g.activeSheet >= int(g.sheets.size()))
        g.activeSheet = 0;
    g.xfKinds.reserve(xfFormats.size());
    for (uint16_t id : xfFormats) {
        const auto it = formats.find(id);
        g.xfKinds.push_back(uint8_t(text::numberFormatKind(id, it != formats.end() ? &it->second : nullptr)));
    }
    return g;
}

} // namespace wb::biff
