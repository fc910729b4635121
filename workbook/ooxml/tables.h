#pragma once

#include "cell_ref.h"

#include <QString>
#include <string>
#include <vector>

namespace wb::ooxml {

class Package;

// A table (list object) on a worksheet: its range, and the column names its header row must
// show.
struct Table
{
    std::string part;
    RefBox ref;
    int headerRows = 1;
    std::vector<QString> columns;

    bool isHeaderCell(int row, int column) const
    {
        return headerRows > 0 && row == ref.top && column >= ref.left && column <= ref.right;
    }
};

std::vector<Table> loadTables(const Package &package, const std::string &sheetPart);

// Renames the column under a header cell to text, made unique within the table
// (case-insensitively) by a number; an empty text becomes "ColumnN". Returns the name given,
// which the header cell must then show.
QString renameTableColumn(Package &package, Table &table, int column, const QString &text);

} // namespace wb::ooxml
