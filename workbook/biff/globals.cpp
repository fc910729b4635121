/*
 * Walks the workbook globals substream once, from its BOF to its EOF record, and gathers into one
 * Globals the sheet list, the date system, the per-XF tables and the stream offsets of the string
 * table. Sheet names and format codes stay raw bytes during the walk. A second stage after the
 * loop turns them into text and derives from the codes the kind of each XF, which isDate and
 * isText then look up. Damage ends the read with an exception, so a caller never receives a
 * half-filled Globals.
 */
#include "globals.h"

#include "../file_error.h"
#include "../text/number_format.h"

#include <map>

namespace wb::biff {

namespace {

// what ends the sentence after the colon, so callers pass a clause without a full stop.
[[noreturn]] void damaged(const QString &path, const QString &what)
{
    throwFileFailure(path, Message::tr("%1 is damaged: %2."), what);
}

} // namespace

void throwOldVersion(const QString &path)
{
    throwFileFailure(path, Message::tr("%1 is an .xls workbook from Excel 4.0 or older (BIFF2–4), which is not supported."));
}

bool Globals::isDate(unsigned xf) const
{
    // An XF index past the table counts as not a date, so a bad index in a cell reads as a plain
    // number.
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
    // Peeked before the BOF check below, which would otherwise report an old workbook as damaged.
    if (reader.peek(r) && isOldBof(r.type))
        throwOldVersion(path);
    if (!reader.next(r) || r.type != rt::BOF || r.size < 4)
        damaged(path, Message::tr("its workbook stream does not start with a BOF record"));
    if (le16(r.data) != kBiff8 && le16(r.data) != kBiff5)
        damaged(path, Message::tr("its workbook stream has an unknown version (%1)").arg(le16(r.data), 4, 16, QLatin1Char('0')));
    g.biff5 = le16(r.data) == kBiff5;
    if (le16(r.data + 2) != 0x0005)
        damaged(path, Message::tr("its workbook stream does not start with the workbook globals"));

    // BIFF5 texts are read as bytes and decoded once the code page is known.
    std::map<int, std::string> formats;
    std::vector<std::string> names;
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
            // Only the low two bits hold the state; the unassigned value 3 falls through to
            // Visible.
            const uint8_t state = uint8_t(r.data[4]) & 3;
            s.state = state == 1 ? SheetState::Hidden : state == 2 ? SheetState::VeryHidden : SheetState::Visible;
            const uint8_t dt = uint8_t(r.data[5]);
            s.kind = dt == 0 ? SheetKind::Worksheet : dt == 2 ? SheetKind::Chartsheet : SheetKind::Other;
            std::size_t pos = 6;
            if (g.biff5) {
                names.emplace_back(readByteString(r.data, r.size, pos, true, path));
            } else {
                const QString name = readUnicodeString(r.data, r.size, pos, true, path);
                // The UTF-16 units are kept as bytes, two per unit: "Data" takes 8 bytes, and
                // text() below halves that again. names gets one entry per sheet, in the order of
                // g.sheets.
                names.emplace_back(reinterpret_cast<const char *>(name.utf16()), std::size_t(name.size()) * 2);
            }
            if (s.bof >= stream.size())
                damaged(path, Message::tr("sheet %1 lies past the end of the workbook stream").arg(g.sheets.size() + 1));
            g.sheets.push_back(std::move(s));
            break;
        }
        case rt::Window1:
            // Only the first window that is long enough sets the active sheet; further windows are
            // ignored.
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
            // The format id plus the shortest string header: a one-byte length in BIFF5, a
            // two-byte length and a flags byte in BIFF8. A shorter record is skipped, not refused.
            if (r.size >= (g.biff5 ? 3 : 5)) {
                std::size_t pos = 2;
                if (g.biff5) {
                    formats[le16(r.data)] = std::string(readByteString(r.data, r.size, pos, true, path));
                } else {
                    const QString code = readUnicodeString(r.data, r.size, pos, false, path);
                    formats[le16(r.data)] = std::string(reinterpret_cast<const char *>(code.utf16()), std::size_t(code.size()) * 2);
                }
            }
            break;
        case rt::CodePage:
            if (r.size >= 2 && g.biff5)
                g.codePage = CodePage(le16(r.data));
            break;
        case rt::XF:
            if (r.size < 6)
                damaged(path, Message::tr("a cell format is cut short"));
            // These three lists grow together, one entry per XF record, so a cell's XF number
            // indexes each of them.
            xfFormats.push_back(le16(r.data + 2));
            g.xfLocked.push_back(le16(r.data + 4) & 1);
            g.xfFonts.push_back(le16(r.data));
            break;
        case rt::SST: {
            g.sst = r.offset;
            g.sstEnd = r.end();
            // A second reader looks ahead for the CONTINUE records, so the main loop keeps its own
            // position.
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
        // Tested outside the switch, where break leaves the loop.
        if (r.type == rt::Eof) {
            g.eof = r.offset;
            break;
        }
    }
    if (g.sheets.empty())
        damaged(path, Message::tr("the workbook lists no sheets"));
    // An index outside the sheet list falls back to the first sheet.
    if (g.activeSheet < 0 || g.activeSheet >= int(g.sheets.size()))
        g.activeSheet = 0;
    const auto text = [&](const std::string &bytes) {
        if (g.biff5)
            return g.codePage.decode(bytes.data(), bytes.size());
        return QString(reinterpret_cast<const QChar *>(bytes.data()), int(bytes.size() / 2));
    };
    for (std::size_t i = 0; i < g.sheets.size(); ++i)
        g.sheets[i].name = text(names[i]);
    std::map<int, QString> codes;
    for (const auto &[id, bytes] : formats)
        codes[id] = text(bytes);
    g.xfKinds.reserve(xfFormats.size());
    for (uint16_t id : xfFormats) {
        const auto it = codes.find(id);
        // An id without a Format record passes null, leaving only the id to tell the kind, as for
        // built-in formats such as 14, a date.
        g.xfKinds.push_back(uint8_t(text::numberFormatKind(id, it != codes.end() ? &it->second : nullptr)));
    }
    return g;
}

} // namespace wb::biff
