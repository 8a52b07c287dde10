// Parse and sort of a large list answer against a bare scan of the same bytes,
// a reload, the heap a library keeps, and the main list's refills.

#include <benchmark/benchmark.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "protocol/contribution.h"
#include "protocol/list.h"
#include "listing/contribution_filter.h"

namespace zqc {
namespace {

// Measures how long a list answer takes to become a ContributionLibrary and how long filtering
// that library takes. A seeded generator writes an HTTP response as text; ApplyListAnswer takes
// such a string over and fills the library, and FilterContributions returns the rows that pass a
// filter. Answers and refill libraries sit in function-local static maps, so the first benchmark
// that asks for one builds it ahead of its timed loop and later ones share it. A new library gets
// CopyCategoryTable first, and ResetCounts runs before each load.
constexpr int BenchRecordCount = 100'000;

// Twenty first parts times ten last parts give the 200 names. BM_Refill filters on Bob_dev (Bob
// plus _dev) and alice (alice plus the empty ending), so both must stay in these tables. Accented
// letters are single ISO-8859-1 bytes, as the answer's Content-Type says; a hex escape swallows
// the hex digits that follow it, so a name with such a letter next would need a split literal.
std::vector<std::string> ContributorPool(std::mt19937& random) {
    const char* first[] = {"Ren\xE9", "Bob", "alice", "Fran\xE7ois", "Kim", "O\\'Brien", "ZQ",
                           "J\xFCrgen", "Marc", "sly", "Tom", "Ana", "Li", "Pat", "Eve", "Max",
                           "Nora", "Oli", "Ugo", "Yan"};
    const char* last[] = {"", "_dev", "42", "Code", "-fr", " Smith", "Zorqa", "x", "99", "Lab"};
    std::vector<std::string> names;
    for (const char* a : first) {
        for (const char* b : last) names.push_back(std::string(a) + b);
    }
    // Draws from the caller's generator, so changing the number of names also shifts the random
    // choices made after it.
    std::shuffle(names.begin(), names.end(), random);
    return names;  // 200 names
}

// Appends random words until the text reaches length, then cuts it to exactly that many bytes.
// With length 8, "sprite list" has 11 bytes and becomes "sprite l". The cut may also leave a space
// or a backslash at the end; length 0 gives an empty text.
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

// The lengths of a record's free texts: long ones (about 420 bytes a record),
// the sample library's (about 190 bytes) and a few words (about 150 bytes, for
// the largest libraries, whose refill does not read them).
enum class Shape : int { Long, Sample, Short };

// Byte counts: description and tags are exact, longMin and longMax are the inclusive bounds of the
// one text whose length varies.
struct TextLengths {
    std::size_t description, longMin, longMax, tags;
};

TextLengths LengthsOf(Shape shape) {
    switch (shape) {
        // Free text averages 40 + (100 + 400) / 2 + 24 = 314 bytes here; the other fields and the
        // separators bring the record to about 420.
        case Shape::Long: return {40, 100, 400, 24};
        case Shape::Sample: return {28, 20, 76, 12};
        // Equal bounds make the random length a constant 16.
        case Shape::Short: return {12, 16, 16, 8};
    }
    // Reached when a benchmark argument cast to Shape matches no enumerator; the lengths are then
    // zero.
    return {};
}

// A whole HTTP response as the server sends it for a large library.
std::string BuildListAnswer(int recordCount, Shape shape = Shape::Long) {
    // With the same standard library, the fixed seed gives the same bytes for the same shape and
    // count, so runs can be compared. C++ leaves the distributions' algorithms to the
    // implementation, so another library may give other data. Adding, dropping or reordering a
    // draw changes the data from there on.
    std::mt19937 random(20110313);
    const std::vector<std::string> contributors = ContributorPool(random);
    const char* files[] = {"sprite_demo.zq", "Window.ZQ", "gadgets.zqi", "pack.zip", "manual.pdf",
                           "help.chm", "notes.txt", "dir.v2\\readme"};
    std::vector<std::int64_t> stamps(static_cast<std::size_t>(recordCount));
    for (std::size_t i = 0; i < stamps.size(); ++i) {
        // The stamps are distinct and keep ten digits at the sizes used here: the millionth is
        // 1,100,000,000 + 999,999 * 997 = 2,096,999,003, which still fits a signed 32-bit integer.
        stamps[i] = 1'100'000'000 + static_cast<std::int64_t>(i) * 997;  // about 16 minutes apart
    }
    // Without the shuffle the records would arrive in ascending stamp order, which could leave a
    // sort far less to do.
    std::shuffle(stamps.begin(), stamps.end(), random);

    std::uniform_int_distribution<std::size_t> pickContributor(0, contributors.size() - 1);
    std::uniform_int_distribution<std::size_t> pickCategory(0, CategoryTable.size() - 1);
    std::uniform_int_distribution<std::size_t> pickFile(0, std::size(files) - 1);
    const TextLengths lengths = LengthsOf(shape);
    std::uniform_int_distribution<std::size_t> longLength(lengths.longMin, lengths.longMax);
    std::uniform_int_distribution<int> coin(0, 1);

    std::string answer =
        "HTTP/1.1 200 OK\r\nDate: Sun, 13 Mar 2011 07:10:00 GMT\r\nServer: Apache/2.2.16 (Debian)\r\n"
        "Content-Type: text/html; charset=iso-8859-1\r\nConnection: close\r\n\r\n";
    // Reserves 600 bytes a record for Long, well above the average, so that appending does not
    // keep moving a text of tens of megabytes.
    answer.reserve(static_cast<std::size_t>(recordCount) * (lengths.longMax + 200));
    for (std::int64_t stamp : stamps) {
        const std::string digits = std::to_string(stamp);
        const CategoryTableRow& category = CategoryTable[pickCategory(random)];
        const bool link = category.code == LinkCategoryCode;
        // A braced list is evaluated from left to right, which fixes the order of the random
        // draws. A link record has an empty fifth field and a URL in the last one, other records
        // the reverse, and it skips the pickFile draw. The step 997 shares no factor with 50, so
        // one stamp in fifty is divisible by 50 and gets the lower-case c: 2,000 of 100,000
        // records.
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
            Words(random, lengths.description),
            Words(random, longLength(random)),
            std::string(category.code),
            Words(random, lengths.tags),
            std::to_string(coin(random)),
            std::to_string(coin(random)),
            std::to_string(coin(random)),
            link ? "http://www.example.org/zorqa/" + digits : "",
        };
        for (std::size_t i = 0; i < 18; ++i) {
            if (i > 0) answer += FieldSeparator;
            answer += fields[i];
        }
        // The last record is closed too. The line break added after the loop belongs to no record;
        // a loader that counted it as one would fail the count check in BM_ParseAndSort.
        answer += RecordSeparator;
    }
    answer += "\r\n";
    return answer;
}

// Builds the answer on the first call for a shape and count, then hands out the same string. Map
// nodes do not move when others are added, so earlier references stay valid. A built answer holds
// at least its HTTP header, so an empty string can stand for one not built yet.
const std::string& ListAnswer(Shape shape = Shape::Long, int records = BenchRecordCount) {
    static std::map<std::pair<Shape, int>, std::string> answers;
    std::string& answer = answers[{shape, records}];
    if (answer.empty()) answer = BuildListAnswer(records, shape);
    return answer;
}

// Arguments: the shape of the records and their count.
void BM_ParseAndSort(benchmark::State& state) {
    const auto records = static_cast<int>(state.range(1));
    const std::string& answer = ListAnswer(static_cast<Shape>(state.range(0)), records);
    auto library = std::make_unique<ContributionLibrary>();
    for (auto _ : state) {
        state.PauseTiming();
        library = std::make_unique<ContributionLibrary>();  // the old one is freed off the clock
        CopyCategoryTable(library->categories);
        std::string received = answer;  // the exchange's answer, which the load takes over
        state.ResumeTiming();

        ResetCounts(*library);
        ApplyListAnswer(*library, std::move(received));
        benchmark::DoNotOptimize(library->Contributions.Facts().data());
        benchmark::DoNotOptimize(library->contributors.data());
    }
    // Looks at the last iteration's library; a mismatch turns the run into an error instead of a
    // figure for a wrong load.
    if (library->ContributionCount() != records) state.SkipWithError("wrong record count");
    state.counters["bytesPerRecord"] = static_cast<double>(answer.size()) / records;
    // The rate flag gives records * 1e-6 * iterations / seconds, and kInvert turns that into
    // seconds per million records, which equals microseconds per record. For 100,000 records in 50
    // ms: 0.05 / 0.1 = 0.5.
    state.counters["usPerRecord"] = benchmark::Counter(static_cast<double>(records) * 1e-6,
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
    state.counters["contributors"] = static_cast<double>(library->contributors.size());
    state.counters["codeOnly"] = library->CodeOnlyCount;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * answer.size()));
}
// The 420-byte records at 100,000, then the sample library's shape at three sizes.
void ListCases(benchmark::internal::Benchmark* bench) {
    // The order here is the order of state.range: 0 is the shape, 1 the count. Both benchmarks
    // that apply these cases get the same cached strings, so their figures pair up.
    bench->ArgNames({"shape", "records"});
    bench->Args({static_cast<int>(Shape::Long), BenchRecordCount});
    for (const int records : {10'000, 100'000, 1'000'000}) bench->Args({static_cast<int>(Shape::Sample), records});
}
BENCHMARK(BM_ParseAndSort)->Apply(ListCases)->Unit(benchmark::kMillisecond);

// The floor: reading every byte once and classifying it.
void BM_ScanSeparators(benchmark::State& state) {
    const std::string& answer = ListAnswer(static_cast<Shape>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        std::size_t records = 0;
        std::size_t fields = 0;
        for (const char c : answer) {
            if (c == RecordSeparator) ++records;
            if (c == FieldSeparator) ++fields;
        }
        // Without a use of the counts the compiler could remove the whole scan.
        benchmark::DoNotOptimize(records);
        benchmark::DoNotOptimize(fields);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * answer.size()));
}
BENCHMARK(BM_ScanSeparators)->Apply(ListCases)->Unit(benchmark::kMillisecond);

// A load over a library that holds the same records already: the old ones are
// freed inside the load, as a Reload does.
void BM_Reload(benchmark::State& state) {
    const std::string& answer = ListAnswer();
    ContributionLibrary library;
    CopyCategoryTable(library.categories);
    ResetCounts(library);
    // This first load is untimed and takes a copy, so the first timed load already finds a full
    // library to replace.
    ApplyListAnswer(library, std::string(answer));
    for (auto _ : state) {
        state.PauseTiming();
        std::string received = answer;
        state.ResumeTiming();

        ResetCounts(library);
        ApplyListAnswer(library, std::move(received));
        benchmark::DoNotOptimize(library.Contributions.Facts().data());
    }
    // The count must still be that of one answer after many loads, which shows that a load
    // replaces the records instead of adding to them.
    if (library.ContributionCount() != BenchRecordCount) state.SkipWithError("wrong record count");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * answer.size()));
}
BENCHMARK(BM_Reload)->Unit(benchmark::kMillisecond);

#if defined(__GLIBC__)
// Heap bytes in use, the answer's copy included.
double HeapInUse() { return static_cast<double>(mallinfo2().uordblks); }

// What a loaded library keeps on the heap per byte of its answer: for the
// large library, and for an answer of nothing but record separators (each
// byte one empty record, the worst a server can send).
void BM_LibraryHeap(benchmark::State& state) {
    const bool separatorsOnly = state.range(0) != 0;
    const std::string answer =
        separatorsOnly ? std::string(MaxListRecords, RecordSeparator) : ListAnswer();
    // Overwritten in each iteration, so the counter reports the last of the three.
    double perByte = 0;
    for (auto _ : state) {
        std::string received = answer;
        const double before = HeapInUse() - static_cast<double>(received.capacity());
        auto library = std::make_unique<ContributionLibrary>();
        CopyCategoryTable(library->categories);
        ResetCounts(*library);
        ApplyListAnswer(*library, std::move(received));
        perByte = (HeapInUse() - before) / static_cast<double>(answer.size());
        benchmark::DoNotOptimize(library.get());
    }
    state.counters["heapPerAnswerByte"] = perByte;
    state.counters["answerMB"] = static_cast<double>(answer.size()) / 1e6;
}
BENCHMARK(BM_LibraryHeap)->ArgName("separatorsOnly")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

// Refills of the main list over libraries of 1,000, 100,000 and 1,000,000
// records with every record considered (PostShow 0), one row per filter.
enum RefillCase : int { All, Windows, Linux, Mac, OneContributor, OneCategory, CodeOnly, Combined };

// Keeps one loaded library per size for all filters, so the load is paid once and stays outside
// the timed loops. The unique_ptr keeps the returned reference valid while the map grows.
const ContributionLibrary& RefillLibrary(int records) {
    static std::map<int, std::unique_ptr<ContributionLibrary>> libraries;
    std::unique_ptr<ContributionLibrary>& library = libraries[records];
    if (!library) {
        library = std::make_unique<ContributionLibrary>();
        CopyCategoryTable(library->categories);
        ResetCounts(*library);
        // The answer is a temporary handed to the load, not an entry in ListAnswer's cache, so no
        // second copy of it stays in memory. Above 100,000 records the texts are Short, so that
        // size differs from the others in record shape too.
        ApplyListAnswer(*library, BuildListAnswer(records, records > BenchRecordCount ? Shape::Short : Shape::Long));
    }
    return *library;
}

void BM_Refill(benchmark::State& state) {
    const auto which = static_cast<RefillCase>(state.range(0));
    const ContributionLibrary& library = RefillLibrary(static_cast<int>(state.range(1)));
    ContributionFilter filter;
    filter.postShow = 0;
    const int graphics = CategoryRowFirst + 15;  // C013
    switch (which) {
        case All: break;
        case Windows: filter.checkWindows = true; break;
        case Linux: filter.checkLinux = true; break;
        case Mac: filter.checkMac = true; break;
        // One of the 200 pool names, so on average 5 of 1,000 records, 500 of 100,000 and 5,000 of
        // 1,000,000 carry it.
        case OneContributor: filter.contributor = "Bob_dev"; break;
        case OneCategory: filter.categoryRow = graphics; break;
        case CodeOnly: filter.categoryRow = CategoryRowCodeOnly; break;
        // Few records can pass: about 5 in 1,000 are alice's before the category cuts further, so
        // shown may well be 0 at the smallest size.
        case Combined:
            filter.checkWindows = true;
            filter.checkMac = true;
            filter.contributor = "alice";
            filter.categoryRow = graphics;
            break;
    }
    std::size_t shown = 0;
    for (auto _ : state) {
        // The vector is built and freed in each iteration, so its allocation is part of the
        // figure.
        const std::vector<int> rows = FilterContributions(library, filter);
        shown = rows.size();
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["shown"] = static_cast<double>(shown);
}
BENCHMARK(BM_Refill)
    ->ArgNames({"filter", "records"})
    ->ArgsProduct({{All, Windows, Linux, Mac, OneContributor, OneCategory, CodeOnly, Combined},
                   {1'000, 100'000, 1'000'000}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zqc

BENCHMARK_MAIN();
