#pragma once

#include "records.h"

#include <optional>

namespace wb::biff {

// The cell a formula's tokens point to when they are only a PtgExp: the anchor of the shared
// formula or array the formula belongs to, as row << 8 | column. nullopt for other formulas.
// data/size are a Formula record's body.
std::optional<uint32_t> formulaAnchor(const char *data, std::size_t size);

inline constexpr std::size_t kFormulaTokensAt = 20; // cce, then rgce

// A formula token without its class bits (reference, value, array).
inline uint8_t formulaTokenBase(uint8_t token) { return token >= 0x20 ? uint8_t((token & 0x1F) | 0x20) : token; }
// The bytes a BIFF8 formula token takes with its first byte (left: the bytes left of the
// formula); 0 for a token not understood.
std::size_t formulaTokenSize(const char *p, std::size_t left);

} // namespace wb::biff
