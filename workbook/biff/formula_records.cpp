#include "formula_records.h"

namespace wb::biff {

std::optional<uint32_t> formulaAnchor(const char *data, std::size_t size)
{
    // cce (2 bytes) == 5 and a PtgExp (0x01) with the anchor's row and column.
    if (size < kFormulaTokensAt + 7 || le16(data + kFormulaTokensAt) != 5 || data[kFormulaTokensAt + 2] != 0x01)
        return std::nullopt;
    const uint16_t row = le16(data + kFormulaTokensAt + 3), col = le16(data + kFormulaTokensAt + 5);
    if (col > 255)
        return std::nullopt;
    return uint32_t(row) << 8 | col;
}

} // namespace wb::biff
