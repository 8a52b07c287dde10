// The main window's list refills over a large library: the contribution list
// with PostShow 0, with and without filters, and the category list. Needs a
// display: run through scripts/run-gui-test.sh.

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/language.h"
#include "tests/support/list_records.h"
#include "ui/common/icon_bitmaps.h"
#include "ui/common/look.h"
#include "ui/common/session.h"
#include "ui/main/window/contribution_list_view.h"
#include "ui/main/window/main_window.h"

namespace zqc {
namespace {

// Times refills of the real main window's lists over 100,000 generated records. The main function
// starts wxWidgets by hand, prepares fonts and icons and runs the benchmarks; the first of them to
// call TheBench builds the session, the library and the window, which the others then share. A
// benchmark that changes the window's filters therefore has to put them back.
constexpr int RecordCount = 100'000;

// Records spread over the systems, twenty contributors and every category,
// loaded as from a list answer.
void FillLibrary(ContributionLibrary& library) {
    std::vector<test::RecordText> records;
    records.reserve(RecordCount);
    for (int i = 0; i < RecordCount; ++i) {
        test::RecordText record;
        const std::string stamp = std::to_string(1000000000 + i);
        record.xmlfile = "C" + stamp + ".000.xml";
        record.hostfile = "C" + stamp + ".000.bin";
        record.file = (i % 4 == 0) ? "demo.zq" : "demo.txt";
        record.date = 1300000000;
        // Twenty is even, so a contributor's records agree on tagwindow: i = 2, 22 and 42 are all
        // even and get 1, while i = 3, 23 and 43 get 0.
        record.contributor = "contributor" + std::to_string(i % 20);
        record.zqversion = "4.60";
        record.sdescription = "A short description of contribution " + stamp;
        record.category = std::string(CategoryTable[static_cast<std::size_t>(i) % CategoryTable.size()].code);
        record.tagwindow = (i % 2 == 0) ? "1" : "0";
        record.taglinux = (i % 3 == 0) ? "1" : "0";
        record.tagmac = "1";
        records.push_back(std::move(record));
    }
    test::LoadRecords(library, records);
}

struct Bench {
    Session session;
    MainWindow* window = nullptr;
};

// The static's initialiser runs once, on the first call, and must come after main has started
// wxWidgets. The object is not deleted, so no destructor of it runs during static teardown, after
// wxWidgets is gone.
Bench& TheBench() {
    static Bench* bench = [] {
        auto* made = new Bench;
        // The preferences, the language and the library are set before the window is made and its
        // lists are filled from them.
        made->session.preferences.PostShow = 0;
        made->session.preferences.Language = LanguageEnglish;
        SetCurrentLanguage(LanguageEnglish);
        FillLibrary(made->session.library);
        made->window = new MainWindow(made->session);
        made->window->FillCategoryList();
        made->window->FillContributorCombo();
        // Handles events left pending by the set-up, which would otherwise wait for a later
        // benchmark.
        wxYield();
        return made;
    }();
    return *bench;
}

void BM_RefillAll(benchmark::State& state) {
    Bench& bench = TheBench();
    for (auto _ : state) {
        bench.window->FillContributionList(CategoryRowAll);
        benchmark::DoNotOptimize(bench.window->contributionList().RowCount());
    }
    state.counters["rows"] = bench.window->contributionList().RowCount();
}

void BM_RefillFiltered(benchmark::State& state) {
    Bench& bench = TheBench();
    auto* windows = static_cast<wxCheckBox*>(bench.window->FindWindow(IdOf(MainGadget::CheckWindows)));
    // SetValue sends no checkbox event, so it starts no refill through a handler; the loop's own
    // call does the refilling.
    windows->SetValue(true);
    bench.window->contributorCombo().SetSelection(3);  // contributor2: with Windows and category row 4, one in 180
    for (auto _ : state) {
        bench.window->FillContributionList(4);
        benchmark::DoNotOptimize(bench.window->contributionList().RowCount());
    }
    state.counters["rows"] = bench.window->contributionList().RowCount();
    // The window is shared, so a box left ticked would narrow the refills of the benchmarks that
    // run next.
    windows->SetValue(false);
    bench.window->contributorCombo().SetSelection(0);
}

void BM_RefillCodeOnly(benchmark::State& state) {
    Bench& bench = TheBench();
    for (auto _ : state) {
        bench.window->FillContributionList(CategoryRowCodeOnly);
        benchmark::DoNotOptimize(bench.window->contributionList().RowCount());
    }
    state.counters["rows"] = bench.window->contributionList().RowCount();
}

// The refill and the drawing that follows it on the screen.
void BM_RefillAndPaint(benchmark::State& state) {
    Bench& bench = TheBench();
    for (auto _ : state) {
        bench.window->FillContributionList(CategoryRowAll);
        // Update paints the invalidated area at once. No event loop runs here, so without it the
        // drawing would fall outside the measured time.
        bench.window->contributionList().Update();
    }
}

void BM_FillCategoryList(benchmark::State& state) {
    Bench& bench = TheBench();
    for (auto _ : state) bench.window->FillCategoryList();
}

BENCHMARK(BM_RefillAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefillFiltered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefillCodeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefillAndPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillCategoryList)->Unit(benchmark::kMillisecond);

// OnInit creates no window; returning true lets main carry on, and TheBench makes the window
// later.
class BenchApp final : public wxApp {
public:
    bool OnInit() override { return true; }
};

}  // namespace
}  // namespace zqc

int main(int argc, char** argv) {
    // Takes the benchmark flags out of argv before wxWidgets parses what is left.
    benchmark::Initialize(&argc, argv);
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        std::fprintf(stderr, "no DISPLAY: run through scripts/run-gui-test.sh\n");
        return 1;
    }
    // Must come before wxEntryStart, which uses an existing application object; wxEntryCleanup
    // deletes it.
    wxApp::SetInstance(new zqc::BenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "wxWidgets did not start\n");
        return 1;
    }
    wxLog::EnableLogging(false);
    // Both come before the benchmarks, since the window is built inside the first one.
    zqc::CreateFonts();
    zqc::DecodeIcons();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // OnExit and the cleanup are called by hand because wxEntry, which would do both, is not used.
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
