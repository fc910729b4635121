// A table column renamed through its header cell: the structured references to it follow, in
// the formulas of every worksheet (cells, shared and array formulas, conditional formats, data
// validations), in the defined names and in every table's column formulas. Only the formula
// texts that change are rewritten; a sheet's cached values stay, as the references still point
// at the same cells.
#include "ooxml_workbook.h"

#include "formula_elements.h"
#include "structured_refs.h"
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

// Formulas of a worksheet outside its cells: conditional formats and data validations, also
// those of the x14 extensions (<xm:f>).
const std::initializer_list<std::string_view> kSheetFormulas{"f", "formula", "formula1", "formula2"};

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
    const auto outside = [&](const std::string &f) { return renameColumnReferences(f, rename, false); };
    const auto rewritePart = [&](const std::string &part, std::initializer_list<std::string_view> elements, bool inTable) {
        const auto changed = rewriteElementTexts(m_package->read(part), elements, [&](const std::string &f) {
            return renameColumnReferences(f, rename, inTable);
        });
        if (changed)
            m_package->write(part, std::move(*changed));
        return changed.has_value();
    };

    for (int i = 0; i < int(m_sheets.size()); ++i) {
        SheetInfo &s = m_sheets[std::size_t(i)];
        if (s.kind != SheetKind::Worksheet)
            continue;
        if (Worksheet *ws = s.worksheet.get()) {
            // A sheet in use: its cells through the overlay, the rest of it in place.
            std::vector<std::pair<uint64_t, std::string>> cells;
            RefBox all;
            all.add(1, 1);
            all.add(kMaxRows, kMaxColumns);
            ws->forEachStored(all, [&](int row, int col, std::string_view xml) {
                if (xml.find('[') == std::string_view::npos)
                    return;
                // References without a table name mean the table of the cell they sit in.
                const bool inTable = i == sheet && table.ref.contains(row, col);
                if (auto changed = rewriteElementTexts(xml, {"f"}, [&](const std::string &f) {
                        return renameColumnReferences(f, rename, inTable);
                    }))
                    cells.emplace_back((uint64_t(row) << 16) | uint64_t(col), std::move(*changed));
            });
            for (auto &[key, xml] : cells)
                ws->setCellXml(int(key >> 16), int(key & 0xffff), std::move(xml));
            if (!cells.empty()) {
                s.shared.reset(); // masters' texts changed
                m_dropCalcChain = true;
            }
            ws->rewriteTail([&](std::string_view tail) { return rewriteElementTexts(tail, kSheetFormulas, outside); });
        } else if (rewritePart(s.part, kSheetFormulas, false)) {
            m_dropCalcChain = true;
        }
        for (const Relationship &rel : m_package->relationships(s.part))
            if (!rel.external && rel.isOfType("table") && m_package->has(rel.target))
                rewritePart(rel.target, {"calculatedColumnFormula", "totalsRowFormula"}, rel.target == table.part);
    }
    rewritePart(m_workbookPart, {"definedName"}, false);
    return newName;
}

} // namespace wb::ooxml
