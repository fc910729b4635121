#pragma once

#include <QString>
#include <optional>

// A1 notation: column letters (A..XFD) followed by the row number from 1, no leading zeros.
struct CellReference
{
    int row = 0;
    int column = 0;

    // "B3", "b3" and "$B$3" name the same cell; anything else (A0, XFE1, A01, "hello", "")
    // is no reference.
    static std::optional<CellReference> parse(const QString &text);
    // Letters of a column counted from 1: 1 -> A, 26 -> Z, 27 -> AA, 703 -> AAA.
    static QString columnName(int column);
    QString toString() const { return columnName(column) + QString::number(row); }
};

// A single cell or a rectangle "A1:C4" (corners in any order).
struct RangeReference
{
    CellReference first;
    CellReference last;

    static std::optional<RangeReference> parse(const QString &text);
    bool isSingleCell() const { return first.row == last.row && first.column == last.column; }
};
