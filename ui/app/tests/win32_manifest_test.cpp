// The manifests of the built programs, read as Windows reads them: the one
// RT_MANIFEST resource, and the activation context made from it.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zqc {
namespace {

// The programs lie at fixed places of the build tree beside this test's own.
std::wstring BuiltProgram(const std::string& relative) {
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    path.erase(path.find_last_of(L"\\/") + 1);
    for (const char c : relative) path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    return path;
}

// RT_MANIFEST, in its wide form whatever UNICODE says.
const LPCWSTR ManifestType = MAKEINTRESOURCEW(24);

BOOL CALLBACK CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names) {
    reinterpret_cast<std::vector<ULONG_PTR>*>(names)->push_back(reinterpret_cast<ULONG_PTR>(name));
    return TRUE;
}

struct Manifest {
    std::vector<ULONG_PTR> ids;  // IS_INTRESOURCE ids; a named one shows as a pointer
    std::string text;
};

Manifest ReadManifest(const std::wstring& program) {
    Manifest manifest;
    const HMODULE module = ::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) return manifest;
    ::EnumResourceNamesW(module, ManifestType, CollectName, reinterpret_cast<LONG_PTR>(&manifest.ids));
    if (const HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), ManifestType); found != nullptr) {
        if (const HGLOBAL loaded = ::LoadResource(module, found); loaded != nullptr) {
            manifest.text.assign(static_cast<const char*>(::LockResource(loaded)), ::SizeofResource(module, found));
        }
    }
    ::FreeLibrary(module);
    return manifest;
}

// The text between the opening of the first element named tag and its end.
std::string Element(const std::string& text, const std::string& tag) {
    const std::size_t start = text.find("<" + tag);
    if (start == std::string::npos) return {};
    const std::size_t end = text.find('>', start);
    return end == std::string::npos ? std::string() : text.substr(start, end - start + 1);
}

TEST(Win32Manifest, EachProgramRunsWithTheUsersRightsAndZqcHasTheThemedControls) {
    struct Case {
        const char* program;
        bool commonControls;
    };
    const Case cases[] = {{ZQC_PROGRAM_RELATIVE, true}, {ZQC_CLI_PROGRAM_RELATIVE, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const std::wstring program = BuiltProgram(c.program);
        const Manifest manifest = ReadManifest(program);
        // One manifest: a second (wx's own) would leave the choice to the loader.
        EXPECT_EQ(manifest.ids, std::vector<ULONG_PTR>{1});
        ASSERT_FALSE(manifest.text.empty());

        const std::size_t trustInfo = manifest.text.find("<trustInfo");
        ASSERT_NE(trustInfo, std::string::npos) << "no execution level:\n" << manifest.text;
        const std::string trust = manifest.text.substr(trustInfo);
        const std::string level = Element(trust, "requestedExecutionLevel");
        EXPECT_NE(level.find("level=\"asInvoker\""), std::string::npos) << manifest.text;
        EXPECT_NE(level.find("uiAccess=\"false\""), std::string::npos) << manifest.text;
        const std::string controls = Element(manifest.text, "assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\"");
        EXPECT_EQ(!controls.empty(), c.commonControls) << manifest.text;
        if (c.commonControls) {
            EXPECT_NE(controls.find("version=\"6.0.0.0\""), std::string::npos) << controls;
        }

        // The loader's own reading of it: a manifest it cannot parse, or a
        // dependency it cannot find, would stop the program before it starts.
        ACTCTXW context{};
        context.cbSize = sizeof context;
        context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        context.lpSource = program.c_str();
        context.lpResourceName = MAKEINTRESOURCEW(1);
        const HANDLE made = ::CreateActCtxW(&context);
        EXPECT_NE(made, INVALID_HANDLE_VALUE) << "error " << ::GetLastError();
        if (made != INVALID_HANDLE_VALUE) ::ReleaseActCtx(made);
    }
}

}  // namespace
}  // namespace zqc
