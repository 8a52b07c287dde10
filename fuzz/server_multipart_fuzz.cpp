// Any bytes as an upload: the first line is the Content-Type (or, when it names
// no multipart boundary, the boundary itself), the rest the body. The file
// part found must lie inside the body between its header and a delimiter, must
// not move with a preamble or an epilogue, and its name part must be judged
// safe exactly as the rules for names say. The client's own framing around
// the input's bytes must give them back unchanged.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "server/multipart.h"
#include "server/names.h"

namespace {

using zqc::server::UploadedFile;

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// The rule for names, written out here: 1 to 64 letters, digits, ".", "-" or
// "_", the first not ".".
bool ReferenceSafeName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name[0] == '.') return false;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) return false;
        if (!(std::isalnum(byte) || c == '.' || c == '-' || c == '_')) return false;
    }
    return true;
}

// The text after the last "\" or "/", by a backward scan.
std::string_view ReferenceNamePart(std::string_view filename) {
    std::size_t start = filename.size();
    while (start > 0 && filename[start - 1] != '\\' && filename[start - 1] != '/') --start;
    return filename.substr(start);
}

bool Inside(std::string_view part, std::string_view whole) {
    const auto begin = reinterpret_cast<std::uintptr_t>(whole.data());
    const auto at = reinterpret_cast<std::uintptr_t>(part.data());
    return at >= begin && at + part.size() <= begin + whole.size();
}

std::size_t Offset(std::string_view part, std::string_view whole) {
    return static_cast<std::size_t>(part.data() - whole.data());
}

void CheckPart(const UploadedFile& part, std::string_view body, std::string_view boundary) {
    Require(Inside(part.content, body), "the file's bytes lie inside the body");
    const std::size_t start = Offset(part.content, body);
    const std::size_t end = start + part.content.size();
    Require(start >= 4 && body.substr(start - 4, 4) == "\r\n\r\n", "the file follows its part header");
    const std::string inner = "\r\n--" + std::string(boundary);
    Require(body.substr(end, inner.size()) == inner, "the file ends at a delimiter");
    Require(part.content.find(inner) == std::string_view::npos, "the file ends at the first delimiter after it");
    // The filename is copied unescaped from a header line before the file.
    Require(part.filename.find("\r\n") == std::string::npos, "the filename stays on its header line");
    Require(body.substr(0, start).find(part.filename) != std::string_view::npos,
            "the filename comes from the part header");

    const std::string_view name = zqc::server::NamePart(part.filename);
    Require(name == ReferenceNamePart(part.filename), "name part after the last separator");
    Require(name.find_first_of("\\/") == std::string_view::npos, "no separator in the name part");
    Require(part.filename.ends_with(name), "the name part ends the filename");
    const bool safe = zqc::server::IsSafeName(name);
    Require(safe == ReferenceSafeName(name), "safe-name check agrees with the rule");
    if (safe) Require(name != "." && name != ".." && name.find('\0') == std::string_view::npos, "safe is plain");
}

// The boundary the client sends.
constexpr std::string_view ClientBoundary = "-----------------------------306262331012750";

bool SameResult(const std::optional<UploadedFile>& a, const std::optional<UploadedFile>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->filename == b->filename && a->content == b->content);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = input.find('\n');
    if (lineEnd == std::string_view::npos) return 0;
    const std::string_view contentType = input.substr(0, lineEnd);
    const std::string_view body = input.substr(lineEnd + 1);

    const auto named = zqc::server::MultipartBoundary(contentType);
    if (named) {
        Require(!named->empty() && named->size() <= 200, "a boundary is 1 to 200 bytes");
        Require(contentType.find(*named) != std::string_view::npos, "the boundary comes from the Content-Type");
    }
    const std::string boundary = named ? *named : std::string(contentType);

    const auto part = zqc::server::FindFilePart(body, boundary, "file");
    Require(SameResult(part, zqc::server::FindFilePart(body, boundary, "file")), "the parse repeats");
    if (part) CheckPart(*part, body, boundary);

    // A preamble of plain text before the first delimiter changes nothing but
    // where the bytes sit.
    const std::string withPreamble = "preamble\r\n" + std::string(body);
    const auto shifted = zqc::server::FindFilePart(withPreamble, boundary, "file");
    Require(SameResult(part, shifted), "a preamble changes nothing");
    if (part && shifted) {
        Require(Offset(shifted->content, withPreamble) == Offset(part->content, body) + 10,
                "a preamble only moves the file");
    }

    // Once the closing delimiter is found, what follows it is never read.
    if (part) {
        const std::string withEpilogue = std::string(body) + "\r\n--" + boundary + "\r\n\r\n\r\nepilogue";
        Require(SameResult(part, zqc::server::FindFilePart(withEpilogue, boundary, "file")),
                "an epilogue changes nothing");
    }

    // The client's own body around bytes of the input: the parse gives back
    // exactly its filename and its file, whenever the file does not itself
    // hold the delimiter that ends it.
    std::string filename;
    for (const char c : contentType) {
        if (c != '"' && c != '\r' && c != '\n') filename += c;
    }
    const std::string clientBoundary = named ? *named : std::string(ClientBoundary);
    const std::string inner = "\r\n--" + clientBoundary;
    const std::string built = "--" + clientBoundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
                              filename + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + std::string(body) +
                              inner + "--";
    if (built.find(inner, built.size() - inner.size() - 2 - body.size()) == built.size() - inner.size() - 2) {
        const auto own = zqc::server::FindFilePart(built, clientBoundary, "file");
        Require(own.has_value(), "the client's body has its file part");
        Require(own->filename == filename, "the client's filename comes back unchanged");
        Require(own->content == body, "the client's file comes back unchanged");
        CheckPart(*own, built, clientBoundary);
    }
    return 0;
}
