// The settings' place through the wide-character Win32 API; paths are the
// program's Windows-1252 text (wide_text.h).

#include "platform/settings_folder.h"

#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>

#include "platform/win32/wide_text.h"

namespace zqc::platform {

namespace {

using win32::kCodePage1252;

bool CanOpenForWriting(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
        return false;
    }
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(file);
    return true;
}

// Only an actual creation tells: the folder's access list, a read-only
// medium or share, a policy all have their say. The file goes with its handle.
bool CanCreateIn(const std::wstring& directory) {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::wstring name = L".zqc-probe." + std::to_wstring(::GetCurrentProcessId()) + L"." +
                                  std::to_wstring(attempt) + L".tmp";
        const HANDLE file =
            ::CreateFileW((directory + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            ::CloseHandle(file);
            return true;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    return false;
}

}  // namespace

bool CanKeepFileIn(const std::string& directory, const std::string& name) {
    std::wstring folder;
    std::wstring file;
    if (!win32::Widen(kCodePage1252, directory, folder) || name.empty() || !win32::Widen(kCodePage1252, name, file)) {
        return false;
    }
    if (CanOpenForWriting(folder + file)) return true;
    const DWORD attributes = ::GetFileAttributesW(folder.empty() ? L"." : folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && CanCreateIn(folder);
}

std::string UserSettingsFolder(const std::string& folderName) {
    std::wstring name;
    if (folderName.empty() || !win32::Widen(kCodePage1252, folderName, name)) return {};
    PWSTR roaming = nullptr;
    std::wstring folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &roaming)) &&
        roaming != nullptr) {
        folder = roaming;
    }
    ::CoTaskMemFree(roaming);
    if (folder.empty()) return {};
    if (folder.back() != L'\\') folder += L'\\';
    folder += name;
    if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return {};
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    // A file of that name is no folder to keep settings in.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return {};
    std::string narrow;
    if (!win32::NarrowTo1252(folder, narrow)) return {};
    return narrow + '\\';
}

}  // namespace zqc::platform
