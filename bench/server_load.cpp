// A bounded load on the contribution server over loopback: list clients read
// a library of many contributions while create clients add to it. Prints the
// rates and latencies; fails when a request fails or a created contribution
// is missing afterwards.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/tcp.h"
#include "protocol/list.h"
#include "protocol/transport.h"
#include "server/contribution_store.h"
#include "server/http_server.h"
#include "server/request_handler.h"

namespace {

using namespace zqc;
using namespace zqc::server;
using Clock = std::chrono::steady_clock;

// With the defaults the load is 32 x 40 = 1280 list requests and 8 x 50 = 400 creates against a
// library of 1000 records. main fills this before any thread starts, and the threads then only
// read it.
struct Settings {
    int library = 1000;
    int listClients = 32;
    int listsPerClient = 40;
    int createClients = 8;
    int createsPerClient = 50;
    unsigned threads = 8;
};

// The record depends on stamp alone, and so does its XMLFILE, by which main later looks for
// created records: two creates must not share a stamp. For 1700000003 the XMLFILE is
// "C1700000003.000.xml", the contributor "Load3" (remainder 3 by 17) and the category "C024" (10
// plus remainder 14 by 23).
ContributionRecord SampleRecord(long long stamp) {
    ContributionRecord record;
    const std::string s = std::to_string(stamp);
    record[FieldXmlfile] = "C" + s + ".000.xml";
    record[FieldXmlsubv] = "000";
    record[FieldHostfile] = "C" + s + ".000.bin";
    record[FieldDownload] = "0";
    record[FieldFile] = "sample" + s + ".zq";
    record[FieldDate] = s;
    record[FieldContributor] = "Load" + std::to_string(stamp % 17);
    record[FieldPassword] = "pw";
    record[FieldZqversion] = "4.60";
    record[FieldOsx] = " ";
    // The accented letter is a single Windows-1252 byte. The escape ends before the "r" because
    // that is no hexadecimal digit; a letter from a to f there would be read as part of it.
    record[FieldSdescription] = "Contribution d'essai num\xE9ro " + s;
    record[FieldLdescription] = "Une description longue,\r\nsur plusieurs lignes,\r\npour peser comme les vraies.";
    record[FieldCategory] = "C0" + std::to_string(10 + stamp % 23);
    record[FieldTags] = "essai charge";
    record[FieldTagWindow] = "1";
    record[FieldTagLinux] = stamp % 2 ? "1" : "0";
    record[FieldTagMac] = "0";
    return record;
}

// RecordKeys and the record are walked with the same index, so key i must name field i. The
// version pair goes first, ahead of the RecordFieldCount fields.
std::string CreateRequestFor(const ServerConfig& config, const ContributionRecord& record) {
    std::vector<QueryPair> pairs = {{VersionKey, std::string(CreateQueryVersion)}};
    for (std::size_t i = 0; i < RecordFieldCount; ++i) pairs.push_back({RecordKeys[i], record[i]});
    return BuildQueryRequest(config, std::string(CreatePath) + QueryMark, pairs, false);
}

// Opens a connection for each request and reads until Receive returns zero or less, so the end of
// the answer is the server closing the connection. The result includes the status line and
// headers. A failed connection or send gives an empty string, which callers count as a failure
// because it lacks the expected status line.
std::string Exchange(const ServerConfig& config, const std::string& request) {
    auto connection = platform::TcpConnection::Open(config.host, config.port);
    if (!connection || !connection->SendAll(request)) return {};
    std::string answer;
    // Each client thread allocates its 65,536 bytes once and reuses them for its later requests,
    // so clients neither share a buffer nor pay for a new one inside every measured exchange.
    static thread_local std::vector<char> buffer(1 << 16);
    while (true) {
        const auto count = connection->Receive(buffer.data(), buffer.size());
        if (count <= 0) break;
        answer.append(buffer.data(), static_cast<std::size_t>(count));
    }
    return answer;
}

// Shared by all clients of one kind. The mutex guards the vector while they run; failures is
// atomic and is raised without it. main reads the vector without the lock only after joining the
// clients.
struct Samples {
    std::mutex mutex;
    std::vector<double> milliseconds;
    std::atomic<int> failures{0};
    void Add(double ms) {
        const std::lock_guard lock(mutex);
        milliseconds.push_back(ms);
    }
};

// Sorts its own copy, so the caller's samples keep their order. The rank is rounded to the nearest
// index: for 1280 samples and 0.99, 0.99 x 1279 + 0.5 = 1266.71 gives index 1266. No samples, as
// with zero clients of a kind, give 0.
double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// Both bounds are allowed values. A value outside them ends the process with status 2, so main
// needs no check of its own; this happens before the data directory or any thread exists.
int ReadInt(const char* text, int low, int high) {
    const int value = std::atoi(text);
    if (value < low || value > high) {
        std::fprintf(stderr, "server_load: %s is out of range\n", text);
        std::exit(2);
    }
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--library") settings.library = ReadInt(argv[i + 1], 0, 1'000'000);
        else if (name == "--list-clients") settings.listClients = ReadInt(argv[i + 1], 0, 1000);
        else if (name == "--lists") settings.listsPerClient = ReadInt(argv[i + 1], 1, 100'000);
        else if (name == "--create-clients") settings.createClients = ReadInt(argv[i + 1], 0, 1000);
        else if (name == "--creates") settings.createsPerClient = ReadInt(argv[i + 1], 1, 100'000);
        else if (name == "--threads") settings.threads = static_cast<unsigned>(ReadInt(argv[i + 1], 1, 256));
        else {
            std::fprintf(stderr, "usage: server_load [--library N] [--list-clients N] [--lists N per client]"
                                 " [--create-clients N] [--creates N per client] [--threads N]\n");
            return 2;
        }
    }

    namespace fs = std::filesystem;
    // The random part of the name keeps runs at the same time from sharing a database.
    const fs::path data = fs::temp_directory_path() / ("zqc-load-" + std::to_string(std::random_device{}()));
    fs::create_directories(data / "upload");
    std::string error;
    auto store = ContributionStore::Open((data / "zqc.sqlite3").string(), (data / "upload").string(), error);
    if (!store) {
        std::fprintf(stderr, "server_load: %s\n", error.c_str());
        return 1;
    }
    // The default library ends at 1200000000 + 999 x 3600 = 1203596400, below the creates' first
    // stamp. The LL suffix matters for big libraries: 999,999 x 3600 = 3,599,996,400 does not fit
    // a 32-bit int.
    for (int i = 0; i < settings.library; ++i) store->Save(SampleRecord(1200000000LL + i * 3600LL));

    // Every client speaks from loopback: the per-address create rate would
    // measure the limit, not the server.
    HandlerLimits limits;
    limits.creates = {};
    limits.edits = {};
    RequestHandler handler(*store, DefaultMaxUpload, limits);
    HttpServerOptions options;
    options.host = "127.0.0.1";
    // Port 0 lets the system pick a free port; the real one is read back from BoundAddress after
    // Bind.
    options.port = 0;
    options.threads = settings.threads;
    // Every client is one address, as the create budgets above.
    options.maxConnectionsPerAddress = options.maxConnections;
    options.maxConnectionsPerPrefix = options.maxConnections;
    HttpServer server(handler, options, nullptr);
    if (!server.Bind(error)) {
        std::fprintf(stderr, "server_load: %s\n", error.c_str());
        return 1;
    }
    const std::string address = server.BoundAddress();
    std::thread serving([&] { server.Run(false); });

    ServerConfig config;
    config.host = "127.0.0.1";
    config.port = static_cast<std::uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)));
    const std::string listRequest = BuildListRequest(config);

    Samples lists;
    Samples creates;
    std::mutex createdMutex;
    std::vector<std::string> created;
    std::atomic<std::size_t> listedBytes{0};
    std::vector<std::thread> clients;
    const auto started = Clock::now();
    for (int c = 0; c < settings.listClients; ++c) {
        clients.emplace_back([&] {
            for (int n = 0; n < settings.listsPerClient; ++n) {
                const auto t0 = Clock::now();
                const std::string answer = Exchange(config, listRequest);
                // The sample covers connecting, sending and reading the whole answer, but not the
                // check below. Failed exchanges are timed too.
                lists.Add(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                // The list may hold more than the library, since create clients add to it
                // meanwhile; fewer records is a failure.
                const auto records = std::count(answer.begin(), answer.end(), RecordSeparator);
                if (!answer.starts_with("HTTP/1.0 200") || records < settings.library) ++lists.failures;
                listedBytes += answer.size();
            }
        });
    }
    for (int c = 0; c < settings.createClients; ++c) {
        // c is captured by value because the loop goes on changing it while the threads run.
        clients.emplace_back([&, c] {
            for (int n = 0; n < settings.createsPerClient; ++n) {
                // Each client owns 100,000 stamps, and --creates allows no more than that, so
                // clients never overlap: client 2's fifth create (n = 4) is 1700200004.
                const ContributionRecord record = SampleRecord(1700000000LL + c * 100'000LL + n);
                const auto t0 = Clock::now();
                const std::string answer = Exchange(config, CreateRequestFor(config, record));
                creates.Add(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                if (!answer.starts_with("HTTP/1.0 201")) {
                    ++creates.failures;
                } else {
                    const std::lock_guard lock(createdMutex);
                    created.push_back(record[FieldXmlfile]);
                }
            }
        });
    }
    for (std::thread& client : clients) client.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();

    // Every answered create must be in the list now.
    const std::string finalList = Exchange(config, listRequest);
    std::set<std::string> listed;
    const std::size_t bodyStart = finalList.find("\r\n\r\n");
    // The body starts four bytes after the first header line end of the blank line. An empty
    // answer leaves the set empty, so every created record then counts as missing.
    for (std::size_t start = bodyStart == std::string::npos ? 0 : bodyStart + 4; start < finalList.size();) {
        const std::size_t end = finalList.find(RecordSeparator, start);
        if (end == std::string::npos) break;
        // A record's key is its text up to the first field separator.
        listed.insert(finalList.substr(start, finalList.find(FieldSeparator, start) - start));
        start = end + 1;
    }
    int missing = 0;
    for (const std::string& xmlfile : created) missing += listed.count(xmlfile) == 0;

    // The order matters: Stop lets Run return, the join waits for it, and only then is the store
    // released and its directory deleted.
    server.Stop();
    serving.join();
    store.reset();
    fs::remove_all(data);

    const auto total = lists.milliseconds.size() + creates.milliseconds.size();
    std::printf("server_load: library %d, %d list clients x %d, %d create clients x %d, %u server threads\n",
                settings.library, settings.listClients, settings.listsPerClient, settings.createClients,
                settings.createsPerClient, settings.threads);
    std::printf("  %zu requests in %.2f s: %.0f requests/s (%.1f MB of lists)\n", total, seconds,
                static_cast<double>(total) / seconds, static_cast<double>(listedBytes.load()) / 1e6);
    std::printf("  list:   %zu, %.0f/s, median %.2f ms, p99 %.2f ms, failed %d\n", lists.milliseconds.size(),
                static_cast<double>(lists.milliseconds.size()) / seconds, Percentile(lists.milliseconds, 0.5),
                Percentile(lists.milliseconds, 0.99), lists.failures.load());
    std::printf("  create: %zu, %.0f/s, median %.2f ms, p99 %.2f ms, failed %d\n", creates.milliseconds.size(),
                static_cast<double>(creates.milliseconds.size()) / seconds, Percentile(creates.milliseconds, 0.5),
                Percentile(creates.milliseconds, 0.99), creates.failures.load());
    std::printf("  created contributions missing from the final list: %d\n", missing);
    return lists.failures == 0 && creates.failures == 0 && missing == 0 ? 0 : 1;
}
