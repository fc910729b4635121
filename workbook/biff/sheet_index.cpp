/*
 * Scans one sheet's substream once and notes where its records lie, so that a cell or row can then
 * be found without reading the stream again. The constructor follows BOF and Eof nesting, files
 * cells, rows, formula ranges and single records by stream offset, and puts cells and rows in
 * order if the stream did not. find() and findRow() are binary searches that rest on that order.
 * Values are not decoded here: an entry holds the position, kind and format index of its cell.
 */
#include "sheet_index.h"

#include "../file_error.h"

#include <algorithm>

namespace wb::biff {

namespace {
constexpr uint16_t kUncalced = 0x005E;
}

bool isCellRecord(uint16_t t)
{
    switch (t) {
    case rt::LabelSst: case rt::Label: case rt::RString: case rt::Number: case rt::RK: case rt::MulRk:
    case rt::Blank: case rt::MulBlank: case rt::BoolErr: case rt::Formula:
        return true;
    default:
        return false;
    }
}

bool isFormulaFollower(uint16_t t)
{
    // These types belong to a formula only when they come after one, so the caller must also know
    // that a formula is open; a CONTINUE record, for one, can follow other records too.
    return t == rt::String || t == rt::ShrFmla || t == rt::Array || t == rt::Table || t == kUncalced || t == rt::Continue;
}

SheetIndex::SheetIndex(std::string_view stream, uint32_t bof, uint32_t next, bool biff5, const QString &path)
{
    const auto damaged = [&](const QString &what) { throwFileFailure(path, Message::tr("%1 is damaged: %2."), what); };
    RecordReader reader(stream, bof, path);
    Record r;
    // The size test covers both 16-bit fields read below, the version and the substream type.
    if (!reader.next(r) || r.type != rt::BOF || r.size < 4)
        damaged(Message::tr("a sheet does not start with a BOF record"));
    // The globals decide the format. Excel 5.0/95 files from some Excel versions (on the Mac
    // among them) and other programs carry the Excel 97 version, or another, in their sheets'
    // BOF records: Excel, LibreOffice and xlrd read the sheet as the globals say. A BIFF8
    // sheet of another version is read empty by LibreOffice: refused.
    if (!biff5 && le16(r.data) != kBiff8)
        damaged(Message::tr("a sheet's BOF record has another version (%1) than its workbook").arg(le16(r.data), 4, 16, QLatin1Char('0')));
    substreamType = le16(r.data + 2);
    // Cell records take at least 10 bytes: reserving for the bytes up to the next sheet spares
    // the copies of a growing vector on big sheets.
    if (next > bof && next <= stream.size())
        cells.reserve((next - bof) / 10);
    // The sheet's own BOF is already read, so its matching Eof brings the depth to 0.
    int depth = 1;
    bool sorted = true, inFormula = false;
    const auto tableRecord = [&](const Record &rec) {
        // 0 can stand for "none yet", because the sheet's BOF record lies before any record noted
        // here.
        if (tableBegin == 0)
            tableBegin = rec.offset;
        tableEnd = rec.end();
    };
    const auto add = [&](uint16_t row, uint16_t col, CellKind kind, uint32_t offset, uint16_t sub, uint16_t xf) {
        // Tested before the column is narrowed to 8 bits, where 256 would turn into 0.
        if (col > 255)
            damaged(Message::tr("a cell lies beyond column IV"));
        const CellEntry c{row, uint8_t(col), kind, offset, sub, xf};
        if (!cells.empty()) {
            const CellEntry &b = cells.back();
            // The comparison is strict, so a repeated cell also clears the flag and gets the
            // clean-up at the end.
            sorted = sorted && (b.row < row || (b.row == row && b.col < col));
        }
        cells.push_back(c);
    };
    while (depth > 0) {
        if (!reader.next(r))
            damaged(Message::tr("a sheet has no end"));
        if (r.type == rt::BOF) {
            ++depth;
            continue;
        }
        if (r.type == rt::Eof) {
            --depth;
            continue;
        }
        // Skipped records still pass through the reader's bounds checks.
        if (depth > 1)
            continue; // an embedded chart's own records
        const char *d = r.data;
        const auto need = [&](std::size_t n) {
            if (r.size < n)
                damaged(Message::tr("a cell record is cut short"));
        };
        if (isCellRecord(r.type)) {
            tableRecord(r);
            inFormula = r.type == rt::Formula;
            need(6);
            const uint16_t row = le16(d), col = le16(d + 2);
            switch (r.type) {
            case rt::MulRk: {
                if (r.size < 12 || (r.size - 6) % 6 != 0)
                    damaged(Message::tr("a cell record is cut short"));
                // The number of cells comes from the record's size: 6 bytes are fixed and each
                // cell takes 6. A size of 24 gives 3 cells; with a first column of 2 they land in
                // columns 2, 3 and 4, with k (0 to 2) telling them apart under one offset.
                const uint16_t n = uint16_t((r.size - 6) / 6);
                for (uint16_t k = 0; k < n; ++k)
                    add(row, uint16_t(col + k), CellKind::MulRk, r.offset, k, le16(d + 4 + 6 * k));
                break;
            }
            case rt::MulBlank: {
                if (r.size < 8 || (r.size - 6) % 2 != 0)
                    damaged(Message::tr("a cell record is cut short"));
                // As above with 2 bytes a cell, a format index alone: a size of 12 gives 3 cells.
                const uint16_t n = uint16_t((r.size - 6) / 2);
                for (uint16_t k = 0; k < n; ++k)
                    add(row, uint16_t(col + k), CellKind::MulBlank, r.offset, k, le16(d + 4 + 2 * k));
                break;
            }
            default: {
                CellKind kind = CellKind::Blank;
                switch (r.type) {
                case rt::LabelSst: need(10); kind = CellKind::LabelSst; break;
                // Row, column, format index and a 16-bit count make 8 bytes; BIFF8 adds the text's
                // flags byte.
                case rt::Label: need(biff5 ? 8 : 9); kind = CellKind::Label; break;
                case rt::RString: need(biff5 ? 8 : 9); kind = CellKind::RString; break;
                case rt::Number: need(14); kind = CellKind::Number; break;
                case rt::RK: need(10); kind = CellKind::RK; break;
                case rt::BoolErr: need(8); kind = CellKind::BoolErr; break;
                case rt::Formula: need(22); kind = CellKind::Formula; break;
                default: break;
                }
                add(row, col, kind, r.offset, 0, le16(d + 4));
            }
            }
            continue;
        }
        if (r.type == rt::Row || r.type == rt::DBCell) {
            tableRecord(r);
            inFormula = false;
            if (r.type == rt::Row) {
                if (r.size < 16)
                    damaged(Message::tr("a row record is cut short"));
                // Clears the flag for a repeated row number as well as for a smaller one.
                if (!rows.empty() && rows.back().row >= le16(d))
                    sorted = false;
                rows.push_back({le16(d), r.offset});
            }
            continue;
        }
        if (inFormula && isFormulaFollower(r.type)) {
            tableRecord(r);
            if (r.type == rt::ShrFmla || r.type == rt::Array || r.type == rt::Table) {
                if (r.size < 8) // the range, then flags or the shared formula's use count
                    damaged(Message::tr("a formula record is cut short"));
                // The last cell added is the formula this record follows: followers add no cells,
                // and any other cell record closes the formula. This holds only because sorting
                // waits until the whole sheet is read.
                const CellEntry &f = cells.back();
                // The range stores its rows in 16 bits and its columns in 8, hence the single
                // bytes at 4 and 5.
                const FormulaRange range{le16(d), le16(d + 2), uint8_t(d[4]), uint8_t(d[5]), f.row, f.col, r.offset};
                (r.type == rt::ShrFmla ? shared : arrays).push_back(range);
            }
            continue;
        }
        // Any other record closes the formula, so a CONTINUE record further on is not counted into
        // the cell table.
        inFormula = false;
        switch (r.type) {
        // For the records kept by offset the first one counts, 0 meaning none; for Protect the
        // last one does.
        case rt::Index: if (index == 0) index = r.offset; break;
        case rt::Dimensions: if (dimensions == 0) dimensions = r.offset; break;
        case rt::DefColWidth: if (defColWidth == 0) defColWidth = r.offset; break;
        case rt::Window2: if (window2 == 0) window2 = r.offset; break;
        case rt::Protect: protectedSheet = r.size >= 2 && le16(d) != 0; break;
        case rt::ColInfo:
            if (r.size >= 8)
                columns.push_back({le16(d), le16(d + 2), le16(d + 6)});
            break;
        default: break;
        }
    }
    // The reader stands just past the Eof that closed the sheet, wherever next pointed.
    end = uint32_t(reader.position());
    if (!sorted) {
        // Some writers leave rows or cells out of order; lookups and the rewrite need order.
        std::stable_sort(cells.begin(), cells.end(), [](const CellEntry &a, const CellEntry &b) {
            // A stable sort keeps records of the same cell in stream order, which the step that
            // drops duplicates relies on.
            return a.row != b.row ? a.row < b.row : a.col < b.col;
        });
        std::stable_sort(rows.begin(), rows.end(), [](const RowEntry &a, const RowEntry &b) { return a.row < b.row; });
        // Two records for one cell: the last one in the stream holds its value, as Excel,
        // LibreOffice and xlrd read it (a write replaces them all: sheet_writer.cpp).
        const auto last = std::unique(cells.rbegin(), cells.rend(), [](const CellEntry &a, const CellEntry &b) {
            return a.row == b.row && a.col == b.col;
        });
        // Run backwards, unique keeps the last record of each cell and packs the kept ones at the
        // back. From A1, B1 (old), B1 (new), C1 it keeps A1, B1 (new), C1 in the last three
        // places, and the one place before last.base() is erased.
        cells.erase(cells.begin(), last.base());
    }
}

const CellEntry *SheetIndex::find(int row, int col) const
{
    // The key is a pair of ints, so a row or column outside the sheet's range simply finds
    // nothing. The pointer returned goes into cells and lasts until that vector changes.
    const auto it = std::lower_bound(cells.begin(), cells.end(), std::make_pair(row, col),
                                     [](const CellEntry &c, const std::pair<int, int> &k) {
                                         return c.row != k.first ? c.row < k.first : c.col < k.second;
                                     });
    return it != cells.end() && it->row == row && it->col == col ? &*it : nullptr;
}

const RowEntry *SheetIndex::findRow(int row) const
{
    const auto it = std::lower_bound(rows.begin(), rows.end(), row,
                                     [](const RowEntry &e, int k) { return e.row < k; });
    // Null means that the sheet has no Row record for this row; cells may still exist in it.
    return it != rows.end() && it->row == row ? &*it : nullptr;
}

} // namespace wb::biff
