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

std::size_t formulaTokenSize(const char *p, std::size_t left)
{
    const uint8_t t = uint8_t(p[0]);
    if (t == 0x01 || t == 0x02)
        return 5; // PtgExp, PtgTbl
    if (t >= 0x03 && t <= 0x16)
        return 1; // operators, parentheses, a missing argument
    switch (t) {
    case 0x17: // a string
        return left >= 3 ? 3 + std::size_t(uint8_t(p[1])) * (p[2] & 1 ? 2 : 1) : 0;
    case 0x19: // PtgAttr
        if (left < 4)
            return 0;
        return (p[1] & 0x04) ? 4 + 2 * (std::size_t(le16(p + 2)) + 1) : 4; // tAttrChoose: its jump table
    case 0x1C: case 0x1D: return 2; // error, boolean
    case 0x1E: return 3;            // integer
    case 0x1F: return 9;            // number
    default: break;
    }
    if (t < 0x20)
        return 0;
    switch (formulaTokenBase(t)) {
    case 0x20: return 8; // an array (its values follow the formula)
    case 0x21: return 3; // function
    case 0x22: return 4; // function with a variable argument count
    case 0x23: return 5; // name
    case 0x24: case 0x2A: case 0x2C: return 5; // Ref, RefErr, RefN
    case 0x25: case 0x2B: case 0x2D: return 9; // Area, AreaErr, AreaN
    case 0x26: case 0x27: case 0x28: return 7; // areas kept with the formula, errors, none
    case 0x29: return 3; // MemFunc
    case 0x39: return 7; // name in another workbook
    case 0x3A: case 0x3C: return 7;  // Ref3d, RefErr3d
    case 0x3B: case 0x3D: return 11; // Area3d, AreaErr3d
    default: return 0;
    }
}

} // namespace wb::biff
