#pragma once

#include <QString>

namespace bench {

// Writes a workbook shaped like Excel's own output: one sheet of rows x columns cells, half
// shared strings (from a pool of distinct texts), half numbers, a styles part and spans.
// Returns the uncompressed size of the sheet XML.
qint64 writeWorkload(const QString &path, int rows, int columns, int pool = 20000);

} // namespace bench
