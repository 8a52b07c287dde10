/*
 * Finds the uploaded file inside a multipart/form-data body without copying its content.
 * MultipartBoundary takes the boundary out of the Content-Type value, and FindFilePart then walks
 * the body from delimiter to delimiter with it, reading part headers through HeaderParameter. The
 * content it returns is a view, so the body must outlive the result. Both answer with an empty
 * optional on input they cannot use.
 */
#include "server/multipart.h"

#include "core/text.h"

namespace zqc::server {

namespace {

// The value of parameter name (compared without regard to ASCII case) in a
// header value such as `form-data; name="file"; filename="x"`.
std::optional<std::string> HeaderParameter(std::string_view header, std::string_view name) {
    // The text before the first semicolon is the value's type and is skipped; a header without a
    // semicolon has no parameters.
    std::size_t cursor = header.find(';');
    while (cursor != std::string_view::npos) {
        ++cursor;
        while (cursor < header.size() && (header[cursor] == ' ' || header[cursor] == '\t')) ++cursor;
        const std::size_t equals = header.find('=', cursor);
        if (equals == std::string_view::npos) return std::nullopt;
        const std::string_view key = TrimBlanksAndTabs(header.substr(cursor, equals - cursor));
        std::size_t valueStart = equals + 1;
        std::string value;
        std::size_t next;
        if (valueStart < header.size() && header[valueStart] == '"') {
            const std::size_t close = header.find('"', valueStart + 1);
            if (close == std::string_view::npos) return std::nullopt;
            value.assign(header.substr(valueStart + 1, close - valueStart - 1));
            // The search resumes at the closing quote, so a semicolon inside the quotes does not
            // split the value: name="a;b" yields a;b.
            next = header.find(';', close);
        } else {
            next = header.find(';', valueStart);
            value.assign(TrimBlanksAndTabs(header.substr(valueStart, next == std::string_view::npos
                                                                         ? std::string_view::npos
                                                                         : next - valueStart)));
        }
        if (EqualsIgnoreAsciiCase(key, name)) return value;
        cursor = next;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> MultipartBoundary(std::string_view contentType) {
    const std::string_view type = TrimBlanksAndTabs(contentType.substr(0, contentType.find(';')));
    if (!EqualsIgnoreAsciiCase(type, "multipart/form-data")) return std::nullopt;
    auto boundary = HeaderParameter(contentType, "boundary");
    if (!boundary || boundary->empty() || boundary->size() > 200) return std::nullopt;
    return boundary;
}

std::optional<UploadedFile> FindFilePart(std::string_view body, std::string_view boundary,
                                         std::string_view fieldName) {
    const std::string delimiter = "--" + std::string(boundary);
    // Later delimiters include the line break before them, which therefore is not part of the
    // content.
    const std::string innerDelimiter = "\r\n" + delimiter;
    // The first delimiter opens the body or follows a preamble's line break.
    std::size_t position;
    if (body.starts_with(delimiter)) {
        position = delimiter.size();
    } else {
        const std::size_t found = body.find(innerDelimiter);
        if (found == std::string_view::npos) return std::nullopt;
        position = found + innerDelimiter.size();
    }
    std::optional<UploadedFile> result;
    while (true) {
        const std::string_view rest = body.substr(position);
        // This is the sole exit that can carry a file: a body cut off before its closing delimiter
        // yields nothing, even when the wanted part was complete.
        if (rest.starts_with("--")) return result;  // the closing delimiter
        const std::size_t lineEnd = rest.find("\r\n");
        if (lineEnd == std::string_view::npos) return std::nullopt;
        // Only blanks may sit between a delimiter and its line break.
        if (!TrimBlanksAndTabs(rest.substr(0, lineEnd)).empty()) return std::nullopt;
        const std::size_t headerStart = position + lineEnd + 2;
        // Starting two bytes back lets the delimiter's own line break count as half of the blank
        // line, so a part without headers is found: in "--B\r\n\r\nx" position is 3, headerStart
        // 5, headerEnd 3 and contentStart 7, with headers empty.
        const std::size_t headerEnd = body.find("\r\n\r\n", headerStart - 2);
        if (headerEnd == std::string_view::npos) return std::nullopt;
        const std::string_view headers = body.substr(headerStart, headerEnd + 2 - headerStart);
        const std::size_t contentStart = headerEnd + 4;
        const std::size_t contentEnd = body.find(innerDelimiter, contentStart);
        if (contentEnd == std::string_view::npos) return std::nullopt;

        // Once a file is found, later parts are still walked to check the framing but their
        // headers are not read, so the first match wins over duplicates.
        if (!result) {
            std::optional<std::string> name;
            std::optional<std::string> filename;
            for (std::size_t line = 0; line < headers.size();) {
                std::size_t stop = headers.find("\r\n", line);
                if (stop == std::string_view::npos) stop = headers.size();
                const std::string_view text = headers.substr(line, stop - line);
                line = stop + 2;
                const std::size_t colon = text.find(':');
                if (colon == std::string_view::npos) continue;
                if (!EqualsIgnoreAsciiCase(TrimBlanksAndTabs(text.substr(0, colon)), "Content-Disposition")) {
                    continue;
                }
                name = HeaderParameter(text.substr(colon + 1), "name");
                filename = HeaderParameter(text.substr(colon + 1), "filename");
            }
            // An empty filename still counts as present; a plain form field, which has none, is
            // passed over.
            if (name && *name == fieldName && filename) {
                result = UploadedFile{std::move(*filename), body.substr(contentStart, contentEnd - contentStart)};
            }
        }
        position = contentEnd + innerDelimiter.size();
    }
}

}  // namespace zqc::server
