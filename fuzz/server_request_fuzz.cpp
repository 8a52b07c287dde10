// Any bytes as a series of requests to the endpoints, against an in-memory
// store holding two contributions. Requests are separated by the byte 0x1E;
// each is its method, target and Content-Type on one line each, then its body.
// After every request the answer's status must be one the endpoint can give,
// the list must still parse into exactly the stored records with safe names,
// a record may change only by a request carrying its owner's contributor and
// password, and the records, their files and the answers must agree with a
// model of the library kept here.

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "protocol/contribution.h"
#include "protocol/list.h"
#include "server/contribution_store.h"
#include "server/form_query.h"
#include "server/multipart.h"
#include "server/names.h"
#include "server/request_handler.h"

namespace {

namespace fs = std::filesystem;
using namespace zqc;
using namespace zqc::server;

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// Small, so that inputs of a few kilobytes reach the refusal of a large file.
constexpr std::size_t MaxUpload = 256;
constexpr std::size_t MaxRequests = 16;
constexpr char RequestSeparator = '\x1E';

// Passwords no mutation stumbles on by chance; the ownership check below does
// not depend on that, it compares with what each request carries.
const std::string SeedPassword = "\x01\xFE-seed-9f3c2a71e4b8d605";
const std::string AnnPassword = "ann\xA0-7d41e2c9b3f8";

// Uploaded files go to a directory of this process, on a memory file system
// when there is one so that the syncs of a write cost nothing. The name is
// never freed: the exit handler that removes the directory needs it.
const std::string& FileDirectory() {
    static const std::string* const directory = [] {
        std::error_code ignored;
        const fs::path base = fs::is_directory("/dev/shm", ignored) ? fs::path("/dev/shm") : fs::temp_directory_path();
        auto* pattern = new std::string((base / "zqc-server-fuzz-XXXXXX").string());
        Require(mkdtemp(pattern->data()) != nullptr, "temporary directory");
        std::atexit([] {
            std::error_code error;
            fs::remove_all(FileDirectory(), error);
        });
        return pattern;
    }();
    return *directory;
}

bool ReferenceSafeName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name[0] == '.') return false;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || !(std::isalnum(byte) || c == '.' || c == '-' || c == '_')) return false;
    }
    return true;
}

using Record = ContributionRecord;

// The list answer split by its separators; every record must have 18 fields.
std::vector<Record> SplitList(std::string_view body) {
    std::vector<Record> records;
    Require(body.empty() || body.back() == zqc::RecordSeparator, "the list ends with a record separator");
    std::size_t start = 0;
    while (start < body.size()) {
        const std::size_t end = body.find(zqc::RecordSeparator, start);
        const std::string_view piece = body.substr(start, end - start);
        start = end + 1;
        Record record;
        std::size_t field = 0;
        std::size_t fieldStart = 0;
        for (;;) {
            const std::size_t fieldEnd = piece.find(zqc::FieldSeparator, fieldStart);
            Require(field < RecordFieldCount, "at most 18 fields in a record");
            record[field++] = std::string(piece.substr(fieldStart, fieldEnd - fieldStart));
            if (fieldEnd == std::string_view::npos) break;
            fieldStart = fieldEnd + 1;
        }
        Require(field == RecordFieldCount, "18 fields in a record");
        records.push_back(record);
    }
    return records;
}

// What a file of the library should be: its record's key and its bytes.
struct Model {
    std::map<std::string, std::string> files;  // xmlfile -> stored bytes
};

const Record* FindBy(const std::vector<Record>& records, std::size_t field, std::string_view value) {
    for (const Record& record : records) {
        if (record[field] == value) return &record;
    }
    return nullptr;
}

std::vector<Record> CheckList(ContributionStore& store) {
    const auto body = store.ListBody();
    Require(body != nullptr, "a list body");
    const std::vector<Record> records = SplitList(*body);
    Require(static_cast<std::int64_t>(records.size()) == store.Count(), "one list record per stored record");

    zqc::ContributionLibrary library;
    zqc::CopyCategoryTable(library.categories);
    Require(zqc::ParseListAnswer(*body, library).size() == records.size(), "the client parses every record");

    std::set<std::string> xmlfiles;
    std::set<std::string> hostfiles;
    for (const Record& record : records) {
        Require(ReferenceSafeName(record[FieldXmlfile]) && ReferenceSafeName(record[FieldHostfile]),
                "stored names are safe");
        Require(!record[FieldContributor].empty() && !record[FieldPassword].empty(), "every record has an owner");
        Require(xmlfiles.insert(record[FieldXmlfile]).second, "xmlfile unique");
        Require(hostfiles.insert(record[FieldHostfile]).second, "hostfile unique");
    }
    return records;
}

std::vector<HttpRequest> SplitRequests(std::string_view input) {
    std::vector<HttpRequest> requests;
    std::size_t start = 0;
    while (start <= input.size() && requests.size() < MaxRequests) {
        std::size_t end = input.find(RequestSeparator, start);
        if (end == std::string_view::npos) end = input.size();
        std::string_view text = input.substr(start, end - start);
        start = end + 1;
        const auto line = [&text] {
            const std::size_t stop = text.find('\n');
            const std::string_view field = text.substr(0, stop);
            text = stop == std::string_view::npos ? std::string_view{} : text.substr(stop + 1);
            return std::string(field);
        };
        HttpRequest request;
        request.method = line();
        request.target = line();
        request.contentType = line();
        request.body = std::string(text);
        requests.push_back(std::move(request));
    }
    return requests;
}

bool OneOf(int status, std::initializer_list<int> allowed) {
    for (const int value : allowed) {
        if (status == value) return true;
    }
    return false;
}

// The statuses the endpoint of request may answer with; 405 for a method it
// does not take, and never 500: the in-memory store does not fail.
bool StatusAllowed(const HttpRequest& request, int status) {
    const std::string_view path = SplitRequestTarget(request.target).path;
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";
    if (path == ListPath) return status == ((get || post) ? 200 : 405);
    if (path == CreatePath) return post ? OneOf(status, {200, 201, 400, 403, 409, 413}) : status == 405;
    if (path == UploadPath) return post ? OneOf(status, {201, 400, 403, 413}) : status == 405;
    if (path == RemovePath) return post ? OneOf(status, {200, 400, 403, 404}) : status == 405;
    if (path == ViewPath) return (get || post) ? OneOf(status, {200, 400, 404}) : status == 405;
    if (path.starts_with(FilesPath)) return get ? OneOf(status, {200, 404}) : status == 405;
    return status == 404;
}

HttpResponse Serve(RequestHandler& handler, const HttpRequest& request) {
    try {
        HttpResponse response = handler.Handle(request);
        Require(response.body != nullptr, "every answer has a body");
        return response;
    } catch (...) {
        Require(false, "the handler throws");
    }
    return {};
}

// The record a create would store: the first value of each key, "" when absent.
Record RecordOf(const std::vector<FormPair>& pairs) {
    Record record;
    for (std::size_t field = 0; field < RecordFieldCount; ++field) {
        if (const std::string* value = FindValue(pairs, RecordKeys[field])) record[field] = *value;
    }
    return record;
}

void CheckRequest(ContributionStore& store, RequestHandler& handler, Model& model, const HttpRequest& request) {
    const std::vector<Record> before = CheckList(store);
    const HttpResponse response = Serve(handler, request);
    Require(StatusAllowed(request, response.status), "a status the endpoint can give");
    const std::vector<Record> after = CheckList(store);

    const auto [path, query] = SplitRequestTarget(request.target);
    const bool post = request.method == "POST";
    const auto pairs = DecodeQuery(query);
    const std::string* contributor = pairs ? FindValue(*pairs, "contributor") : nullptr;
    const std::string* password = pairs ? FindValue(*pairs, "password") : nullptr;
    const bool writes = post && (path == CreatePath || path == RemovePath) && pairs;

    // A record changes or goes only at its owner's request.
    for (const Record& old : before) {
        const bool owner = writes && contributor != nullptr && password != nullptr &&
                           *contributor == old[FieldContributor] && *password == old[FieldPassword];
        if (owner) continue;
        const Record* now = FindBy(after, FieldXmlfile, old[FieldXmlfile]);
        Require(now != nullptr, "a record goes only at its owner's request");
        Require(*now == old, "a record changes only at its owner's request");
    }

    const int status = response.status;
    if (path == CreatePath && status == 413) {
        // Refused for its size alone, and only when it passes the bound.
        Require(pairs && RecordListBytes(RecordOf(*pairs)) > HandlerLimits{}.maxRecordBytes, "413 for a large record only");
        Require(after == before, "a record too large changes nothing");
    }
    if (writes && path == CreatePath && (status == 200 || status == 201)) {
        const Record expected = RecordOf(*pairs);
        const Record* old = FindBy(before, FieldXmlfile, expected[FieldXmlfile]);
        Require((status == 201) == (old == nullptr), "created when new, updated when known");
        Require(after.size() == before.size() + (status == 201 ? 1 : 0), "a create adds one record");
        const Record* stored = FindBy(after, FieldXmlfile, expected[FieldXmlfile]);
        Require(stored != nullptr && *stored == expected, "the record holds the request's values");
        if (status == 201) {
            Require(after.back() == expected, "a new record comes last");
        } else if (old != nullptr && (*old)[FieldHostfile] != expected[FieldHostfile]) {
            Require(model.files.count(expected[FieldXmlfile]) == 0, "a hostfile with a stored file stays");
        }
        if (status == 200 && old != nullptr && (*old)[FieldHostfile] != expected[FieldHostfile]) {
            model.files.erase(expected[FieldXmlfile]);
        }
    } else if (writes && path == RemovePath && status == 200) {
        const std::string* xmlfile = FindValue(*pairs, "xmlfile");
        Require(xmlfile != nullptr, "a removal names its record");
        const Record* old = FindBy(before, FieldXmlfile, *xmlfile);
        Require(old != nullptr && FindBy(after, FieldXmlfile, *xmlfile) == nullptr, "the removal removed it");
        Require(after.size() + 1 == before.size(), "a removal removes one record");
        const std::string hostfile = (*old)[FieldHostfile];
        model.files.erase(*xmlfile);
        const HttpResponse gone = Serve(handler, {"GET", std::string(FilesPath) + hostfile, "", ""});
        Require(gone.status == 404, "a removed record's file goes with it");
    } else {
        Require(after == before, "a refused or reading request changes no record");
    }

    if (post && path == UploadPath) {
        const auto boundary = MultipartBoundary(request.contentType);
        const auto part = boundary ? FindFilePart(request.body, *boundary, "file") : std::nullopt;
        const std::string name = part ? std::string(NamePart(part->filename)) : std::string();
        const Record* owner = part ? FindBy(before, FieldHostfile, name) : nullptr;
        const bool waiting = owner != nullptr && model.files.count((*owner)[FieldXmlfile]) == 0;
        if (status == 201) {
            Require(waiting, "a file is stored only for a contribution waiting for it");
            Require(part->content.size() <= MaxUpload, "a stored file is within the limit");
            model.files[(*owner)[FieldXmlfile]] = std::string(part->content);
        } else if (status == 403) {
            Require(part && !waiting, "an upload is refused only when nothing waits for it");
        } else if (status == 413) {
            Require(part && part->content.size() > MaxUpload, "too large only above the limit");
        } else {
            Require(!part || !ReferenceSafeName(name), "a bad upload is one without a safe file part");
        }
    }

    // Every hostfile serves exactly its stored file, through both paths.
    if (path.starts_with(FilesPath) && request.method == "GET") {
        const Record* owner = FindBy(after, FieldHostfile, path.substr(FilesPath.size()));
        const auto file = owner ? model.files.find((*owner)[FieldXmlfile]) : model.files.end();
        if (file == model.files.end()) {
            Require(status == 404, "no file where none is stored");
        } else {
            Require(status == 200 && *response.body == file->second, "the stored file's bytes");
        }
    }
    if (path == ViewPath && (post || request.method == "GET")) {
        const std::string* name = pairs ? FindValue(*pairs, "file") : nullptr;
        const Record* owner = name ? FindBy(after, FieldHostfile, *name) : nullptr;
        const bool stored = owner != nullptr && model.files.count((*owner)[FieldXmlfile]) != 0;
        Require((status == 200) == stored, "a page exactly for a stored file");
        if (status == 400) Require(name == nullptr || !ReferenceSafeName(*name), "400 only for a bad name");
    }
}

// One store for the process: opening a database for each input would cost
// more than its requests. Never freed, as the directory it writes to.
ContributionStore& SharedStore() {
    static ContributionStore* const store = [] {
        std::string error;
        auto opened = ContributionStore::Open(":memory:", FileDirectory(), error);
        Require(opened != nullptr, "the store opens");
        return opened.release();
    }();
    return *store;
}

// Brings the store back to empty between inputs, each record removed by its
// owner as the list shows it; every stored file must go with its record.
void ClearStore(ContributionStore& store) {
    for (const Record& record : SplitList(*store.ListBody())) {
        Require(store.Remove(record[FieldXmlfile], record[FieldContributor], record[FieldPassword]) ==
                    RemoveOutcome::Removed,
                "the owner removes a record");
    }
    Require(store.Count() == 0, "every record removed");
    std::error_code error;
    Require(fs::is_empty(FileDirectory(), error) && !error, "no stored file outlives its record");
}

Record SeedRecord(std::string_view stamp, std::string_view hostExtension, std::string contributor,
                  std::string password) {
    Record record;
    record[FieldXmlfile] = "C" + std::string(stamp) + ".000.xml";
    record[FieldXmlsubv] = "000";
    record[FieldHostfile] = "C" + std::string(stamp) + ".000." + std::string(hostExtension);
    record[FieldFile] = "horloge." + std::string(hostExtension);
    record[FieldDate] = std::string(stamp);
    record[FieldContributor] = std::move(contributor);
    record[FieldPassword] = std::move(password);
    record[FieldSdescription] = "Horloge \xE9t\xE9";
    record[FieldCategory] = "C101";
    return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ContributionStore& store = SharedStore();
    ClearStore(store);
    Model model;
    const Record withFile = SeedRecord("1300000000", "zq", "Seeder", SeedPassword);
    const Record waiting = SeedRecord("1300000001", "bin", "Ann", AnnPassword);
    Require(store.Save(withFile) == SaveOutcome::Created, "seed record");
    // Created "now" by the address the requests come from, so that its upload is taken.
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    Require(store.Save(waiting, {"", now}) == SaveOutcome::Created, "seed record");
    const std::string seededFile = "// Horloge\r\nfin\r\n";
    Require(store.Attach(withFile[FieldHostfile], seededFile) == AttachOutcome::Attached, "seed file");
    model.files[withFile[FieldXmlfile]] = seededFile;

    HandlerLimits limits;
    limits.creates = {};
    limits.edits = {};
    RequestHandler handler(store, MaxUpload, limits);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (const HttpRequest& request : SplitRequests(input)) CheckRequest(store, handler, model, request);
    CheckList(store);
    return 0;
}
