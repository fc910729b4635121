#pragma once

#include "../workbook.h"

#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace wb::biff {

// The merged ranges a worksheet substream lists in its MergeCells records (BIFF8).
std::vector<CellRange> readMergedCells(std::string_view stream, uint32_t bof, const QString &path);
// Replaces the MergeCells records of the substream at bof, the last thing in out, with ones
// listing ranges: where the old ones were, else after the sheet's window records.
void replaceMergedCells(std::string &out, std::size_t bof, const std::vector<CellRange> &ranges, const QString &path);
// Whether the substream holds a table (Feature11 records), whose range the engine does not read.
bool holdsTables(std::string_view stream, uint32_t bof, const QString &path);

} // namespace wb::biff
