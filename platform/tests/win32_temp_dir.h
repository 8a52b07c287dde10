#pragma once
// A temporary directory for the Windows tests, named in Windows-1252 like the
// program's own paths, removed with all it holds (read-only files included).

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/wide_text.h"

namespace zqc::test {

/// The UTF-16 form of a Windows-1252 path; throws when it has none.
inline std::wstring Wide(std::string_view path) {
    std::wstring wide;
    if (!platform::win32::Widen(platform::win32::kCodePage1252, path, wide)) throw std::runtime_error("bad path");
    return wide;
}

class Win32TemporaryDirectory {
public:
    Win32TemporaryDirectory() {
        wchar_t base[MAX_PATH + 1];
        const DWORD length = ::GetTempPathW(MAX_PATH + 1, base);
        if (length == 0 || length > MAX_PATH) throw std::runtime_error("no temporary directory");
        static std::atomic<unsigned> counter{0};
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            std::wstring candidate = std::wstring(base, length) + L"zqc-test-" +
                                     std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                     std::to_wstring(counter.fetch_add(1)) + L"-" + std::to_wstring(::GetTickCount());
            if (::CreateDirectoryW(candidate.c_str(), nullptr)) {
                std::string narrow;
                if (!platform::win32::NarrowTo1252(candidate, narrow)) throw std::runtime_error("odd temp path");
                wide_ = candidate;
                path_ = narrow;
            }
        }
        if (path_.empty()) throw std::runtime_error("cannot make a temporary directory");
    }
    Win32TemporaryDirectory(const Win32TemporaryDirectory&) = delete;
    Win32TemporaryDirectory& operator=(const Win32TemporaryDirectory&) = delete;
    ~Win32TemporaryDirectory() {
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(wide_, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            ::SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        std::filesystem::remove_all(wide_, error);
    }

    /// The directory, without a trailing separator, in Windows-1252.
    const std::string& Path() const { return path_; }
    /// The path of name inside the directory.
    std::string File(std::string_view name) const { return path_ + "\\" + std::string(name); }

    /// The names in the directory, sorted, as UTF-16.
    std::vector<std::wstring> Names() const {
        std::vector<std::wstring> names;
        for (const auto& entry : std::filesystem::directory_iterator(wide_)) {
            names.push_back(entry.path().filename().wstring());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path_;
    std::wstring wide_;
};

/// The bytes of the file at a Windows-1252 path; empty when it cannot be read.
inline std::string ReadBytes(const std::string& path) {
    const HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    ::CloseHandle(file);
    return bytes;
}

/// Makes the file at a Windows-1252 path hold exactly bytes.
inline void WriteBytes(const std::string& path, std::string_view bytes) {
    const HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path);
    DWORD written = 0;
    const bool ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    ::CloseHandle(file);
    if (!ok) throw std::runtime_error("cannot write " + path);
}

}  // namespace zqc::test
