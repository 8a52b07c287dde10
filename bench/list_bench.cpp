// Parse and sort of a large list answer against a bare scan of the same bytes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "protocol/contribution.h"
#include "protocol/list.h"

namespace zqc {
namespace {

constexpr int BenchRecordCount = 100'000;

std::vector<std::string> ContributorPool(std::mt19937& random) {
    const char* first[] = {"Ren\xE9", "Bob", "alice", "Fran\xE7ois", "Kim", "O\\'Brien", "ZQ",
                           "J\xFCrgen", "Marc", "sly", "Tom", "Ana", "Li", "Pat", "Eve", "Max",
                           "Nora", "Oli", "Ugo", "Yan"};
    const char* last[] = {"", "_dev", "42", "Code", "-fr", " Smith", "Zorqa", "x", "99", "Lab"};
    std::vector<std::string> names;
    for (const char* a : first) {
        for (const char* b : last) names.push_back(std::string(a) + b);
    }
    std::shuffle(names.begin(), names.end(), random);
    return names;  // 200 names
}

std::string Words(std::mt19937& random, std::size_t length) {
    static const char* words[] = {"sprite", "window", "gadget", "fichier", "d\xE9mo", "thread", "list",
                                  "XML",    "parser", "r\xE9seau", "3D",    "procedure", "macro", "timer",
                                  "C:\\Zorqa\\Include", "draw", "image", "sound", "library", "example"};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(words) - 1);
    std::string text;
    while (text.size() < length) {
        if (!text.empty()) text += ' ';
        text += words[pick(random)];
    }
    text.resize(length);
    return text;
}

// A whole HTTP response as the server sends it for a large library.
std::string BuildListAnswer(int recordCount) {
    std::mt19937 random(20110313);
    const std::vector<std::string> contributors = ContributorPool(random);
    const char* files[] = {"sprite_demo.zq", "Window.ZQ", "gadgets.zqi", "pack.zip", "manual.pdf",
                           "help.chm", "notes.txt", "dir.v2\\readme"};
    std::vector<std::int64_t> stamps(static_cast<std::size_t>(recordCount));
    for (std::size_t i = 0; i < stamps.size(); ++i) {
        stamps[i] = 1'100'000'000 + static_cast<std::int64_t>(i) * 997;  // about 16 minutes apart
    }
    std::shuffle(stamps.begin(), stamps.end(), random);

    std::uniform_int_distribution<std::size_t> pickContributor(0, contributors.size() - 1);
    std::uniform_int_distribution<std::size_t> pickCategory(0, CategoryTable.size() - 1);
    std::uniform_int_distribution<std::size_t> pickFile(0, std::size(files) - 1);
    std::uniform_int_distribution<std::size_t> longLength(100, 400);
    std::uniform_int_distribution<int> coin(0, 1);

    std::string answer =
        "HTTP/1.1 200 OK\r\nDate: Sun, 13 Mar 2011 07:10:00 GMT\r\nServer: Apache/2.2.16 (Debian)\r\n"
        "Content-Type: text/html; charset=iso-8859-1\r\nConnection: close\r\n\r\n";
    answer.reserve(static_cast<std::size_t>(recordCount) * 480);
    for (std::int64_t stamp : stamps) {
        const std::string digits = std::to_string(stamp);
        const CategoryTableRow& category = CategoryTable[pickCategory(random)];
        const bool link = category.code == LinkCategoryCode;
        const std::string fields[18] = {
            "C" + digits + ".000.xml",
            "000",
            (stamp % 50 == 0 ? "c" : "C") + digits + ".000.bin",
            std::to_string(stamp % 300),
            link ? "" : files[pickFile(random)],
            digits,
            contributors[pickContributor(random)],
            "pw" + std::to_string(stamp % 9973),
            coin(random) ? "4.60" : "4.51",
            " ",
            Words(random, 40),
            Words(random, longLength(random)),
            std::string(category.code),
            Words(random, 24),
            std::to_string(coin(random)),
            std::to_string(coin(random)),
            std::to_string(coin(random)),
            link ? "http://www.example.org/zorqa/" + digits : "",
        };
        for (std::size_t i = 0; i < 18; ++i) {
            if (i > 0) answer += FieldSeparator;
            answer += fields[i];
        }
        answer += RecordSeparator;
    }
    answer += "\r\n";
    return answer;
}

const std::string& ListAnswer() {
    static const std::string answer = BuildListAnswer(BenchRecordCount);
    return answer;
}

void BM_ParseAndSort(benchmark::State& state) {
    const std::string& answer = ListAnswer();
    auto library = std::make_unique<ContributionLibrary>();
    for (auto _ : state) {
        state.PauseTiming();
        library = std::make_unique<ContributionLibrary>();  // the old one is freed off the clock
        CopyCategoryTable(library->categories);
        state.ResumeTiming();

        ResetCounts(*library);
        ApplyListAnswer(*library, answer);
        benchmark::DoNotOptimize(library->Contributions.data());
        benchmark::DoNotOptimize(library->contributors.data());
    }
    if (library->ContributionCount() != BenchRecordCount) state.SkipWithError("wrong record count");
    state.counters["records"] = library->ContributionCount();
    state.counters["contributors"] = static_cast<double>(library->contributors.size());
    state.counters["codeOnly"] = library->CodeOnlyCount;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * answer.size()));
}
BENCHMARK(BM_ParseAndSort)->Unit(benchmark::kMillisecond);

// The floor: reading every byte once and classifying it.
void BM_ScanSeparators(benchmark::State& state) {
    const std::string& answer = ListAnswer();
    for (auto _ : state) {
        std::size_t records = 0;
        std::size_t fields = 0;
        for (const char c : answer) {
            if (c == RecordSeparator) ++records;
            if (c == FieldSeparator) ++fields;
        }
        benchmark::DoNotOptimize(records);
        benchmark::DoNotOptimize(fields);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * answer.size()));
}
BENCHMARK(BM_ScanSeparators)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zqc

BENCHMARK_MAIN();
