#pragma once
// The HTML pages the server shows in the client's web view.

#include <string>
#include <string_view>

namespace zqc::server {

/// text with &, <, >, " and ' written as HTML character references.
std::string EscapeHtml(std::string_view text);

/// A Windows-1252 page that shows content (a stored file's text) escaped, in a
/// monospaced block with a number before each line; title names the file.
std::string BuildViewPage(std::string_view title, std::string_view content);

/// A short Windows-1252 page that says message.
std::string BuildMessagePage(std::string_view message);

}  // namespace zqc::server
