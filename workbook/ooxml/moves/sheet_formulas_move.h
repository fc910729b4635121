#pragma once

#include "../../cell_move.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace wb::ooxml {

// The formulas of one worksheet's cells once cells were inserted on sheet `target` (this sheet
// or another). A shared formula group whose members' references or places change is
// dissolved: every member gets its own formula, as the group can no longer hold them all.
class SheetFormulasMove
{
public:
    using CellVisitor = std::function<void(int row, int column, std::string_view xml)>;
    // forEachFormulaCell calls its visitor for every cell of the sheet that may hold a formula.
    SheetFormulasMove(const std::function<void(const CellVisitor &)> &forEachFormulaCell, const CellMove &move,
                      std::string target, std::string home);

    // The cell's element with its formula moved, nullopt when it stays as it is.
    std::optional<std::string> movedCell(int row, int column, std::string_view xml) const;
    // Whether anything on the sheet changes.
    bool changes() const { return m_changes; }

private:
    struct Group
    {
        int row = 0, column = 0;
        std::string formula; // the master's, decoded
        bool dissolved = false;
    };
    std::string memberFormula(const Group &group, int row, int column) const;

    CellMove m_move;
    std::string m_target, m_home;
    bool m_cellsMove; // the cells of this sheet are the ones that move
    std::unordered_map<std::string, Group> m_groups; // by si
    bool m_changes = false;
};

} // namespace wb::ooxml
