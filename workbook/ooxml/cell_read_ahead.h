#pragma once

#include "cell_xml.h"
#include "sheet_index.h"
#include "../side_thread.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace wb::ooxml {

class Styles;

// The text of a cell that needs no shared string table (every type but "s", for which it gives
// nullopt); OoxmlWorkbook::textOf in ooxml_cells.cpp, for the cells it can be given to.
std::optional<QString> plainCellText(const CellXml &cell, const Styles &styles, bool date1904);

// Reading a big sheet is parsing each cell's element and making its text, then whatever the
// reader does with it (matching, writing). The first part needs nothing but the bytes as read,
// so a second thread does it for the stored cells of a box, in the order forEachStored visits
// them, a bounded stretch ahead of the reader. The reader never waits: a cell not read ahead
// yet it parses itself, and the thread, finding the reader past it, starts again beyond the
// reader; so the two share the parsing by their speeds. Shared-string cells are only parsed:
// their texts come from a table that writes may extend, so the reader looks them up itself.
// The bytes, index and styles must not change while the object lives (cell writes go to the
// overlay and leave them alone).
class CellReadAhead
{
public:
    struct Cell
    {
        std::size_t begin = 0; // where the element starts in the sheet's bytes
        bool parsed = false;   // false: not a cell element the reader can use
        bool hasText = false;  // text is the cell's text; else the reader works it out from xml
        CellXml xml;
        QString text;
    };

    // Whether a box of that many stored cells is worth a thread.
    static bool worthIt(std::size_t storedCells);

    CellReadAhead(std::string_view sheetXml, const SheetIndex &index, const RefBox &box, const Styles &styles,
                  bool date1904);
    ~CellReadAhead(); // stops the thread and waits for it
    CellReadAhead(const CellReadAhead &) = delete;
    CellReadAhead &operator=(const CellReadAhead &) = delete;

    // The stored cell whose element starts at begin, taken in visiting order (cells the reader
    // skips are passed over); null when the thread has none for it.
    const Cell *take(std::size_t begin);

private:
    static constexpr std::size_t kChunk = 256, kChunks = 16;
    void produce();

    std::string_view m_xml;
    const SheetIndex &m_index;
    RefBox m_box;
    const Styles &m_styles;
    bool m_date1904;

    std::vector<std::vector<Cell>> m_ring{kChunks};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::atomic<std::size_t> m_produced{0}; // chunks handed over
    std::size_t m_consumed = 0;             // chunks the reader is done with (changed under m_mutex)
    bool m_stop = false;
    std::size_t m_at = 0; // the reader's position in the chunk m_consumed
    std::atomic<std::size_t> m_readerAt{0}; // the element the reader asked for last
    SideThread m_thread; // last: started once the rest is set up
};

} // namespace wb::ooxml
