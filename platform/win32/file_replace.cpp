// Working copies, deletion and piecewise reading of files through the Win32 API.
// Paths are the program's Windows-1252 text, widened for the wide-character API.

#include "platform/file_replace.h"

#include <windows.h>

#include <string>

namespace zqc::platform {

namespace {

std::wstring Widen(const std::string& text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(1252, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(1252, 0, text.data(), size, wide.data(), length);
    return wide;
}

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

bool CopyFileReplacing(const std::string& source, const std::string& target) {
    if (target.empty()) return false;
    const std::wstring from = Widen(source);
    const std::wstring to = Widen(target);
    const DWORD attributes = ::GetFileAttributesW(from.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
    // Copied beside the target first, so that a failure leaves the old target.
    const std::wstring temporary = to + L".zqc-copy.tmp";
    if (!::CopyFileW(from.c_str(), temporary.c_str(), FALSE)) {
        ::DeleteFileW(temporary.c_str());
        return false;
    }
    if (!::MoveFileExW(temporary.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        ::DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

bool RemoveFile(const std::string& path) {
    if (::DeleteFileW(Widen(path).c_str())) return true;
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::unique_ptr<InputFile> InputFile::Open(const std::string& path) {
    // Opening a directory fails without FILE_FLAG_BACKUP_SEMANTICS.
    const HANDLE file = ::CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER size{};
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileSizeEx(file, &size)) {
        ::CloseHandle(file);
        return nullptr;
    }
    return std::unique_ptr<InputFile>(
        new InputFile(reinterpret_cast<std::intptr_t>(file), static_cast<std::uint64_t>(size.QuadPart)));
}

InputFile::~InputFile() { ::CloseHandle(AsHandle(handle_)); }

std::ptrdiff_t InputFile::Read(char* buffer, std::size_t capacity) {
    const DWORD wanted = capacity > MAXDWORD ? MAXDWORD : static_cast<DWORD>(capacity);
    DWORD got = 0;
    if (!::ReadFile(AsHandle(handle_), buffer, wanted, &got, nullptr)) return -1;
    return static_cast<std::ptrdiff_t>(got);
}

}  // namespace zqc::platform
