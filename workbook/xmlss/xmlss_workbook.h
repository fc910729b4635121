#pragma once

#include "../workbook.h"

#include <map>
#include <tuple>
#include <string>
#include <vector>

class QTextCodec;

namespace wb::xmlss {

inline constexpr std::string_view kNamespace = "urn:schemas-microsoft-com:office:spreadsheet";

// Whether bytes are an XML document whose root is a Workbook in the XML Spreadsheet 2003
// namespace; false for other XML. Throws nothing.
bool isXmlSpreadsheet(const std::string &bytes);
// Whether bytes look like XML at all (a declaration or an element first).
bool looksLikeXml(const std::string &bytes);

// An XML Spreadsheet 2003 workbook (one XML file, root Workbook in kNamespace), edited in
// place: a written cell's element is replaced, a new cell or row is spliced in at its place;
// every other byte stays as it was.
class XmlSsWorkbook final : public Workbook
{
public:
    XmlSsWorkbook(const QString &path, std::string bytes);

    int sheetCount() const override { return int(m_sheets.size()); }
    QString sheetName(int sheet) const override;
    SheetKind sheetKind(int) const override { return SheetKind::Worksheet; }
    SheetState sheetState(int sheet) const override;
    int activeSheet() const override { return m_active; }

    CellRange usedRange(int sheet) override;
    QString cellText(int sheet, int row, int column) override;
    void forEachCell(int sheet, const CellRange &range,
                     const std::function<void(int, int, const QString &)> &visit) override;
    void setCellText(int sheet, int row, int column, const QString &text) override;
    QString cellFormula(int sheet, int row, int column) override;
    bool hasFormula(int sheet, int row, int column) override;
    void setCellFormula(int sheet, int row, int column, const QString &formula) override;
    std::vector<CellRange> mergedRanges(int sheet) override;

    bool isModified() const override { return m_changed || !m_overlay.empty(); }
    void save() override;
    void saveAs(const QString &path) override;

private:
    struct Cell
    {
        int row = 0, column = 0;
        std::size_t begin = 0, end = 0; // the element's bytes
        QString text;                    // its text form
        QString formula;                 // ss:Formula as stored, empty when none
        std::string type;                // ss:Type of its Data, empty when none
        std::string style;               // ss:StyleID
    };
    struct Row
    {
        int index = 0;
        std::size_t begin = 0, startEnd = 0, close = 0; // close: where </Row> starts (npos: self-closing)
        bool explicitIndex = false;
        int span = 0;
    };
    struct Sheet
    {
        QString name;
        SheetState state = SheetState::Visible;
        bool protectedContents = false;
        std::size_t begin = 0, startEnd = 0, close = 0; // the Worksheet element
        std::size_t tableBegin = std::string::npos, tableStartEnd = 0, tableClose = 0;
        std::vector<Row> rows;   // in document order
        std::vector<Cell> cells; // by row, then column
        std::vector<CellRange> merges;
        std::vector<CellRange> arrays; // multi-cell array formulas
    };
    // A rewritten cell: its new element and text form.
    struct Written
    {
        std::string xml;
        QString text;
    };

    void index(); // m_xml into m_sheets; throws wb::Error on damage
    const Sheet &sheetAt(int sheet) const;
    const Cell *find(int sheet, int row, int column) const;
    int styleKind(const std::string &style) const; // a text::NumberFormatKind
    std::string cellElement(const Cell *old, int row, int column, const QString &text, QString &shown) const;
    void insertCell(int sheet, int row, int column, const std::string &xml);
    std::string spliced() const;
    void writeTo(const QString &target);

    std::string m_xml; // UTF-8, whatever the file's own encoding
    QTextCodec *m_codec = nullptr; // the file's encoding when it is not UTF-8
    std::vector<Sheet> m_sheets;
    int m_active = 0;
    std::string m_ssPrefix; // with its colon, bound to kNamespace on the root; "ss:" when none is
    std::string m_elementPrefix; // of the root element's name ("ss:" for <ss:Workbook>), for new elements
    bool m_declareSs = false; // no prefix is bound: new elements declare one
    std::map<std::string, int> m_styleKinds; // StyleID -> text::NumberFormatKind
    std::map<std::tuple<int, int, int>, Written> m_overlay;
    bool m_changed = false; // m_xml itself changed (a cell or row spliced in)
};

} // namespace wb::xmlss
