#pragma once

#include "../workbook.h"
#include "code_page.h"
#include "records.h"

#include <QString>
#include <vector>

namespace wb::biff {

// A sheet as the globals list it (BoundSheet8).
struct SheetEntry
{
    QString name;
    uint32_t bof = 0;         // lbPlyPos: stream offset of the sheet's BOF
    uint32_t recordAt = 0;    // stream offset of the BoundSheet8 record (lbPlyPos at +4)
    SheetKind kind = SheetKind::Other;
    SheetState state = SheetState::Visible;
};

// What the engine needs from the workbook globals substream.
struct Globals
{
    bool biff5 = false;  // Excel 5.0/95: texts in the records, in the code page; no SST
    CodePage codePage;   // of BIFF5 texts
    std::vector<SheetEntry> sheets;
    int activeSheet = 0;
    bool date1904 = false;
    std::vector<uint8_t> xfKinds; // per XF: text::NumberFormatKind of its number format
    std::vector<bool> xfLocked;   // per XF: fLocked
    std::vector<uint16_t> xfFonts; // per XF: its font (ifnt)
    uint32_t sst = 0, sstEnd = 0;       // the SST record and its CONTINUE records (0: none)
    uint32_t extSst = 0, extSstEnd = 0; // the EXTSST record (0: none)
    uint32_t eof = 0;                   // the globals' EOF record

    bool isDate(unsigned xf) const;
    bool isText(unsigned xf) const;
    // Cells are locked unless their format says otherwise (an unknown XF counts as locked).
    bool isLocked(unsigned xf) const { return xf >= xfLocked.size() || xfLocked[xf]; }
    uint16_t fontOf(unsigned xf) const { return xf < xfFonts.size() ? xfFonts[xf] : 0; }
};

// Reads the globals of a BIFF8 or BIFF5 stream; throws wb::Error naming the file for an
// encrypted workbook (FILEPASS), a BIFF4 or older stream, and any damage.
Globals readGlobals(std::string_view stream, const QString &path);
// The refusal of a BIFF2–4 workbook.
[[noreturn]] void throwOldVersion(const QString &path);

} // namespace wb::biff
