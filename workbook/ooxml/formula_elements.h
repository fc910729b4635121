#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace wb::ooxml {

// Rewrites the text of every element of an XML part whose local name is one of localNames
// (text-only elements holding a formula: <f>, <formula1>, <definedName>, …). rewrite gets the
// decoded text and gives it back changed or not; only the texts that change are re-encoded,
// every other byte of the part stays. nullopt when nothing changed.
std::optional<std::string> rewriteElementTexts(std::string_view xml, std::initializer_list<std::string_view> localNames,
                                               const std::function<std::string(const std::string &)> &rewrite);

} // namespace wb::ooxml
