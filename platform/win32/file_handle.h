#pragma once
// A file handle closed on every way out of a function, and the write of a
// whole text through one.

#include <windows.h>

#include <cstddef>
#include <string_view>

namespace zqc::platform::win32 {

// Closes a file handle on every way out of a function.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (Valid()) ::CloseHandle(handle_);
    }
    HANDLE Get() const { return handle_; }
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    // Closes now, so that a failing close can be seen.
    bool Close() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return ::CloseHandle(handle) != FALSE;
    }

private:
    HANDLE handle_;
};

inline bool WriteAll(HANDLE file, std::string_view content) {
    while (!content.empty()) {
        constexpr std::size_t kChunk = 1u << 30;
        const DWORD wanted = static_cast<DWORD>(content.size() < kChunk ? content.size() : kChunk);
        DWORD written = 0;
        if (!::WriteFile(file, content.data(), wanted, &written, nullptr) || written == 0) return false;
        content.remove_prefix(written);
    }
    return true;
}

}  // namespace zqc::platform::win32
