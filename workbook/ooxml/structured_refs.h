#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace wb::ooxml {

// A table column that got a new name: what structured references to it must follow.
struct ColumnRename
{
    QString table;   // the table's name as formulas use it (its displayName)
    QString oldName; // matched case-insensitively, as Excel does
    QString newName;
};

// The formula (decoded text, no leading '=') with every structured reference to the column
// renamed: "Sales[Q1]", "Sales[[#This Row],[Q1]]", "Sales[[Q1]:[Q4]]", "Sales[@Q1]", and,
// when inTable (a formula of the table's own cells or columns), the references that name no
// table ("[Q1]", "[@Q1]"). String literals, quoted sheet names, other tables and references
// into other workbooks stay as they are. The new name is escaped, and put in brackets of its
// own where its characters need them, as Excel writes it.
std::string renameColumnReferences(std::string_view formula, const ColumnRename &rename, bool inTable);

// Column names inside brackets: a tick escapes ' [ ] and #.
QString escapeColumnName(const QString &name);
QString unescapeColumnName(const QString &escaped);

} // namespace wb::ooxml
