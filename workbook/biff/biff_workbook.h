#pragma once

#include "../cfb/compound_file.h"
#include "../cell_move.h"
#include "../workbook.h"
#include "cell_values.h"
#include "globals.h"
#include "shared_strings.h"
#include "sheet_index.h"

#include <memory>
#include <optional>
#include <unordered_map>

namespace wb::biff {

inline constexpr int kMaxRows = 65536;
inline constexpr int kMaxRowsBiff5 = 16384; // Excel 5.0/95
inline constexpr int kMaxColumns = 256;

// The cells of a shared formula not yet overwritten.
struct SharedGroupState
{
    std::vector<uint32_t> members; // row << 8 | column, row-major
};

// The edits of one sheet, kept beside its index until the sheet is rewritten.
struct SheetEdits
{
    std::unordered_map<uint32_t, NewCell> cells; // by row << 8 | column (0-based)
    std::unordered_map<std::size_t, SharedGroupState> groups; // by SheetIndex::shared position
    std::optional<std::vector<CellRange>> merges; // the new list of merged ranges, when changed
    bool empty() const { return cells.empty(); } // no cell changed
};

// An .xls workbook (BIFF8, and BIFF5 of Excel 5.0/95), edited in place: only the changed
// sheet's cell table, the shared string table and the offsets that move with them are
// written anew.
class BiffWorkbook final : public Workbook
{
public:
    BiffWorkbook(const QString &path, std::unique_ptr<cfb::CompoundFile> file);
    ~BiffWorkbook() override;

    int sheetCount() const override { return int(m_sheets.size()); }
    QString sheetName(int sheet) const override;
    SheetKind sheetKind(int sheet) const override;
    SheetState sheetState(int sheet) const override;
    int activeSheet() const override { return m_globals.activeSheet; }

    CellRange usedRange(int sheet) override;
    QString cellText(int sheet, int row, int column) override;
    void forEachCell(int sheet, const CellRange &range,
                     const std::function<void(int, int, const QString &)> &visit) override;
    void setCellText(int sheet, int row, int column, const QString &text) override;
    QString cellFormula(int sheet, int row, int column) override;
    bool hasFormula(int sheet, int row, int column) override;
    void setCellFormula(int sheet, int row, int column, const QString &formula) override;
    RichText cellRichText(int sheet, int row, int column) override;
    void setCellRichText(int sheet, int row, int column, const RichText &text) override;

    void setActiveSheet(int sheet) override;
    void deleteSheet(int sheet) override;
    std::vector<CellRange> mergedRanges(int sheet) override;
    void insertRows(int sheet, int row, int count) override;
    void insertColumns(int sheet, int column, int count) override;
    void insertCells(int sheet, const CellRange &range, InsertShift shift) override;

    bool isModified() const override;
    void save() override;
    void saveAs(const QString &path) override;

protected:
    void checkMergeable(int sheet, const CellRange &range) override;
    void setMergedRanges(int sheet, const std::vector<CellRange> &ranges) override;

private:
    struct Sheet
    {
        SheetEntry entry;
        std::unique_ptr<SheetIndex> index;
        SheetEdits edits;
        CellRange used{1, 1, 0, 0}; // 0-based box of stored and written cells; empty: none
    };

    // The Excel 5.0/95 copy of a file saved as "Excel 97 & 5.0/95": its Book stream, beside
    // the Workbook stream this workbook reads (dual_stream.cpp).
    BiffWorkbook(const QString &path, std::shared_ptr<cfb::CompoundFile> file, const QString &streamName);

    void load(std::shared_ptr<cfb::CompoundFile> file, const QString &streamName = QString());
    void loadBook95();
    // Whether the file also holds an Excel 5.0/95 copy that writes must keep in step.
    bool hasBook95() const { return m_book95 || !m_book95Problem.isEmpty(); }
    // Refuses when the Excel 5.0/95 copy cannot be kept in step.
    void checkBook95() const;
    void parseStream(); // the globals and sheets of m_stream; edits and strings dropped
    void ensureOpen();
    void forgetLoaded(); // after a save: drops everything read from the old bytes
    const Sheet &sheetAt(int sheet) const;
    const SheetIndex *index(int sheet); // null for chart and other sheets
    const SharedStrings &strings();
    ValueContext context();
    QString refText(int sheet, int row, int column) const;
    void leaveSharedGroup(int sheet, const CellEntry &cell);
    uint16_t inheritedXf(const SheetIndex &index, int row, int column) const;
    // setCellText, and with rich (BIFF8) the string keeps those runs and phonetic properties;
    // an Excel 5.0/95 copy takes the same text, or both refuse.
    void writeText(int sheet, int row, int column, const QString &text, const RichText *rich);
    void writeStreamText(int sheet, int row, int column, const QString &text, const RichText *rich);
    // Cells inserted on a sheet (area: the cells opened) with every reference carried; message
    // takes the file, the sheet's name and the reason of a refusal.
    void insertMoving(int sheet, const CellRange &area, const CellMove &move, const QString &message);
    std::string assemble(); // the new workbook stream
    void writeTo(const QString &target);

    int maxRows() const { return m_globals.biff5 ? kMaxRowsBiff5 : kMaxRows; }

    std::shared_ptr<cfb::CompoundFile> m_file; // shared with the Excel 5.0/95 copy
    QString m_streamName; // Workbook, or Book for Excel 5.0/95
    std::unique_ptr<BiffWorkbook> m_book95; // the Book stream of a dual-format file
    QString m_book95Problem; // why that copy cannot be kept in step (writes refuse)
    std::string m_stream;
    Globals m_globals;
    std::unique_ptr<SharedStrings> m_strings;
    std::vector<Sheet> m_sheets;
    bool m_streamPatched = false; // m_stream itself changed (views, a deleted sheet)
};

} // namespace wb::biff
