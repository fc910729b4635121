#pragma once

#include "../../cell_move.h"

#include <QString>
#include <string>
#include <vector>

namespace wb::biff {

// Where a formula sits, for moving its references with cells inserted on one sheet.
struct FormulaPlace
{
    bool onMovedSheet = false; // its references without a sheet point at the moved sheet
    // The cell its relative tokens (shared formulas, conditional formats, validations) count
    // from, 0-based, before and after the move.
    int row = 0, column = 0, newRow = 0, newColumn = 0;
    bool name = false; // a defined name: relative references count from where it is used
};

// Moves the references of BIFF8 formulas (parsed tokens) with cells inserted on one sheet,
// as spreadsheet applications do: a reference to a moved cell follows it, a range the
// insertion falls into grows, a reference pushed off the sheet becomes #REF!.
class FormulaMover
{
public:
    // xtiToMoved[i]: whether EXTERNSHEET entry i names the moved sheet alone (references
    // spanning several sheets stay as they are).
    FormulaMover(const CellMove &move, std::vector<bool> xtiToMoved) : m_move(move), m_xti(std::move(xtiToMoved)) {}

    struct Result
    {
        bool changed = false;
        bool lost = false; // a reference became #REF!
        QString blocker;   // non-empty: the formula holds what cannot be moved
    };
    // Moves the references of rgce (cce bytes) in place.
    Result move(char *rgce, std::size_t cce, const FormulaPlace &place) const;

    const CellMove &cellMove() const { return m_move; }

private:
    CellMove m_move;
    std::vector<bool> m_xti;
};

// A shared formula's tokens, stored relative to each cell, as the plain formula of the cell
// at row, column (0-based). Empty, with blocker set, when a token is not understood.
std::string plainTokens(const char *rgce, std::size_t cce, int row, int column, QString &blocker);

} // namespace wb::biff
