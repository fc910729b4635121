// Formulas of an .xlsx workbook: reading them (shared-formula dependents translated from
// their master), the array ranges that refuse writes, and what overwriting a formula cell must
// repair (calc chain, shared-formula master).
#include "ooxml_workbook.h"

#include "formula_shift.h"
#include "xml_scan.h"
#include "../text/xml_text.h"

namespace wb::ooxml {

namespace {

QString utf8(const std::string &s) { return QString::fromUtf8(s.data(), int(s.size())); }

// Both tests are needed: dependents are also t="shared" but have no ref, as with <f t="shared"
// si="0"/>, while the master has one, as with <f t="shared" ref="B2:B6" si="0">.
bool isSharedMaster(const CellXml &c)
{
    return c.hasFormula && attributeValueOf(c.formulaTag, "t") == "shared" && !attributeValueOf(c.formulaTag, "ref").empty();
}

} // namespace

QString OoxmlWorkbook::formulaOf(int sheet, int row, int column, const CellXml &c)
{
    // A shared cell with no text of its own is a dependent, so its formula is the master's moved
    // by the distance between them. With A2*2 in master B2, the dependent in B5 is shifted by 3
    // rows and 0 columns and reads A5*2. When no master has this si, the cell's own empty text is
    // returned.
    if (attributeValueOf(c.formulaTag, "t") == "shared" && c.formulaText.empty()) {
        if (const auto master = sharedMaster(sheet, attributeValueOf(c.formulaTag, "si")))
            return utf8(shiftFormula(master->formula, row - master->row, column - master->column));
    }
    return utf8(text::decodeXml(c.formulaText));
}

QString OoxmlWorkbook::cellFormula(int sheet, int row, int column)
{
    ensureOpen();
    const Worksheet *ws = worksheet(sheet);
    CellXml c;
    if (!ws || !parseCellXml(ws->cellXml(row, column), c))
        return QString();
    if (c.hasFormula)
        return QLatin1Char('=') + formulaOf(sheet, row, column, c);
    return textOf(c);
}

bool OoxmlWorkbook::hasFormula(int sheet, int row, int column)
{
    ensureOpen();
    const Worksheet *ws = worksheet(sheet);
    CellXml c;
    return ws && parseCellXml(ws->cellXml(row, column), c) && c.hasFormula;
}

// Builds the sheet's si-to-master map on first use and answers from it until s.shared is reset.
// The worksheet must already be loaded, as s.worksheet is used without a check.
std::optional<OoxmlWorkbook::SharedFormula> OoxmlWorkbook::sharedMaster(int sheet, std::string_view si)
{
    SheetInfo &s = m_sheets[std::size_t(sheet)];
    if (!s.shared) {
        s.shared.emplace();
        const Worksheet &ws = *s.worksheet;
        CellXml c;
        ws.index().forEachEntry([&](int row, const CellEntry &e) {
            if (!(e.flags & HasFormula) || !parseCellXml(ws.cellXml(row, e.column), c) || !isSharedMaster(c))
                return;
            (*s.shared)[std::string(attributeValueOf(c.formulaTag, "si"))] =
                SharedFormula{row, e.column, text::decodeXml(c.formulaText)};
        });
    }
    const auto it = s.shared->find(std::string(si));
    if (it == s.shared->end())
        return std::nullopt;
    return it->second;
}

// Collected once per sheet and kept until s.arrays is reset; like sharedMaster, it needs the
// worksheet loaded beforehand.
const std::vector<RefBox> &OoxmlWorkbook::arrayRanges(int sheet)
{
    SheetInfo &s = m_sheets[std::size_t(sheet)];
    if (!s.arrays) {
        s.arrays.emplace();
        const Worksheet &ws = *s.worksheet;
        CellXml c;
        ws.index().forEachEntry([&](int row, const CellEntry &e) {
            if (!(e.flags & HasFormula) || !parseCellXml(ws.cellXml(row, e.column), c))
                return;
            RefBox box;
            // Only arrays of several cells can be split by a write: C3:C7 is kept, a one-cell
            // array in C3 is not.
            if (attributeValueOf(c.formulaTag, "t") == "array" && parseRangeRef(attributeValueOf(c.formulaTag, "ref"), box)
                && (box.top != box.bottom || box.left != box.right))
                s.arrays->push_back(box);
        });
    }
    return *s.arrays;
}

void OoxmlWorkbook::forgetFormula(int sheet, int row, int column, const CellXml &current)
{
    if (!current.hasFormula)
        return;
    // The calc chain lists formula cells, so it no longer matches once this one goes.
    m_dropCalcChain = true;
    if (isSharedMaster(current))
        moveSharedMaster(sheet, row, column, current);
}

// Hands the group to its first remaining member, so that the dependents do not lose the text they
// are translated from. If B2 leads B2:B6, then B3 becomes master with ref B3:B6 and the formula
// shifted down one row.
void OoxmlWorkbook::moveSharedMaster(int sheet, int row, int column, const CellXml &master)
{
    Worksheet &ws = *m_sheets[std::size_t(sheet)].worksheet;
    const std::string si(attributeValueOf(master.formulaTag, "si"));
    RefBox ref;
    if (!parseRangeRef(attributeValueOf(master.formulaTag, "ref"), ref))
        return;
    std::vector<std::pair<int, int>> members;
    CellXml c;
    ws.forEachStored(ref, [&](int r, int col, std::string_view xml) {
        if ((r != row || col != column) && parseCellXml(xml, c) && c.hasFormula
            && attributeValueOf(c.formulaTag, "t") == "shared" && attributeValueOf(c.formulaTag, "si") == si)
            members.emplace_back(r, col);
    });
    if (members.empty())
        return;
    RefBox box;
    for (const auto &[r, col] : members)
        box.add(r, col);
    const auto [nr, nc] = members.front();
    // The walk left c on whichever cell it parsed last, so the heir is parsed again; the offsets
    // used below belong to this copy.
    std::string xml(ws.cellXml(nr, nc));
    parseCellXml(xml, c);
    const std::string formula = shiftFormula(text::decodeXml(master.formulaText), nr - row, nc - column);
    std::string fTag = rewriteStartTag(c.formulaTag, {{"ref", box.toRef()}});
    // A dependent's tag is usually self-closing; its "/>" becomes ">" so that the formula text and
    // a closing tag can follow.
    if (fTag.size() >= 2 && fTag[fTag.size() - 2] == '/')
        fTag.replace(fTag.size() - 2, 2, ">");
    const std::string_view fName = tagName(c.formulaTag);
    xml.replace(c.formulaBegin, c.formulaEnd - c.formulaBegin,
                fTag + text::escapeXml(formula) + "</" + std::string(fName) + ">");
    ws.setCellXml(nr, nc, std::move(xml));
    // A map already built would go on naming the old master; one not yet built will be read from
    // the cells later.
    auto &shared = m_sheets[std::size_t(sheet)].shared;
    if (shared)
        (*shared)[si] = SharedFormula{nr, nc, formula};
}

} // namespace wb::ooxml
