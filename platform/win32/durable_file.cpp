// The durable steps through the wide-character Win32 API. NTFS journals its
// directories, so a rename needs no flush of the directory there.

#include "platform/durable_file.h"

#include <windows.h>

#include <cerrno>

#include "platform/win32/file_handle.h"
#include "platform/win32/wide_text.h"

namespace zqc::platform {

namespace {

using win32::FileHandle;

// errno for the thread's last Win32 error, as the callers report it.
void SetErrnoFromLastError() {
    switch (::GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION: errno = EACCES; break;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: errno = EEXIST; break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
        default: errno = EIO; break;
    }
}

bool Wide(const std::string& path, std::wstring& wide) {
    if (!path.empty() && win32::Widen(win32::kCodePage1252, path, wide)) return true;
    errno = EINVAL;
    return false;
}

HANDLE CreateNew(const std::wstring& path) {
    return ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

bool WriteNewDurableFile(const std::string& path, std::string_view content) {
    std::wstring wide;
    if (!Wide(path, wide)) return false;
    if (!::DeleteFileW(wide.c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND) {
        SetErrnoFromLastError();
        return false;
    }
    const FileHandle file(CreateNew(wide));
    if (!file.Valid()) {
        SetErrnoFromLastError();
        return false;
    }
    if (!win32::WriteAll(file.Get(), content)) {
        SetErrnoFromLastError();
        return false;
    }
    if (!::FlushFileBuffers(file.Get())) {
        SetErrnoFromLastError();
        return false;
    }
    return true;
}

bool ReadRegularFile(const std::string& path, std::string& content) {
    std::wstring wide;
    if (!Wide(path, wide)) return false;
    const FileHandle file(::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.Valid()) {
        SetErrnoFromLastError();
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file.Get(), &info)) {
        SetErrnoFromLastError();
        return false;
    }
    if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        errno = EISDIR;
        return false;
    }
    const unsigned long long size = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    content.assign(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < content.size()) {
        const std::size_t left = content.size() - done;
        DWORD got = 0;
        if (!::ReadFile(file.Get(), content.data() + done, left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left),
                        &got, nullptr)) {
            SetErrnoFromLastError();
            return false;
        }
        if (got == 0) break;  // shorter than it was a moment ago
        done += got;
    }
    content.resize(done);
    return true;
}

bool SyncDirectory(const std::string& directory) {
    // Nothing to flush; a directory that is not there is still a failure.
    std::wstring wide;
    if (!Wide(directory.empty() ? std::string(".") : directory, wide)) return false;
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        SetErrnoFromLastError();
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

bool CreateOwnerOnlyFile(const std::string& path) {
    // Files in the user's profile are the user's alone already.
    std::wstring wide;
    if (!Wide(path, wide)) return false;
    const FileHandle file(CreateNew(wide));
    if (file.Valid() || ::GetLastError() == ERROR_FILE_EXISTS) return true;
    SetErrnoFromLastError();
    return false;
}

}  // namespace zqc::platform
