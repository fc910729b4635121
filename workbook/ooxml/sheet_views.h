#pragma once

#include <string>

namespace wb::ooxml {

// Marks a worksheet or chartsheet part's tab as selected or not (tabSelected on its first
// sheetView), editing only that start tag; a sheet without views gets one when selected.
// Returns false when the part already says so (nothing changed).
bool setTabSelected(std::string &xml, bool selected);

} // namespace wb::ooxml
