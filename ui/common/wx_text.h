#pragma once
// The one place where the program's Windows-1252 text meets wxString.

#include <wx/string.h>

#include <string>
#include <string_view>

namespace zqc {

/// A Windows-1252 text as a wxString.
wxString ToWx(std::string_view cp1252);

/// A wxString as Windows-1252; characters outside it become '?'.
std::string FromWx(const wxString& text);

}  // namespace zqc
