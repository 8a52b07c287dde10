#pragma once
// The title of the desktop's open-file requester.

#include <string>

namespace zqc {

/// The title the open-file requester shows for the one it is asked for. An
/// empty one asks for the system's own: Windows has one ("Ouvrir", "Open"),
/// GTK shows none, so the same text in the language in force stands in.
std::string OpenRequesterTitle(const std::string& asked);

}  // namespace zqc
