#pragma once
// The copy of a listed record that outlives the next load: the working record
// of a selection or an edit, and the extension of its file.

#include <string>
#include <string_view>

#include "protocol/contribution.h"

namespace zqc {

/// The upper-cased extension of a file name (empty when it has none).
std::string SelectedExtension(std::string_view file);

/// Copies record into selected: date from characters 2 to 11 of xmlfile,
/// category from categorylabel; download and osx stay as they are.
void CopyToSelected(const Contribution& record, SelectedContribution& selected);

}  // namespace zqc
