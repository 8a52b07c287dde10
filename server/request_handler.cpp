#include "server/request_handler.h"

#include "server/form_query.h"
#include "server/multipart.h"
#include "server/names.h"
#include "server/view_page.h"
#include "protocol/list.h"

namespace zqc::server {

namespace {

// Room for the multipart framing around the file of an upload.
constexpr std::size_t UploadFramingBytes = 64 * 1024;
// Other requests carry their values in the query; a small body is tolerated.
constexpr std::size_t OtherBodyLimit = 64 * 1024;

constexpr std::string_view HtmlType = "text/html; charset=windows-1252";

std::shared_ptr<const std::string> Body(std::string text) {
    return std::make_shared<const std::string>(std::move(text));
}

HttpResponse HtmlResponse(int status, std::string page, std::string note = {}) {
    HttpResponse response;
    response.status = status;
    response.contentType = HtmlType;
    response.body = Body(std::move(page));
    response.note = std::move(note);
    return response;
}

// A value holding a separator byte of the list answer would split its record
// for every client, and a zero byte ends the client's reading of the answer.
bool FitsListAnswer(std::string_view value) {
    const char refused[] = {RecordSeparator, FieldSeparator, '\0'};
    return value.find_first_of(std::string_view(refused, sizeof refused)) == std::string_view::npos;
}

}  // namespace

HttpResponse TextResponse(int status, std::string_view text, std::string note) {
    HttpResponse response;
    response.status = status;
    response.body = Body(std::string(text) + "\n");
    response.note = std::move(note);
    return response;
}

RequestHandler::RequestHandler(ContributionStore& store, std::size_t maxUpload)
    : store_(store), maxUpload_(maxUpload) {}

std::size_t RequestHandler::BodyLimit(std::string_view target) const {
    return SplitRequestTarget(target).path == UploadPath ? maxUpload_ + UploadFramingBytes : OtherBodyLimit;
}

HttpResponse RequestHandler::Handle(const HttpRequest& request) {
    const auto [path, query] = SplitRequestTarget(request.target);
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";
    const auto notAllowed = [] { return TextResponse(405, "Method not allowed", "method"); };
    if (path == ListPath) return get || post ? List() : notAllowed();
    if (path == CreatePath) return post ? Create(query) : notAllowed();
    if (path == UploadPath) return post ? Upload(request) : notAllowed();
    if (path == RemovePath) return post ? Remove(query) : notAllowed();
    if (path == ViewPath) return get || post ? View(query) : notAllowed();
    if (path.starts_with(FilesPrefix)) return get ? File(path.substr(FilesPrefix.size())) : notAllowed();
    return TextResponse(404, "Not found", "unknown path");
}

HttpResponse RequestHandler::List() {
    HttpResponse response;
    response.body = store_.ListBody();
    return response;
}

HttpResponse RequestHandler::Create(std::string_view query) {
    const auto pairs = DecodeQuery(query);
    if (!pairs) return TextResponse(400, "Bad escape in the query", "bad escape");
    ContributionRecord record;
    for (std::size_t field = 0; field < RecordFieldCount; ++field) {
        if (const std::string* value = FindValue(*pairs, RecordKeys[field])) {
            if (!FitsListAnswer(*value)) {
                return TextResponse(400, "A value holds a byte the list cannot carry", "separator byte");
            }
            record[field] = *value;
        }
    }
    if (!IsSafeName(record[FieldXmlfile]) || !IsSafeName(record[FieldHostfile])) {
        return TextResponse(400, "Unsafe or missing xmlfile or hostfile", "unsafe name");
    }
    if (record[FieldContributor].empty() || record[FieldPassword].empty()) {
        return TextResponse(400, "Contributor and password are required", "no contributor or password");
    }
    switch (store_.Save(record)) {
    case SaveOutcome::Created: return TextResponse(201, "Created");
    case SaveOutcome::Updated: return TextResponse(200, "Updated");
    case SaveOutcome::NotOwner: return TextResponse(403, "Not the contributor's", "not owner");
    case SaveOutcome::HostfileTaken:
        return TextResponse(409, "Another contribution uses this hostfile", "hostfile taken");
    case SaveOutcome::HostfileLocked:
        return TextResponse(409, "The hostfile of a contribution with its file cannot change", "hostfile locked");
    case SaveOutcome::Failed: break;
    }
    return TextResponse(500, "The contribution could not be stored", "store failed");
}

HttpResponse RequestHandler::Upload(const HttpRequest& request) {
    const auto boundary = MultipartBoundary(request.contentType);
    if (!boundary) return TextResponse(400, "Not a multipart upload", "not multipart");
    const auto part = FindFilePart(request.body, *boundary, "file");
    if (!part) return TextResponse(400, "No file part in the upload", "no file part");
    const std::string name(NamePart(part->filename));
    if (!IsSafeName(name)) return TextResponse(400, "Unsafe file name", "unsafe name");
    if (part->content.size() > maxUpload_) return TextResponse(413, "The file is too large", "too large");
    switch (store_.Attach(name, part->content)) {
    case AttachOutcome::Attached: return TextResponse(201, "Stored");
    case AttachOutcome::UnknownHostfile:
        return TextResponse(403, "No contribution waits for this file", "unknown hostfile");
    case AttachOutcome::AlreadyAttached:
        return TextResponse(403, "This contribution has its file already", "already uploaded");
    case AttachOutcome::Failed: break;
    }
    return TextResponse(500, "The file could not be stored", "store failed");
}

HttpResponse RequestHandler::Remove(std::string_view query) {
    const auto pairs = DecodeQuery(query);
    if (!pairs) return TextResponse(400, "Bad escape in the query", "bad escape");
    const std::string* xmlfile = FindValue(*pairs, "xmlfile");
    const std::string* contributor = FindValue(*pairs, "contributor");
    const std::string* password = FindValue(*pairs, "password");
    if (xmlfile == nullptr || !IsSafeName(*xmlfile)) {
        return TextResponse(400, "Unsafe or missing xmlfile", "unsafe name");
    }
    if (contributor == nullptr || password == nullptr || contributor->empty() || password->empty()) {
        return TextResponse(403, "Not the contributor's", "no contributor or password");
    }
    // The file removed is the one stored with the record, whatever
    // "uploadfile" names: a request must not reach another contribution's file.
    switch (store_.Remove(*xmlfile, *contributor, *password)) {
    case RemoveOutcome::Removed: return TextResponse(200, "Removed");
    case RemoveOutcome::NotFound: return TextResponse(404, "No such contribution", "not found");
    case RemoveOutcome::NotOwner: return TextResponse(403, "Not the contributor's", "not owner");
    case RemoveOutcome::Failed: break;
    }
    return TextResponse(500, "The contribution could not be removed", "store failed");
}

HttpResponse RequestHandler::View(std::string_view query) {
    const auto pairs = DecodeQuery(query);
    const std::string* name = pairs ? FindValue(*pairs, "file") : nullptr;
    if (name == nullptr || !IsSafeName(*name)) {
        return HtmlResponse(400, BuildMessagePage("No valid file name"), "unsafe name");
    }
    const auto content = store_.ReadFile(*name);
    if (!content) return HtmlResponse(404, BuildMessagePage("File not found: " + *name), "no file");
    return HtmlResponse(200, BuildViewPage(*name, *content));
}

HttpResponse RequestHandler::File(std::string_view name) {
    if (!IsSafeName(name)) return TextResponse(404, "Not found", "unsafe name");
    auto content = store_.ReadFile(name);
    if (!content) return TextResponse(404, "Not found", "no file");
    HttpResponse response;
    response.contentType = "application/octet-stream";
    response.body = Body(std::move(*content));
    return response;
}

}  // namespace zqc::server
