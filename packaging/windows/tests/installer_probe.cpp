// What the installer's test (scripts/windows-stage.sh) reads through Win32
// in the Wine prefix, one command per run:
//   installer_probe appdata            the roaming application data folder
//   installer_probe texts PART         waits for a top-level window whose title
//                                      holds PART (ASCII: Wine reads the command
//                                      line in the POSIX locale's character set);
//                                      prints the title and the texts of its
//                                      child windows
//   installer_probe credential TARGET  "present" or "absent": a generic
//                                      credential of that name
//   installer_probe store TARGET       stores one, its secret read from a line
//                                      of standard input
// Output is UTF-8, one item a line. Exits 1 when the thing cannot be had.

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <wincred.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
    return text;
}

std::wstring TextOf(HWND window) {
    wchar_t text[4096];
    // WM_GETTEXT, which reaches another process's controls.
    const LRESULT length = ::SendMessageW(window, WM_GETTEXT, sizeof text / sizeof text[0], reinterpret_cast<LPARAM>(text));
    return std::wstring(text, static_cast<std::size_t>(length));
}

struct Search {
    std::wstring part;
    HWND found = nullptr;
};

BOOL CALLBACK FindTitled(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    if (!::IsWindowVisible(window) || TextOf(window).find(search->part) == std::wstring::npos) return TRUE;
    search->found = window;
    return FALSE;
}

BOOL CALLBACK PrintChild(HWND child, LPARAM) {
    const std::wstring text = TextOf(child);
    if (::IsWindowVisible(child) && !text.empty()) std::printf("%s\n", Utf8(text).c_str());
    return TRUE;
}

int Texts(const std::wstring& part) {
    Search search{part};
    for (int tries = 0; tries < 300 && search.found == nullptr; ++tries) {
        ::EnumWindows(FindTitled, reinterpret_cast<LPARAM>(&search));
        if (search.found == nullptr) ::Sleep(100);
    }
    if (search.found == nullptr) return 1;
    // The page is filled in once the window is up.
    ::Sleep(1000);
    std::printf("%s\n", Utf8(TextOf(search.found)).c_str());
    ::EnumChildWindows(search.found, PrintChild, 0);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"appdata" && argc == 2) {
        PWSTR folder = nullptr;
        if (FAILED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder))) return 1;
        std::printf("%s\n", Utf8(folder).c_str());
        ::CoTaskMemFree(folder);
        return 0;
    }
    if (command == L"texts" && argc == 3) return Texts(argv[2]);
    if (command == L"credential" && argc == 3) {
        PCREDENTIALW credential = nullptr;
        const bool present = ::CredReadW(argv[2], CRED_TYPE_GENERIC, 0, &credential) != FALSE;
        if (present) ::CredFree(credential);
        std::printf(present ? "present\n" : "absent\n");
        return 0;
    }
    if (command == L"store" && argc == 3) {
        std::string secret;
        if (!std::getline(std::cin, secret) || secret.empty()) return 1;
        CREDENTIALW credential{};
        credential.Type = CRED_TYPE_GENERIC;
        credential.TargetName = argv[2];
        credential.CredentialBlobSize = static_cast<DWORD>(secret.size());
        credential.CredentialBlob = reinterpret_cast<LPBYTE>(secret.data());
        credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
        return ::CredWriteW(&credential, 0) ? 0 : 1;
    }
    std::fprintf(stderr, "usage: installer_probe appdata | texts PART | credential TARGET | store TARGET\n");
    return 2;
}
