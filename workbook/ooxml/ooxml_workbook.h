#pragma once

#include "../workbook.h"
#include "../cell_move.h"
#include "cell_xml.h"
#include "package.h"
#include "shared_strings.h"
#include "structured_refs.h"
#include "styles.h"
#include "tables.h"
#include "worksheet.h"

#include <map>
#include <memory>
#include <optional>

namespace wb::ooxml {

// An .xlsx/.xlsm/.xltx/.xltm workbook (transitional or Strict), edited in place.
class OoxmlWorkbook final : public Workbook
{
public:
    OoxmlWorkbook(const QString &path, std::string fileBytes);

    int sheetCount() const override { return int(m_sheets.size()); }
    QString sheetName(int sheet) const override;
    SheetKind sheetKind(int sheet) const override;
    SheetState sheetState(int sheet) const override;
    int activeSheet() const override { return m_activeSheet; }

    CellRange usedRange(int sheet) override;
    QString cellText(int sheet, int row, int column) override;
    void forEachCell(int sheet, const CellRange &range,
                     const std::function<void(int, int, const QString &)> &visit) override;
    void setCellText(int sheet, int row, int column, const QString &text) override;
    QString cellFormula(int sheet, int row, int column) override;
    bool hasFormula(int sheet, int row, int column) override;
    RichText cellRichText(int sheet, int row, int column) override;
    void setCellRichText(int sheet, int row, int column, const RichText &text) override;
    void setCellFormula(int sheet, int row, int column, const QString &formula) override;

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
    struct SharedFormula
    {
        int row = 0, column = 0;
        std::string formula; // decoded text of the master
    };
    struct SheetInfo
    {
        QString name;
        std::string part;
        SheetKind kind = SheetKind::Other;
        SheetState state = SheetState::Visible;
        std::unique_ptr<Worksheet> worksheet;
        std::optional<std::vector<Table>> tables;
        std::optional<std::vector<RefBox>> arrays;  // multi-cell array formula ranges
        std::optional<std::map<std::string, SharedFormula>> shared; // by si
    };

    void load();
    void ensureOpen(); // after a save: reads the saved file again
    void forgetLoaded(); // after a save: drops everything read from the old bytes
    void loadWorkbookPart();
    const SheetInfo &info(int sheet) const;
    Worksheet *worksheet(int sheet);            // null for chart and other sheets
    Worksheet &writableWorksheet(int sheet, int row, int column);
    SharedStrings &sharedStrings();
    const Styles &styles();

    QString textOf(const CellXml &cell);
    QString formulaOf(int sheet, int row, int column, const CellXml &cell);
    const std::vector<RefBox> &arrayRanges(int sheet);
    std::optional<SharedFormula> sharedMaster(int sheet, std::string_view si);
    void checkWritable(int sheet, int row, int column, const CellXml &current);
    void forgetFormula(int sheet, int row, int column, const CellXml &current);
    void moveSharedMaster(int sheet, int row, int column, const CellXml &master);
    std::string cellStartTag(const CellXml &current, int row, int column, std::string_view type, const std::string &p) const;
    // rich: the runs of a string, when the text is written as one.
    void writeCell(int sheet, int row, int column, const QString &text, bool formula, const RichText *rich = nullptr);
    // Renames the column under a header cell (see renameTableColumn) and the structured
    // references to it; returns the name given.
    QString renameColumn(int sheet, Table &table, int column, const QString &text);
    enum class FormulaPart { Sheet, Table, Workbook };
    void renameInWorksheet(int sheet, const Table *table, const ColumnRename &rename);
    void applyColumnRenames(const std::string &part, FormulaPart kind); // the renames it has not followed yet
    void applyColumnRenames();                                          // every part, before saving

    void moveCells(int sheet, const CellMove &move); // the inserts' common work

    void applyWorkbookEdits();
    void applyActivation(); // the active tab into the workbook part, tab selection into sheets
    std::map<std::string, std::string> reachableParts(const std::string &skipSource, const std::string &skipId) const;
    void writePackage(const QString &target);

    std::unique_ptr<Package> m_package;
    std::string m_workbookPart;
    std::vector<SheetInfo> m_sheets;
    int m_activeSheet = 0;
    bool m_date1904 = false;
    std::string m_sharedStringsPart, m_stylesPart, m_calcChainPart, m_calcChainRelId;
    bool m_sharedStringsRelated = false; // the workbook names m_sharedStringsPart
    std::unique_ptr<SharedStrings> m_sharedStrings;
    // The cell the last write made a shared string, its element and the text it reads as: a
    // replace run reads every written cell back at once, which then needs no parsing.
    struct WrittenString
    {
        int sheet = -1, row = 0, column = 0;
        std::string xml;
        QString text;
    };
    WrittenString m_lastString;
    std::unique_ptr<Styles> m_styles;
    struct PendingRename
    {
        ColumnRename rename;
        std::string tablePart;
    };
    std::vector<PendingRename> m_columnRenames;           // in order, until every part followed
    std::map<std::string, std::size_t> m_renamesApplied; // part -> how many of them it followed
    bool m_dropCalcChain = false;
    bool m_fullCalcOnLoad = false;
    bool m_activationPending = false;
};

} // namespace wb::ooxml
