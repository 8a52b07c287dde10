/*
 * Converts through UTF-8 both ways, passing lengths along so that neither direction depends on a
 * terminating zero.
 */
#include "ui/common/wx_text.h"

#include "core/text.h"

namespace zqc {

wxString ToWx(std::string_view cp1252) {
    const std::string utf8 = Cp1252ToUtf8(cp1252);
    return wxString::FromUTF8(utf8.data(), utf8.size());
}

std::string FromWx(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return Utf8ToCp1252(std::string_view(utf8.data(), utf8.length()));
}

}  // namespace zqc
