// The code viewer as a module of its own, opened on first use: the web engine
// and its hundred libraries load only when a viewer is wanted, not at each
// start. The module resolves the rest of the program against this executable.

#include <dlfcn.h>

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include <string>
#include <utility>
#include <vector>

#include "core/common_texts.h"
#include "core/language.h"
#include "ui/accessible/accessible.h"
#include "ui/common/look.h"
#include "ui/common/ui_services.h"
#include "ui/common/window_place.h"
#include "ui/common/wx_text.h"
#include "ui/viewer/window/viewer_opener.h"

namespace zqc {

namespace {

// What the viewer takes from the program that a program may not use itself
// (a test that opens only the viewer): named here, it is linked into every
// program that loads the module.
[[gnu::used]] const void* const ModuleNeeds[] = {
    reinterpret_cast<const void*>(&ShowFocusClearly),   reinterpret_cast<const void*>(&SetAccessibleName),
    reinterpret_cast<const void*>(&LabelTextColour),    reinterpret_cast<const void*>(&LabelsDrawTheirBorder),
    reinterpret_cast<const void*>(&OuterCorner),
};

constexpr const char* ModuleName = "zqc-viewer.so";

// Beside the program (the build tree), then in lib/zqc beside its bin folder
// (an installed program).
std::vector<wxString> ModuleCandidates() {
    const wxFileName program(wxStandardPaths::Get().GetExecutablePath());
    wxFileName beside(program.GetPath(), ModuleName);
    wxFileName installed(program.GetPath(), ModuleName);
    installed.RemoveLastDir();
    installed.AppendDir("lib");
    installed.AppendDir("zqc");
    return {beside.GetFullPath(), installed.GetFullPath()};
}

struct LoadedViewer {
    const ViewerEntries* entries = nullptr;
    std::string failure;  // why there are no entries
};

const LoadedViewer& Loaded() {
    static const LoadedViewer loaded = [] {
        LoadedViewer result;
        const std::vector<wxString> candidates = ModuleCandidates();
        for (const wxString& path : candidates) {
            if (!wxFileName::FileExists(path)) continue;
            // Kept open for the rest of the run: its windows live on.
            void* const library = ::dlopen(FromWx(path).c_str(), RTLD_NOW | RTLD_LOCAL);
            if (library == nullptr) {
                const char* why = ::dlerror();
                result.failure = why != nullptr ? why : FromWx(path);
                return result;
            }
            using EntriesFunction = const ViewerEntries* (*)();
            const auto entries = reinterpret_cast<EntriesFunction>(::dlsym(library, ViewerEntriesName));
            if (entries == nullptr) {
                result.failure = FromWx(path) + ": no " + ViewerEntriesName;
                return result;
            }
            result.entries = entries();
            return result;
        }
        result.failure = FromWx(candidates.back());
        return result;
    }();
    return loaded;
}

}  // namespace

ViewerWindow* OpenViewer(wxWindow* owner, Session& session, std::function<void()> closed) {
    const LoadedViewer& viewer = Loaded();
    if (viewer.entries == nullptr) {
        Ui().ShowMessage(owner, CommonTexts::MessageTitle(),
                         Lang("Le visualiseur de code est introuvable ou illisible (" + viewer.failure + ").",
                              "The code viewer is missing or cannot be loaded (" + viewer.failure + ")."),
                         MessageButtons::Ok);
        return nullptr;
    }
    return viewer.entries->open(owner, session, std::move(closed));
}

void ReplaceViewer(ViewerWindow& viewer) {
    // A viewer exists only once the module is loaded.
    Loaded().entries->replace(viewer);
}

}  // namespace zqc
