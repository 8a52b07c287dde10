#pragma once
// The file part of a multipart/form-data upload body.

#include <optional>
#include <string>
#include <string_view>

namespace zqc::server {

/// The boundary named by a Content-Type of multipart/form-data (quoted or
/// not); empty when the type is another or names no boundary.
std::optional<std::string> MultipartBoundary(std::string_view contentType);

/// One part of the body, as found.
struct UploadedFile {
    std::string filename;      ///< as the part's header gives it, unescaped
    std::string_view content;  ///< a view into the body
};

/// The first part named fieldName that carries a filename. Empty when the body
/// is not well formed (no opening or closing delimiter, a part header that
/// never ends) or holds no such part. The filename is taken up to the closing
/// quote with backslashes as plain bytes, since clients send Windows paths.
std::optional<UploadedFile> FindFilePart(std::string_view body, std::string_view boundary,
                                         std::string_view fieldName);

}  // namespace zqc::server
