/*
 * Answers requests without touching the network: Handle picks an endpoint by path and method, the
 * endpoint checks the values, calls the store and turns the store's outcome into a status, a
 * client text and a note for the log. Creates and edits draw on separate client budgets, and view
 * pages come through a cache tied to the store's file version. Order matters in two places: Create
 * charges a budget before it saves and refunds it if the save is refused, and View reads the
 * version before the file.
 */
#include "server/request_handler.h"

#include "server/form_query.h"
#include "server/multipart.h"
#include "server/names.h"
#include "server/view_page.h"
#include "protocol/wire_format.h"

namespace zqc::server {

namespace {

// Room for the multipart framing around the file of an upload.
constexpr std::size_t UploadFramingBytes = 64 * 1024;
// Other requests carry their values in the query; a small body is tolerated.
constexpr std::size_t OtherBodyLimit = 64 * 1024;

constexpr std::string_view HtmlType = "text/html; charset=windows-1252";

// Built view pages kept for the views that follow: enough for the pages of a
// few dozen files of the largest size.
constexpr std::size_t ViewPageCacheBytes = 48 * 1024 * 1024;

// The text is moved into shared, read-only storage, so a response can hold a page that pages_
// handed out without copying its bytes.
std::shared_ptr<const std::string> Body(std::string text) {
    return std::make_shared<const std::string>(std::move(text));
}

// HtmlType names the encoding but nothing here converts, so page must already be in windows-1252.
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
    // The explicit size makes the search cover all three characters. A view built from the pointer
    // alone would end before the zero byte and let it through.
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

// retryAfter is the only difference from a plain refusal. Callers that leave out seconds get 60,
// the same minute over which the budgets count.
HttpResponse RetryLater(int status, std::string_view text, std::string note, int seconds) {
    HttpResponse response = TextResponse(status, text, std::move(note));
    response.retryAfter = seconds;
    return response;
}

// Calling an empty Clock would throw, so a missing one is replaced here and the endpoints can call
// clock_ without a test.
RequestHandler::RequestHandler(ContributionStore& store, std::size_t maxUpload, HandlerLimits limits, Clock clock)
    : store_(store),
      maxUpload_(maxUpload),
      limits_(limits),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })),
      creates_(limits.creates),
      edits_(limits.edits),
      pages_(ViewPageCacheBytes) {}

// The fraction is cut off, so 90.9 seconds after the epoch gives 90. Create and Upload both pass
// their times to the store through this method, which keeps them in one unit.
std::int64_t RequestHandler::Seconds(std::chrono::system_clock::time_point time) const {
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

// The target is split the same way as in Handle, so both agree on what an upload is. With a
// maxUpload_ of 1048576 an upload body may hold 1114112 bytes, while a request to another path may
// hold 65536.
std::size_t RequestHandler::BodyLimit(std::string_view target) const {
    return SplitRequestTarget(target).path == UploadPath ? maxUpload_ + UploadFramingBytes : OtherBodyLimit;
}

// Whole paths are compared first and the FilesPath prefix last. A known path with the wrong method
// gives 405, an unknown path 404.
HttpResponse RequestHandler::Handle(const HttpRequest& request) {
    const auto [path, query] = SplitRequestTarget(request.target);
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";
    const auto notAllowed = [] { return TextResponse(405, "Method not allowed", "method"); };
    // Listing and viewing accept POST as well as GET. The endpoints that change the store accept
    // POST only.
    if (path == ListPath) return get || post ? List() : notAllowed();
    if (path == CreatePath) return post ? Create(query, request.remoteAddress) : notAllowed();
    if (path == UploadPath) return post ? Upload(request) : notAllowed();
    if (path == RemovePath) return post ? Remove(query) : notAllowed();
    if (path == ViewPath) return get || post ? View(query, request.acceptLanguage) : notAllowed();
    if (path.starts_with(FilesPath)) return get ? File(path.substr(FilesPath.size())) : notAllowed();
    return TextResponse(404, "Not found", "unknown path");
}

HttpResponse RequestHandler::List() {
    HttpResponse response;
    response.body = store_.ListBody();
    // A null body is how a failed read shows here, so it must be caught before the response goes
    // out with its default status of 200.
    if (!response.body) return TextResponse(500, "The library could not be read", "store failed");
    return response;
}

// The checks that need no store come first, then the budget, then the save, so a malformed request
// costs neither budget nor store work.
HttpResponse RequestHandler::Create(std::string_view query, const std::string& address) {
    const auto pairs = DecodeQuery(query);
    if (!pairs) return TextResponse(400, "Bad escape in the query", "bad escape");
    ContributionRecord record;
    // Only keys listed in RecordKeys are looked up, so other query values are ignored. A field
    // whose key is absent is left unset, and the required ones are tested below.
    for (std::size_t field = 0; field < RecordFieldCount; ++field) {
        if (const std::string* value = FindValue(*pairs, RecordKeys[field])) {
            if (!FitsListAnswer(*value)) {
                return TextResponse(400, "A value holds a byte the list cannot carry", "separator byte");
            }
            record[field] = *value;
        }
    }
    // Both names are checked before the store sees them. An absent one fails as well, because a
    // safe name has at least one byte.
    if (!IsSafeName(record[FieldXmlfile]) || !IsSafeName(record[FieldHostfile])) {
        return TextResponse(400, "Unsafe or missing xmlfile or hostfile", "unsafe name");
    }
    if (record[FieldContributor].empty() || record[FieldPassword].empty()) {
        return TextResponse(400, "Contributor and password are required", "no contributor or password");
    }
    // The size is measured as the record will stand in the list answer. The same number is charged
    // to the budget and refunded, so it must not be computed anew in between.
    const std::uint64_t bytes = RecordListBytes(record);
    if (bytes > limits_.maxRecordBytes) {
        return TextResponse(413, "The contribution is larger than the server takes", "record too large");
    }
    // Creates and edits have budgets of their own, and only what the store
    // takes counts: a refused request gives its share back.
    const auto now = clock_();
    // Whether this is an edit must be known before the save, because it selects the budget to
    // charge, the wording of a refusal and the outcome that counts as accepted.
    const bool edit = store_.Contains(record[FieldXmlfile]);
    ClientBudgets& budgets = edit ? edits_ : creates_;
    if (const BudgetRefusal refusal = budgets.Take(address, bytes, now); refusal != BudgetRefusal::None) {
        const char* whose = refusal == BudgetRefusal::Address   ? "this address"
                            : refusal == BudgetRefusal::Prefix ? "this network"
                                                               : "all clients";
        return RetryLater(429, std::string(edit ? "Too many edits from " : "Too many creates from ") + whose,
                          std::string(edit ? "edit" : "create") + " budget: " + whose);
    }
    const SaveOutcome outcome =
        store_.Save(record, {address, Seconds(now), limits_.maxContributions, limits_.maxLibraryBytes});
    // An edit is accepted as Updated and a create as Created. After another outcome, such as
    // NotOwner, the same address, bytes and time that were charged are given back.
    if (outcome != (edit ? SaveOutcome::Updated : SaveOutcome::Created)) budgets.GiveBack(address, bytes, now);
    // Failed leaves the switch for the 500 below. Without a default label, compilers can warn when
    // a new outcome has no case.
    switch (outcome) {
    case SaveOutcome::Created: return TextResponse(201, "Created");
    case SaveOutcome::Updated: return TextResponse(200, "Updated");
    case SaveOutcome::NotOwner: return TextResponse(403, "Not the contributor's", "not owner");
    case SaveOutcome::HostfileTaken:
        return TextResponse(409, "Another contribution uses this hostfile", "hostfile taken");
    case SaveOutcome::HostfileLocked:
        return TextResponse(409, "The hostfile of a contribution with its file cannot change", "hostfile locked");
    case SaveOutcome::LibraryFull: return TextResponse(507, "The library is full", "library full");
    case SaveOutcome::Failed: break;
    }
    return TextResponse(500, "The contribution could not be stored", "store failed");
}

HttpResponse RequestHandler::Upload(const HttpRequest& request) {
    const auto boundary = MultipartBoundary(request.contentType);
    if (!boundary) return TextResponse(400, "Not a multipart upload", "not multipart");
    const auto part = FindFilePart(request.body, *boundary, UploadPartName);
    if (!part) return TextResponse(400, "No file part in the upload", "no file part");
    // Clients may send a whole path, so only its last part is checked and used: C:\\work\\demo.bin
    // becomes demo.bin.
    const std::string name(NamePart(part->filename));
    if (!IsSafeName(name)) return TextResponse(400, "Unsafe file name", "unsafe name");
    // BodyLimit leaves room for the framing, so a body within that limit can still hold a file
    // above maxUpload_. The file's own size has to be tested here.
    if (part->content.size() > maxUpload_) return TextResponse(413, "The file is too large", "too large");
    // The window is turned into seconds to match the time beside it: 10 minutes go in as 600. The
    // address is the same request value that Create hands to Save, which lets the store compare
    // uploader and creator.
    const Uploader uploader{request.remoteAddress, Seconds(clock_()),
                            std::chrono::duration_cast<std::chrono::seconds>(limits_.uploadWindow).count()};
    switch (store_.Attach(name, part->content, uploader)) {
    case AttachOutcome::Attached: return TextResponse(201, "Stored");
    case AttachOutcome::UnknownHostfile:
        return TextResponse(403, "No contribution waits for this file", "unknown hostfile");
    case AttachOutcome::AlreadyAttached:
        return TextResponse(403, "This contribution has its file already", "already uploaded");
    case AttachOutcome::NotCreator:
        return TextResponse(403, "Only the creator of this contribution may send its file", "not creator");
    case AttachOutcome::WindowClosed:
        return TextResponse(403, "The time to send this file has passed", "upload window closed");
    case AttachOutcome::Failed: break;
    }
    return TextResponse(500, "The file could not be stored", "store failed");
}

HttpResponse RequestHandler::Remove(std::string_view query) {
    const auto pairs = DecodeQuery(query);
    if (!pairs) return TextResponse(400, "Bad escape in the query", "bad escape");
    const std::string* xmlfile = FindValue(*pairs, RemoveXmlfileKey);
    const std::string* contributor = FindValue(*pairs, RemoveContributorKey);
    const std::string* password = FindValue(*pairs, RemovePasswordKey);
    if (xmlfile == nullptr || !IsSafeName(*xmlfile)) {
        return TextResponse(400, "Unsafe or missing xmlfile", "unsafe name");
    }
    // Missing credentials get the same status and text as wrong ones. Only the note in the log
    // tells them apart.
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

HttpResponse RequestHandler::View(std::string_view query, std::string_view acceptLanguage) {
    const auto pairs = DecodeQuery(query);
    // A query that can't be decoded is treated like one without a file name, so both end in the
    // same 400 page.
    const std::string* name = pairs ? FindValue(*pairs, ViewFileKey) : nullptr;
    if (name == nullptr || !IsSafeName(*name)) {
        return HtmlResponse(400, BuildMessagePage("No valid file name"), "unsafe name");
    }
    // The version is read before the file, so that a page is never kept as
    // newer than the file it shows.
    ReadOutcome outcome = ReadOutcome::Found;
    const std::uint64_t version = store_.FileVersion();
    // The page says its language and its contribution's name and description:
    // all of them are part of what names a kept page.
    const auto label = store_.DescribeFile(*name).value_or(ContributionStore::FileLabel{});
    // If the store has no description of the file, label holds empty texts and the page is still
    // built.
    ViewPageText text;
    text.language = PageLanguage(acceptLanguage);
    text.storedName = *name;
    text.file = label.file;
    text.description = label.sdescription;
    const std::string key =
        std::string(text.language) + '\n' + *name + '\n' + label.file + '\n' + label.sdescription;
    // The builder reads the file only if Get calls it. It reports through outcome, because the
    // null pointer it returns on failure can't say whether the file was missing or unreadable.
    auto page = pages_.Get(key, version, [&]() -> std::shared_ptr<const std::string> {
        std::string content;
        outcome = store_.ReadFile(*name, content);
        if (outcome != ReadOutcome::Found) return nullptr;
        return Body(BuildViewPage(text, content));
    });
    // With a kept page the builder doesn't run and outcome keeps its initial Found, so neither
    // error branch is taken.
    if (outcome == ReadOutcome::NotFound) {
        return HtmlResponse(404, BuildMessagePage("File not found: " + *name), "no file");
    }
    if (outcome == ReadOutcome::Failed || !page) {
        return HtmlResponse(500, BuildMessagePage("The file could not be read"), "store failed");
    }
    HttpResponse response;
    response.contentType = HtmlType;
    response.body = std::move(page);
    return response;
}

// An unsafe name gets the same 404 and text as a file that doesn't exist. A further slash in the
// name makes it unsafe, so only files directly under FilesPath can be asked for.
HttpResponse RequestHandler::File(std::string_view name) {
    if (!IsSafeName(name)) return TextResponse(404, "Not found", "unsafe name");
    std::string content;
    // Found is the one case that goes on to the response below; the others return at once.
    switch (store_.ReadFile(name, content)) {
    case ReadOutcome::Found: break;
    case ReadOutcome::NotFound: return TextResponse(404, "Not found", "no file");
    case ReadOutcome::Failed: return TextResponse(500, "The file could not be read", "store failed");
    }
    HttpResponse response;
    response.contentType = "application/octet-stream";
    response.body = Body(std::move(content));
    return response;
}

}  // namespace zqc::server
