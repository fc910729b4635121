// A table column renamed through its header cell: the structured references to it follow, in
// the formulas of every worksheet (cells, shared and array formulas, conditional formats, data
// validations), in the defined names and in every table's column formulas. Only the formula
// texts that change are rewritten; cached values stay, as the references still point at the
// same cells.
//
// Sheets in use follow at once (their cells live in the overlay). Every other part follows
// when it is next read, or at save: all renames in one pass, so that renaming several headers
// does not read a big sheet several times.
#include "ooxml_workbook.h"

#include "formula_elements.h"
#include "xml_scan.h"
#include "../text/xml_text.h"

namespace wb::ooxml {

namespace {

// The name formulas give the table: its displayName (its name when that is missing).
QString tableNameInFormulas(const std::string &xml)
{
    RootSpans root;
    if (!findRoot(xml, root))
        return QString();
    const std::string_view tag(xml.data() + root.startBegin, root.startEnd - root.startBegin);
    std::string_view name = attributeValueOf(tag, "displayName");
    if (name.empty())
        name = attributeValueOf(tag, "name");
    return QString::fromStdString(text::decodeXml(name));
}

// Where formulas sit in each kind of part. In a worksheet: cells, conditional formats and
// data validations, those of the x14 extensions (<xm:f>) too.
const std::initializer_list<std::string_view> kSheetFormulas{"f", "formula", "formula1", "formula2"};
const std::initializer_list<std::string_view> kTableFormulas{"calculatedColumnFormula", "totalsRowFormula"};
const std::initializer_list<std::string_view> kWorkbookFormulas{"definedName"};

} // namespace

QString OoxmlWorkbook::renameColumn(int sheet, Table &table, int column, const QString &text)
{
    const std::size_t index = std::size_t(column - table.ref.left);
    const QString oldName = index < table.columns.size() ? table.columns[index] : QString();
    const QString newName = renameTableColumn(*m_package, table, column, text);
    if (oldName.isEmpty() || newName == oldName)
        return newName;
    const ColumnRename rename{tableNameInFormulas(m_package->read(table.part)), oldName, newName};
    if (rename.table.isEmpty())
        return newName;

    m_columnRenames.push_back({rename, table.part});
    for (int i = 0; i < int(m_sheets.size()); ++i) {
        SheetInfo &s = m_sheets[std::size_t(i)];
        if (s.kind == SheetKind::Worksheet && s.worksheet) {
            renameInWorksheet(i, i == sheet ? &table : nullptr, rename);
            m_renamesApplied[s.part] = m_columnRenames.size();
        }
    }
    return newName;
}

void OoxmlWorkbook::renameInWorksheet(int sheet, const Table *table, const ColumnRename &rename)
{
    SheetInfo &s = m_sheets[std::size_t(sheet)];
    Worksheet &ws = *s.worksheet;
    std::vector<std::pair<std::pair<int, int>, std::string>> cells;
    RefBox all;
    all.add(1, 1);
    all.add(kMaxRows, kMaxColumns);
    ws.forEachStored(all, [&](int row, int col, std::string_view xml) {
        if (xml.find('[') == std::string_view::npos)
            return;
        // References without a table name mean the table of the cell they sit in.
        const bool inTable = table && table->ref.contains(row, col);
        if (auto changed = rewriteElementTexts(xml, {"f"}, [&](const std::string &f) {
                return renameColumnReferences(f, rename, inTable);
            }))
            cells.emplace_back(std::make_pair(row, col), std::move(*changed));
    });
    for (auto &[at, xml] : cells)
        ws.setCellXml(at.first, at.second, std::move(xml));
    if (!cells.empty()) {
        s.shared.reset(); // masters' texts changed
        m_dropCalcChain = true;
    }
    ws.rewriteTail([&](std::string_view tail) {
        return rewriteElementTexts(tail, kSheetFormulas, [&](const std::string &f) {
            return renameColumnReferences(f, rename, false);
        });
    });
}

void OoxmlWorkbook::applyColumnRenames(const std::string &part, FormulaPart kind)
{
    if (m_columnRenames.empty())
        return;
    std::size_t &applied = m_renamesApplied[part];
    const std::size_t from = applied;
    applied = m_columnRenames.size();
    if (from >= m_columnRenames.size() || !m_package->has(part))
        return;
    const auto elements = kind == FormulaPart::Sheet ? kSheetFormulas : kind == FormulaPart::Table ? kTableFormulas : kWorkbookFormulas;
    auto changed = rewriteElementTexts(m_package->read(part), elements, [&](const std::string &f) {
        std::string out = f;
        for (std::size_t i = from; i < m_columnRenames.size(); ++i) {
            // A table's own column formulas may name it implicitly ("[@Q1]").
            const bool inTable = kind == FormulaPart::Table && m_columnRenames[i].tablePart == part;
            out = renameColumnReferences(out, m_columnRenames[i].rename, inTable);
        }
        return out;
    });
    if (!changed)
        return;
    m_package->write(part, std::move(*changed));
    if (kind == FormulaPart::Sheet)
        m_dropCalcChain = true;
}

void OoxmlWorkbook::applyColumnRenames()
{
    if (m_columnRenames.empty())
        return;
    for (const SheetInfo &s : m_sheets) {
        if (s.kind != SheetKind::Worksheet)
            continue;
        if (!s.worksheet)
            applyColumnRenames(s.part, FormulaPart::Sheet);
        for (const Relationship &rel : m_package->relationships(s.part))
            if (!rel.external && rel.isOfType("table"))
                applyColumnRenames(rel.target, FormulaPart::Table);
    }
    applyColumnRenames(m_workbookPart, FormulaPart::Workbook);
    m_columnRenames.clear();
    m_renamesApplied.clear();
}

} // namespace wb::ooxml
