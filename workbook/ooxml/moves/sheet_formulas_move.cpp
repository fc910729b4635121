/*
 * Decides which formulas on a sheet change and rewrites them one cell at a time. The constructor
 * reads the formula cells twice, first to record each shared group's master, then to mark the
 * groups that cannot stay shared. movedCell works from that record and changes nothing in it, so
 * cells can be asked about in any order. Both take places as they were before the move.
 */
#include "sheet_formulas_move.h"

#include "../cell_ref.h"
#include "../cell_xml.h"
#include "formula_move.h"
#include "../formula_shift.h"
#include "../xml_scan.h"
#include "../../text/xml_text.h"

namespace wb::ooxml {

namespace {

bool isShared(const CellXml &c) { return attributeValueOf(c.formulaTag, "t") == "shared"; }

bool moves(int row, int column, const CellMove &move)
{
    const auto to = wb::movedCell(row, column, move);
    return !to || to->first != row || to->second != column;
}

// The <f> element with new text; attributes of a dissolved share (t, si, ref) dropped.
std::string formulaElement(std::string_view tag, const std::string &text, bool dropShare, const std::string *ref)
{
    std::vector<std::pair<std::string, std::string>> set;
    if (ref)
        set.emplace_back("ref", *ref);
    std::string start = dropShare || ref ? rewriteStartTag(tag, set, dropShare ? std::vector<std::string_view>{"t", "si", "ref"}
                                                                              : std::vector<std::string_view>{})
                                         : std::string(tag);
    // Members of a shared group often have a self-closing element without text; the slash goes so
    // that the text and an end tag can follow.
    if (start.size() >= 2 && start[start.size() - 2] == '/')
        start.erase(start.size() - 2, 1);
    const std::string_view name = tagName(tag);
    std::string out = start + text::escapeXml(text) + "</";
    out.append(name);
    return out + ">";
}

} // namespace

SheetFormulasMove::SheetFormulasMove(const std::function<void(const CellVisitor &)> &forEachFormulaCell, const CellMove &move,
                                     std::string target, std::string home)
    : m_move(move), m_target(std::move(target)), m_home(std::move(home))
{
    // When the cells are inserted on another sheet, only references can change here, not places.
    m_cellsMove = sameSheetName(m_target, m_home);
    // The masters first: members may come before their master in a damaged file.
    CellXml c;
    forEachFormulaCell([&](int row, int column, std::string_view xml) {
        if (parseCellXml(xml, c) && c.hasFormula && isShared(c) && !attributeValueOf(c.formulaTag, "ref").empty())
            m_groups[std::string(attributeValueOf(c.formulaTag, "si"))] = Group{row, column, text::decodeXml(c.formulaText), false};
    });
    forEachFormulaCell([&](int row, int column, std::string_view xml) {
        if (!parseCellXml(xml, c) || !c.hasFormula)
            return;
        if (!isShared(c)) {
            const std::string text = text::decodeXml(c.formulaText);
            m_changes = m_changes || moveReferences(text, m_move, m_target, m_home) != text;
            return;
        }
        const auto it = m_groups.find(std::string(attributeValueOf(c.formulaTag, "si")));
        // A member whose master was not found is left alone, and a group already dissolved needs
        // no further test.
        if (it == m_groups.end() || it->second.dissolved)
            return;
        const std::string text = memberFormula(it->second, row, column);
        // One changed member is enough. With a master in C2 holding A2*2 and a member in C5, whose
        // formula is A5*2, a row inserted at 5 on this sheet moves the member to C6 and dissolves
        // the group.
        if ((m_cellsMove && moves(row, column, m_move)) || moveReferences(text, m_move, m_target, m_home) != text)
            it->second.dissolved = true;
    });
    for (const auto &[si, group] : m_groups)
        m_changes = m_changes || group.dissolved;
    m_changes = m_changes || m_cellsMove;
}

std::string SheetFormulasMove::memberFormula(const Group &group, int row, int column) const
{
    if (row == group.row && column == group.column)
        return group.formula;
    // A member three rows below its master in the same column is shifted by 3 and 0, so A2*2
    // becomes A5*2.
    return shiftFormula(group.formula, row - group.row, column - group.column);
}

std::optional<std::string> SheetFormulasMove::movedCell(int row, int column, std::string_view xml) const
{
    CellXml c;
    if (!parseCellXml(xml, c) || !c.hasFormula)
        return std::nullopt;
    std::string text;
    bool dropShare = false;
    const std::string *refPtr = nullptr;
    std::string ref;
    if (isShared(c)) {
        const auto it = m_groups.find(std::string(attributeValueOf(c.formulaTag, "si")));
        // Neither places nor references changed in a group that was kept, so its elements still
        // fit together.
        if (it == m_groups.end() || !it->second.dissolved)
            return std::nullopt;
        text = memberFormula(it->second, row, column);
        dropShare = true;
    } else {
        text = text::decodeXml(c.formulaText);
        RefBox box;
        // The box is looked at only when this sheet's own cells move, as an insertion elsewhere
        // leaves the array where it is.
        if (m_cellsMove && parseRangeRef(attributeValueOf(c.formulaTag, "ref"), box)) { // an array formula's cells
            const auto moved = movedRange(CellRange{box.top, box.left, box.bottom, box.right}, m_move);
            if (moved) {
                ref = RefBox{moved->top, moved->left, moved->bottom, moved->right}.toRef();
                if (ref != attributeValueOf(c.formulaTag, "ref"))
                    refPtr = &ref;
            }
        }
    }
    const std::string moved = moveReferences(text, m_move, m_target, m_home);
    // A former group member is written out even if its own formula did not move, because the
    // master it relied on is going.
    if (!dropShare && !refPtr && moved == text)
        return std::nullopt;
    // The rest of the element stays byte for byte, its r attribute included; movedSheetData puts
    // in the new place.
    std::string out(xml.substr(0, c.formulaBegin));
    out += formulaElement(c.formulaTag, moved, dropShare, refPtr);
    out.append(xml.substr(c.formulaEnd));
    return out;
}

} // namespace wb::ooxml
