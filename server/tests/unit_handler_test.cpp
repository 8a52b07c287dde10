/*
 * Tests the request handler inside the test process: a request is a plain value and the answer
 * comes back as one, without a socket. The fixtures put a handler on a contribution store in
 * memory, with a temporary directory for uploaded files, and the tests compare statuses with what
 * the store then holds. HandlerTest checks input, methods and the way of the fields through create
 * and list; LimitedHandler adds client addresses, small budgets and a clock moved by hand. Uploads
 * and removals follow a create, because they refer to its record.
 */
#include "server/request_handler.h"

#include <gtest/gtest.h>

#include "platform/tests/file_temp_dir.h"
#include "protocol/list.h"
#include "protocol/save.h"
#include "protocol/transport.h"
#include "server/view_page.h"

namespace zqc::server {
namespace {

// Each pair starts with &, the first one too, so a target looks like "?&version=125&xmlfile=...";
// only values are encoded, so keys must need no encoding.
std::string Query(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string query;
    for (const auto& [key, value] : pairs) query += "&" + key + "=" + EncodeQueryValue(value);
    return query;
}

// A create that the handler accepts, with the other record fields left out; version is part of the
// request, not of the record.
std::vector<std::pair<std::string, std::string>> Fields(std::string_view stamp) {
    const std::string s(stamp);
    return {{"version", "125"}, {"xmlfile", "C" + s + ".000.xml"}, {"hostfile", "C" + s + ".000.bin"},
            {"date", s},        {"contributor", "Ann"},             {"password", "pw"}};
}

// Must be the boundary that UploadType names, or the body no longer falls into parts.
constexpr std::string_view UploadBoundary = "XyZ";
constexpr std::string_view UploadType = "multipart/form-data; boundary=XyZ";

// The multipart body of the client's upload of content under the hostfile name.
std::string UploadBody(std::string_view name, std::string_view content) {
    // The name comes with a Windows path in front, yet the tests find the file in the store under
    // the bare name.
    return "--" + std::string(UploadBoundary) + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"C:\\t\\" +
           std::string(name) + "\"\r\n\r\n" + std::string(content) + "\r\n--" + std::string(UploadBoundary) + "--";
}

class HandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        store = ContributionStore::Open(":memory:", files.Path(), error);
        ASSERT_TRUE(store) << error;
        handler = std::make_unique<RequestHandler>(*store, 100);
    }
    HttpResponse Post(std::string_view path, const std::vector<std::pair<std::string, std::string>>& pairs) {
        return handler->Handle({"POST", std::string(path) + "?" + Query(pairs), "", ""});
    }
    // Members are destroyed in reverse order: the handler goes before the store it was given, and
    // the store before its directory.
    test::TemporaryDirectory files;
    std::unique_ptr<ContributionStore> store;
    std::unique_ptr<RequestHandler> handler;
};

TEST_F(HandlerTest, CreateRefusesWhatItCannotStoreSafely) {
    struct Case {
        const char* name;
        std::string key;
        std::string value;
        int status;
    };
    // The literal with \xAF is split because b is a hex digit and would join the escape; the zero
    // byte needs the explicit length 3, or the string would end at it.
    const Case cases[] = {
        {"empty contributor", "contributor", "", 400},
        {"empty password", "password", "", 400},
        {"xmlfile with a path", "xmlfile", "../C1.xml", 400},
        {"hostfile with a path", "hostfile", "x/../../C1.bin", 400},
        {"hidden hostfile", "hostfile", ".htaccess", 400},
        {"record separator in a value", "sdescription", "price \xA4 5", 400},
        {"field separator in a value", "tags", "a\xAF" "b", 400},
        {"zero byte in a value", "ldescription", std::string("a\0b", 3), 400},
        {"accents are fine", "sdescription", "\xE9t\xE9", 201},
    };
    int stamp = 1300000000;
    for (const Case& c : cases) {
        // A new stamp makes each case a create of its own, so the final count of 1 shows that the
        // accents case alone was stored.
        auto pairs = Fields(std::to_string(stamp++));
        for (auto& pair : pairs) {
            if (pair.first == c.key) pair.second = c.value;
        }
        if (c.key == "sdescription" || c.key == "tags" || c.key == "ldescription") pairs.emplace_back(c.key, c.value);
        EXPECT_EQ(Post(CreatePath, pairs).status, c.status) << c.name;
    }
    EXPECT_EQ(store->Count(), 1);
}

// The client's own create request and list parse around the server's: each of
// the 18 fields comes back under its own name, none shifted into another.
TEST_F(HandlerTest, EveryFieldTheClientSendsIsListedBackInItsPlace) {
    // The number in a value is the field's place in the record counted from 0, so a shifted field
    // tells where it came from. The password in the struct must not be used: BuildSaveRequest gets
    // the real one as an argument.
    const SelectedContribution sent{.xmlfile = "C1300000000.000.xml", .xmlsubv = "value 1",
                                    .hostfile = "C1300000000.000.bin", .download = "value 3",
                                    .file = "value 4", .date = "1300000000", .contributor = "value 6",
                                    .password = "not sent", .zqversion = "value 8", .osx = "value 9",
                                    .sdescription = "value 10", .ldescription = "value 11", .category = "C013",
                                    .tags = "value 13", .tagwindow = "value 14", .taglinux = "value 15",
                                    .tagmac = "value 16", .zqpostlink = "value 17"};
    const std::string request = BuildSaveRequest(sent, "the password", ServerConfig{});
    const std::size_t targetStart = request.find(' ') + 1;
    const std::string target = request.substr(targetStart, request.find(' ', targetStart) - targetStart);
    ASSERT_EQ(handler->Handle({"POST", target, "", ""}).status, 201);

    const HttpResponse list = handler->Handle({"GET", std::string(ListPath), "", ""});
    ContributionLibrary library;
    // Has to come before the parse: the record carries the category C013 without a label, and the
    // label Graphics checked below comes from this table.
    CopyCategoryTable(library.categories);
    const ContributionRecords records = ParseListAnswer(*list.body, library);
    ASSERT_EQ(records.size(), 1u);
    const Contribution got = records[0];
    EXPECT_EQ(got.xmlfile, sent.xmlfile);
    EXPECT_EQ(got.xmlsubv, "value 1");
    EXPECT_EQ(got.hostfile, sent.hostfile);
    EXPECT_EQ(got.download, "value 3");
    EXPECT_EQ(got.file, "value 4");
    EXPECT_EQ(got.date, 1300000000);
    EXPECT_EQ(got.contributor, "value 6");
    EXPECT_EQ(got.password, "the password");
    EXPECT_EQ(got.zqversion, "value 8");
    EXPECT_EQ(got.osx, "value 9");
    EXPECT_EQ(got.sdescription, "value 10");
    EXPECT_EQ(got.ldescription, "value 11");
    EXPECT_EQ(got.category, "C013");
    EXPECT_EQ(got.categorylabel, "Graphics");
    EXPECT_EQ(got.tags, "value 13");
    EXPECT_EQ(got.tagwindow, "value 14");
    EXPECT_EQ(got.taglinux, "value 15");
    EXPECT_EQ(got.tagmac, "value 16");
    EXPECT_EQ(got.zqpostlink, "value 17");
}

TEST_F(HandlerTest, ABadEscapeIsRefused) {
    EXPECT_EQ(handler->Handle({"POST", std::string(CreatePath) + "?&xmlfile=C1.xml&sdescription=%E", "", ""}).status,
              400);
    EXPECT_EQ(store->Count(), 0);
}

// The GETs carry fields that would pass as a create by POST, so 405 comes from the method; the
// list answers GET, and an unknown path gives 404.
TEST_F(HandlerTest, StateChangingEndpointsWantPost) {
    for (const std::string_view path : {CreatePath, RemovePath, UploadPath}) {
        EXPECT_EQ(handler->Handle({"GET", std::string(path) + "?" + Query(Fields("1300000000")), "", ""}).status,
                  405)
            << path;
    }
    EXPECT_EQ(store->Count(), 0);
    EXPECT_EQ(handler->Handle({"GET", std::string(ListPath), "", ""}).status, 200);
    EXPECT_EQ(handler->Handle({"GET", "/zqc/other.php", "", ""}).status, 404);
}

TEST_F(HandlerTest, AnUploadAboveTheLimitIsRefused) {
    ASSERT_EQ(Post(CreatePath, Fields("1300000000")).status, 201);
    const auto upload = [&](std::size_t size) {
        return handler->Handle({"POST", std::string(UploadPath), std::string(UploadType),
                                UploadBody("C1300000000.000.bin", std::string(size, 'x'))});
    };
    // The limit of 100 is on the file's own bytes: 101 is refused and leaves no file, 100 passes
    // although the multipart text around it makes the body longer. BodyLimit therefore allows 64
    // KiB more, 65636 bytes.
    EXPECT_EQ(upload(101).status, 413);
    EXPECT_TRUE(test::DirectoryNames(files.Path()).empty());
    EXPECT_EQ(upload(100).status, 201);
    EXPECT_EQ(handler->BodyLimit(UploadPath), 100u + 64 * 1024);
}

TEST_F(HandlerTest, RemovalWithoutCredentialsIsRefused) {
    ASSERT_EQ(Post(CreatePath, Fields("1300000000")).status, 201);
    EXPECT_EQ(Post(RemovePath, {{"xmlfile", "C1300000000.000.xml"}}).status, 403);
    EXPECT_EQ(Post(RemovePath, {{"xmlfile", "C1300000000.000.xml"}, {"contributor", "Ann"}, {"password", ""}}).status,
              403);
    EXPECT_EQ(Post(RemovePath, {{"xmlfile", "../x"}, {"contributor", "Ann"}, {"password", "pw"}}).status, 400);
    EXPECT_EQ(store->Count(), 1);
}

// A handler with small limits and a clock the test moves.
class LimitedHandler : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        store = ContributionStore::Open(":memory:", files.Path(), error);
        ASSERT_TRUE(store) << error;
        HandlerLimits limits;
        limits.uploadWindow = std::chrono::minutes{10};
        limits.creates.address.requests = 3;
        limits.edits.address.requests = 2;
        limits.maxContributions = 5;
        Limit(limits);
    }
    // Replaces the handler while the store and its records stay. The clock reads now at each call,
    // so a test moves time by changing that member.
    void Limit(const HandlerLimits& limits) {
        handler = std::make_unique<RequestHandler>(*store, 1000, limits, [this] { return now; });
    }
    // Gives 201 for a new record and 200 when the same stamp and credentials edit an existing one;
    // the two draw on different budgets.
    int Create(std::string_view stamp, const std::string& address, std::string_view description = {}) {
        auto fields = Fields(stamp);
        if (!description.empty()) fields.emplace_back("ldescription", std::string(description));
        return handler->Handle({"POST", std::string(CreatePath) + "?" + Query(fields), "", "", address}).status;
    }
    int Upload(std::string_view stamp, const std::string& address, std::string_view content = "data") {
        const std::string name = "C" + std::string(stamp) + ".000.bin";
        return handler->Handle({"POST", std::string(UploadPath), std::string(UploadType), UploadBody(name, content),
                                address})
            .status;
    }
    HttpResponse View(std::string_view stamp) {
        return handler->Handle({"GET", std::string(ViewPath) + "?&file=C" + std::string(stamp) + ".000.bin", "", ""});
    }

    test::TemporaryDirectory files;
    std::unique_ptr<ContributionStore> store;
    std::unique_ptr<RequestHandler> handler;
    std::chrono::system_clock::time_point now = std::chrono::system_clock::time_point{} + std::chrono::hours{500'000};
};

// Both records are made at 0 s with a window of 600 s: the upload at 599 s is in time, the one at
// 601 s is not. The refused tries from another address and from none leave the creator's right
// untouched.
TEST_F(LimitedHandler, OnlyTheCreatorUploadsAndOnlyWithinTheWindow) {
    using std::chrono::seconds;
    ASSERT_EQ(Create("1300000001", "192.0.2.7"), 201);
    ASSERT_EQ(Create("1300000002", "192.0.2.7"), 201);
    EXPECT_EQ(Upload("1300000001", "192.0.2.8"), 403) << "another client cannot beat the creator to it";
    EXPECT_EQ(Upload("1300000001", ""), 403);
    now += seconds{599};
    EXPECT_EQ(Upload("1300000001", "192.0.2.7"), 201);
    now += seconds{2};
    EXPECT_EQ(Upload("1300000002", "192.0.2.7"), 403) << "the window has closed";
    EXPECT_EQ(store->ReadFile("C1300000002.000.bin"), std::nullopt);
    EXPECT_EQ(store->ReadFile("C1300000001.000.bin"), "data");
}

// Creates at 0, 20 and 40 s fill the budget of 3. At 60 s the first has dropped out, so the fourth
// passes; those at 20, 40 and 60 s then count, and the fifth gets 429.
TEST_F(LimitedHandler, CreatesPerAddressAreBoundedOverAnyMinute) {
    using std::chrono::seconds;
    for (const char* stamp : {"1300000001", "1300000002", "1300000003"}) {
        EXPECT_EQ(Create(stamp, "192.0.2.7"), 201) << stamp;
        now += seconds{20};
    }
    // 60 s after the first one: that one no longer counts, the others do.
    EXPECT_EQ(Create("1300000004", "192.0.2.7"), 201);
    const HttpResponse refused =
        handler->Handle({"POST", std::string(CreatePath) + "?" + Query(Fields("1300000005")), "", "", "192.0.2.7"});
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.retryAfter, 60);
    EXPECT_EQ(Create("1300000005", "192.0.2.8"), 201) << "each address has its own count";
    // Four from the first address and one from the second: the library is now full at
    // maxContributions, 5, and edits still pass.
    EXPECT_EQ(store->Count(), 5);
    // Edits have their own budget: the creates' is spent, the edits' is not.
    EXPECT_EQ(Create("1300000001", "192.0.2.7"), 200);
    EXPECT_EQ(Create("1300000002", "192.0.2.7"), 200);
    EXPECT_EQ(Create("1300000003", "192.0.2.7"), 429) << "until the edits' budget is spent too";
}

// Only what the store takes counts: refused creates and edits cost nothing.
TEST_F(LimitedHandler, RefusedRequestsTakeNothingFromTheBudgets) {
    ASSERT_EQ(Create("1300000001", "192.0.2.7"), 201);
    std::vector<std::pair<std::string, std::string>> stranger = Fields("1300000001");
    for (auto& [key, value] : stranger) {
        if (key == "password") value = "not-hers";
    }
    // Five tries are more than the 2 edits and the 3 creates allowed in a minute, so a refusal
    // that counted would show as 429 here or below.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(handler->Handle({"POST", std::string(CreatePath) + "?" + Query(stranger), "", "", "192.0.2.7"}).status,
                  403);
    }
    EXPECT_EQ(Create("1300000001", "192.0.2.7"), 200) << "the refused edits took nothing";
    EXPECT_EQ(Create("1300000002", "192.0.2.7"), 201);
    EXPECT_EQ(Create("1300000003", "192.0.2.7"), 201);
}

// The bytes of the smallest record that Create makes, and one with a
// description that brings it to size.
std::size_t PlainRecordBytes() {
    // One byte for each field: the separators between the fields and the record separator at the
    // end. Fields gives 19 + 19 + 10 + 3 + 2 = 53 bytes of values, and with 18 fields that makes
    // 71.
    std::size_t bytes = RecordFieldCount;
    for (const auto& [key, value] : Fields("1300000001")) {
        if (key != "version") bytes += value.size();
    }
    return bytes;
}

TEST_F(LimitedHandler, AContributionAndTheLibraryAreBoundedInBytes) {
    HandlerLimits limits;
    // With 71 plain bytes a record may have 171 and the library 513. A description of 101 makes
    // 172 and is refused; three of 100 fill the library exactly. Dropping one description leaves
    // 413, so a plain record fits again at 484.
    limits.maxRecordBytes = PlainRecordBytes() + 100;
    limits.maxLibraryBytes = 3 * (PlainRecordBytes() + 100);
    Limit(limits);
    EXPECT_EQ(Create("1300000001", "192.0.2.7", std::string(101, 'd')), 413);
    EXPECT_EQ(store->Count(), 0);
    EXPECT_EQ(Create("1300000001", "192.0.2.7", std::string(100, 'd')), 201) << "exactly the bound";
    EXPECT_EQ(Create("1300000002", "192.0.2.8", std::string(100, 'd')), 201);
    EXPECT_EQ(Create("1300000003", "192.0.2.9", std::string(100, 'd')), 201);
    EXPECT_EQ(store->ListBytes(), limits.maxLibraryBytes);
    EXPECT_EQ(Create("1300000004", "192.0.2.10"), 507) << "the list would pass its bound";
    // An edit that grows the list is refused, one that shrinks it passes and makes room.
    EXPECT_EQ(Create("1300000001", "192.0.2.7", std::string(100, 'e')), 200);
    EXPECT_EQ(Create("1300000001", "192.0.2.7"), 200);
    EXPECT_EQ(Create("1300000004", "192.0.2.10"), 201);
    // The count must still equal the list's real length after the creates and both edits, or the
    // byte bound would drift.
    EXPECT_EQ(store->ListBytes(), store->ListBody()->size());
    EXPECT_LE(store->ListBytes(), limits.maxLibraryBytes);
}

// One network shares one budget, and a flood from many networks leaves a
// network that has made nothing yet its way in.
TEST_F(LimitedHandler, CreatesAreBoundedPerNetworkAndForAllWithAReserve) {
    HandlerLimits limits;
    // Requests are what runs out here, 2 per address, 3 per network and 5 in all; the byte budgets
    // of 1 MiB stay out of reach.
    limits.creates.address = {2, 1u << 20};
    limits.creates.prefix = {3, 1u << 20};
    limits.creates.global = {5, 1u << 20};
    Limit(limits);
    int stamp = 1300000000;
    // Counts up on each call, refused or not, so no call turns into an edit of an earlier record.
    const auto create = [&](const std::string& address) { return Create(std::to_string(++stamp), address); };
    EXPECT_EQ(create("198.51.100.1"), 201);
    EXPECT_EQ(create("198.51.100.1"), 201);
    EXPECT_EQ(create("198.51.100.1"), 429) << "the address's own budget";
    EXPECT_EQ(create("198.51.100.2"), 201);
    EXPECT_EQ(create("198.51.100.3"), 429) << "another address of the same /24";
    EXPECT_EQ(create("198.51.101.1"), 201) << "another /24";
    EXPECT_EQ(create("198.51.101.1"), 201);
    // Five were accepted before this one, three from 198.51.100 and two from 198.51.101, so it is
    // the sixth and passes through the reserve.
    EXPECT_EQ(create("198.51.102.1"), 201) << "all clients' budget is spent, but this network made nothing";
    EXPECT_EQ(create("198.51.102.1"), 429) << "a network that has made one meets all clients' budget";
    EXPECT_EQ(create("2001:db8:1:2::7"), 201);
    now += std::chrono::seconds{61};
    EXPECT_EQ(create("198.51.100.3"), 201) << "a minute later";
}

TEST_F(LimitedHandler, CreatesAreBoundedInBytesPerMinute) {
    HandlerLimits limits;
    // A record with 50 bytes of description has 121, so three make exactly 363. After two, 242 are
    // spent: 122 more would be 364 and is refused at no cost, while 121 still fits.
    limits.creates.address = {100, 3 * (PlainRecordBytes() + 50)};
    Limit(limits);
    EXPECT_EQ(Create("1300000001", "192.0.2.7", std::string(50, 'd')), 201);
    EXPECT_EQ(Create("1300000002", "192.0.2.7", std::string(50, 'd')), 201);
    EXPECT_EQ(Create("1300000003", "192.0.2.7", std::string(51, 'd')), 429);
    EXPECT_EQ(Create("1300000003", "192.0.2.7", std::string(50, 'd')), 201);
}

TEST_F(LimitedHandler, AFullLibraryRefusesNewContributions) {
    int stamp = 1300000000;
    const char* addresses[] = {"192.0.2.1", "192.0.2.2"};
    // Two addresses share the five creates, three and two, since each may make only 3 a minute;
    // the sixth comes from a third one, so 507 is due to the full library and not to a budget.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(Create(std::to_string(stamp++), addresses[i % 2]), 201);
    EXPECT_EQ(Create(std::to_string(stamp), "192.0.2.3"), 507);
    EXPECT_EQ(store->Count(), 5);
}

TEST_F(LimitedHandler, AViewPageIsSharedUntilItsFileChanges) {
    ASSERT_EQ(Create("1300000001", "192.0.2.7"), 201);
    ASSERT_EQ(Upload("1300000001", "192.0.2.7", "first"), 201);
    const HttpResponse first = View("1300000001");
    ASSERT_EQ(first.status, 200);
    EXPECT_NE(first.body->find("<li>first</ol>"), std::string::npos);
    EXPECT_EQ(View("1300000001").body, first.body) << "the second view reuses the page";

    // Removed and created again with another file: the old page must not show.
    ASSERT_EQ(handler->Handle({"POST", std::string(RemovePath) +
                                           "?&xmlfile=C1300000001.000.xml&contributor=Ann&password=pw", "", ""})
                  .status,
              200);
    EXPECT_EQ(View("1300000001").status, 404);
    // The same stamp gives the same file name, so a page kept under the name alone would show
    // "first" again.
    ASSERT_EQ(Create("1300000001", "192.0.2.7"), 201);
    ASSERT_EQ(Upload("1300000001", "192.0.2.7", "second"), 201);
    const HttpResponse second = View("1300000001");
    ASSERT_EQ(second.status, 200);
    EXPECT_NE(second.body->find("<li>second</ol>"), std::string::npos);
}

}  // namespace
}  // namespace zqc::server
