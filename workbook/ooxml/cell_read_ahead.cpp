#include "cell_read_ahead.h"

#include "../platform/os.h"

#include <algorithm>

namespace wb::ooxml {

bool CellReadAhead::worthIt(std::size_t storedCells)
{
    // Below a few tens of thousands of cells the whole read takes a few milliseconds: less
    // than starting a thread is worth, and small workbooks run several at a time anyway.
    return storedCells >= 32768 && platform::usableCores() > 1;
}

CellReadAhead::CellReadAhead(std::string_view sheetXml, const SheetIndex &index, const RefBox &box,
                             const Styles &styles, bool date1904)
    : m_xml(sheetXml), m_index(index), m_box(box), m_styles(styles), m_date1904(date1904),
      m_thread([this] { produce(); }) // without a thread the reader parses every cell itself
{
}

CellReadAhead::~CellReadAhead()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void CellReadAhead::produce()
{
    std::vector<Cell> chunk;
    // Hands a full chunk over once the reader has a free slot; false when told to stop.
    const auto hand = [&] {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stop || m_produced - m_consumed < kChunks; });
        if (m_stop)
            return false;
        m_ring[m_produced % kChunks].swap(chunk);
        m_produced.fetch_add(1, std::memory_order_release);
        lock.unlock();
        chunk.clear(); // the slot's old cells, already read
        return true;
    };
    try {
        chunk.reserve(kChunk);
        const auto &rows = m_index.rows;
        const auto &cells = m_index.cells;
        for (std::size_t r = m_index.lowerRow(m_box.top); r < rows.size() && int(rows[r].row) <= m_box.bottom; ++r) {
            const CellEntry *first = cells.data() + rows[r].firstCell;
            const CellEntry *last = first + rows[r].cellCount;
            first = std::lower_bound(first, last, m_box.left, [](const CellEntry &c, int col) { return int(c.column) < col; });
            for (const CellEntry *c = first; c != last && int(c->column) <= m_box.right; ++c) {
                // A chunk starts beyond the reader: the cells it has reached it parses itself.
                if (chunk.empty() && c->begin <= m_readerAt.load(std::memory_order_relaxed))
                    continue;
                Cell &out = chunk.emplace_back();
                out.begin = c->begin;
                out.parsed = parseCellXml(m_xml.substr(c->begin, c->end - c->begin), out.xml);
                if (out.parsed)
                    if (std::optional<QString> text = plainCellText(out.xml, m_styles, m_date1904)) {
                        out.text = std::move(*text);
                        out.hasText = true;
                    }
                if (chunk.size() == kChunk && !hand())
                    return;
            }
        }
        if (!chunk.empty())
            hand();
    } catch (...) {
        // What was handed over stays good; the reader parses the rest itself.
    }
}

const CellReadAhead::Cell *CellReadAhead::take(std::size_t begin)
{
    m_readerAt.store(begin, std::memory_order_relaxed);
    // A handed-over chunk is the reader's until it moves on: the thread fills other slots.
    while (m_consumed < m_produced.load(std::memory_order_acquire)) {
        std::vector<Cell> &chunk = m_ring[m_consumed % kChunks];
        while (m_at < chunk.size() && chunk[m_at].begin < begin)
            ++m_at;
        if (m_at < chunk.size())
            return chunk[m_at].begin == begin ? &chunk[m_at++] : nullptr;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            ++m_consumed;
            m_at = 0;
        }
        m_changed.notify_all();
    }
    return nullptr; // not read yet: the reader parses it
}

} // namespace wb::ooxml
