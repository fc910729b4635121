#pragma once

#include "records.h"

#include <optional>

namespace wb::biff {

// The cell a formula's tokens point to when they are only a PtgExp: the anchor of the shared
// formula or array the formula belongs to, as row << 8 | column. nullopt for other formulas.
// data/size are a Formula record's body.
std::optional<uint32_t> formulaAnchor(const char *data, std::size_t size);

inline constexpr std::size_t kFormulaTokensAt = 20; // cce, then rgce

} // namespace wb::biff
