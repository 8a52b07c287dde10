// Files through the wide-character Win32 API. Paths are the program's
// Windows-1252 text, widened with one conversion (wide_text.h).

#include "platform/file_replace.h"
#include "platform/input_file.h"
#include "platform/paths.h"
#include "platform/private_files.h"

#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/input_copy.h"
#include "platform/temporary_files.h"
#include "platform/win32/file_handle.h"
#include "platform/win32/wide_text.h"

namespace zqc::platform {

namespace {

using win32::kCodePage1252;

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

bool WidenPath(const std::string& path, std::wstring& wide) {
    return !path.empty() && win32::Widen(kCodePage1252, path, wide);
}

using win32::FileHandle;
using win32::WriteAll;

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The directory part of path, with its separator ("" for a bare name; "C:"
// for a name relative to a drive's current directory).
std::wstring DirectoryPart(const std::wstring& path) {
    const std::size_t last = path.find_last_of(L"\\/:");
    return last == std::wstring::npos ? std::wstring() : path.substr(0, last + 1);
}

// A name no other writer of this directory uses at the same time: the
// process id, a per-process counter and the clock; CREATE_NEW catches what
// is left. It starts with a full stop and the file's name, as on POSIX.
std::wstring TemporaryName(const std::wstring& directory, const std::wstring& name) {
    static std::atomic<unsigned> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    wchar_t suffix[64];
    std::swprintf(suffix, sizeof suffix / sizeof suffix[0], L".%lu.%u.%llx.tmp",
                  static_cast<unsigned long>(::GetCurrentProcessId()), counter.fetch_add(1),
                  static_cast<unsigned long long>(ticks));
    return directory + L"." + name + suffix;
}

// Creates a fresh temporary file beside target with the given attributes.
HANDLE CreateTemporaryBeside(const std::wstring& target, DWORD attributes, std::wstring& temporary) {
    const std::wstring directory = DirectoryPart(target);
    const std::wstring name = target.substr(directory.size());
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = TemporaryName(directory, name);
        // Deletable while open, so that the sweep at the end of the process
        // can remove one that a worker thread is still writing.
        const HANDLE file =
            ::CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW, attributes, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        if (::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    temporary.clear();
    return INVALID_HANDLE_VALUE;
}

std::string WithSeparator(std::string directory) {
    if (!directory.empty() && directory.back() != '\\' && directory.back() != '/') directory += '\\';
    return directory;
}

// Narrows a directory from the system; empty when it has no Windows-1252 form.
std::string DirectoryWithSeparator(std::wstring_view wide) {
    std::string narrow;
    if (wide.empty() || !win32::NarrowTo1252(wide, narrow)) return {};
    return WithSeparator(std::move(narrow));
}

// Rewrites the existing file target in place: cut to nothing, written, flushed.
bool RewriteInPlace(const std::wstring& target, std::string_view content) {
    FileHandle file(::CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, TRUNCATE_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) return false;
    const bool ok = WriteAll(file.Get(), content) && ::FlushFileBuffers(file.Get());
    return file.Close() && ok;
}

// ReplaceFileContent; with rewriteWhenNoTemporary, a file that can be written
// in a directory that may not be is rewritten in place instead.
bool Replace(const std::string& path, std::string_view content, bool rewriteWhenNoTemporary) {
    std::wstring target;
    if (!WidenPath(path, target) || IsSeparator(target.back())) return false;

    const DWORD old = ::GetFileAttributesW(target.c_str());
    const bool exists = old != INVALID_FILE_ATTRIBUTES;
    // The new file takes the old one's visible attributes (a rename carries
    // the temporary file's own).
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if (exists) {
        if ((old & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) return false;
        // A file that cannot be written keeps its content, as it would with a
        // write in place; the rename alone would only need the directory.
        if ((old & FILE_ATTRIBUTE_READONLY) != 0) return false;
        FileHandle probe(::CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!probe.Valid()) return false;
        const DWORD kept = old & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        if (kept != 0) attributes = kept;
    } else if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
        return false;
    }

    std::wstring temporary;
    FileHandle file(CreateTemporaryBeside(target, attributes, temporary));
    if (!file.Valid()) {
        // Only a refusal of the directory: a full disk must not cost the old content.
        const bool refused = ::GetLastError() == ERROR_ACCESS_DENIED;
        return rewriteWhenNoTemporary && exists && refused && RewriteInPlace(target, content);
    }
    bool ok = WriteAll(file.Get(), content) && ::FlushFileBuffers(file.Get());
    ok = file.Close() && ok;
    if (ok) {
        ok = ::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    }
    if (!ok) ::DeleteFileW(temporary.c_str());
    return ok;
}

}  // namespace

bool ReplaceFileContent(const std::string& path, std::string_view content) { return Replace(path, content, false); }

bool ReplaceOrRewriteFileContent(const std::string& path, std::string_view content) {
    return Replace(path, content, true);
}

bool ReadWholeFile(const std::string& path, std::string& content) {
    std::wstring wide;
    if (!WidenPath(path, wide)) return false;
    // A directory cannot be opened without FILE_FLAG_BACKUP_SEMANTICS.
    FileHandle file(::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.Valid()) return false;
    std::string bytes;
    LARGE_INTEGER size{};
    if (::GetFileType(file.Get()) == FILE_TYPE_DISK && ::GetFileSizeEx(file.Get(), &size) && size.QuadPart > 0 &&
        static_cast<unsigned long long>(size.QuadPart) < bytes.max_size()) {
        bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    }
    std::vector<char> buffer(65536);
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) return false;
        if (got == 0) break;
        bytes.append(buffer.data(), got);
    }
    content = std::move(bytes);
    return true;
}

std::string AbsolutePath(const std::string& path) {
    if (path.empty()) {
        const std::string current = CurrentDirectoryWithSeparator();
        return current.empty() ? path : current;
    }
    std::wstring wide;
    if (!win32::Widen(kCodePage1252, path, wide)) return path;
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (length == 0) return path;
        if (length < buffer.size()) {
            std::string absolute;
            if (!win32::NarrowTo1252(std::wstring_view(buffer.data(), length), absolute)) return path;
            return absolute;
        }
        buffer.resize(length);
    }
}

std::string CurrentDirectoryWithSeparator() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0) return {};
        if (length < buffer.size()) return DirectoryWithSeparator(std::wstring_view(buffer.data(), length));
        buffer.resize(length);
    }
}

std::string HomeDirectoryWithSeparator() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetEnvironmentVariableW(L"USERPROFILE", buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) break;  // unset or empty
        if (length < buffer.size()) return DirectoryWithSeparator(std::wstring_view(buffer.data(), length));
        buffer.resize(length);
    }
    PWSTR profile = nullptr;
    std::string home;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &profile)) && profile != nullptr) {
        home = DirectoryWithSeparator(profile);
    }
    ::CoTaskMemFree(profile);
    return home;
}

// The profile directory is the user's own: other users cannot read it.
std::string PrivateWorkDirectory() { return HomeDirectoryWithSeparator(); }

bool RestrictToOwner(const std::string& /*path*/) { return true; }

std::string AbsoluteDirectoryPath(const std::string& path) { return WithSeparator(AbsolutePath(path)); }

bool IsDirectoryWithSeparator(const std::string& directory) {
    std::wstring wide;
    if (!WidenPath(directory, wide) || !IsSeparator(wide.back())) return false;
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CopyFileReplacing(const std::string& source, const std::string& target) {
    std::wstring from;
    std::wstring to;
    if (!WidenPath(source, from) || !WidenPath(target, to)) return false;
    const DWORD attributes = ::GetFileAttributesW(from.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
    // Copied beside the target first, so that a failure leaves the old target.
    std::wstring temporary;
    {
        FileHandle reserved(CreateTemporaryBeside(to, FILE_ATTRIBUTE_NORMAL, temporary));
        if (!reserved.Valid()) return false;
    }
    bool ok = ::CopyFileW(from.c_str(), temporary.c_str(), FALSE) != FALSE;
    // CopyFileW carries the source's attributes; a read-only copy could be
    // neither replaced nor removed by the next copy.
    if (ok) {
        const DWORD copied = ::GetFileAttributesW(temporary.c_str());
        if (copied != INVALID_FILE_ATTRIBUTES && (copied & FILE_ATTRIBUTE_READONLY) != 0) {
            ok = ::SetFileAttributesW(temporary.c_str(), copied & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)) != FALSE;
        }
    }
    if (ok) ok = ::MoveFileExW(temporary.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
    if (!ok) ::DeleteFileW(temporary.c_str());
    return ok;
}

bool RemoveFile(const std::string& path) {
    std::wstring wide;
    // A path the system cannot be given names no file.
    if (!WidenPath(path, wide)) return true;
    if (::DeleteFileW(wide.c_str())) return true;
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::unique_ptr<ReplacementFile> ReplacementFile::Create(const std::string& target) {
    std::wstring wide;
    if (!WidenPath(target, wide) || IsSeparator(wide.back()) || wide.back() == L':') return nullptr;
    std::wstring temporary;
    const HANDLE file = CreateTemporaryBeside(wide, FILE_ATTRIBUTE_NORMAL, temporary);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    // The temporary name is the target's own text with an ASCII suffix, so it
    // always has a Windows-1252 form; a failure here is still handled.
    std::string narrow;
    if (!win32::NarrowTo1252(temporary, narrow)) {
        ::CloseHandle(file);
        ::DeleteFileW(temporary.c_str());
        return nullptr;
    }
    TrackTemporaryFile(narrow);
    return std::unique_ptr<ReplacementFile>(
        new ReplacementFile(reinterpret_cast<std::intptr_t>(file), target, std::move(narrow)));
}

ReplacementFile::~ReplacementFile() {
    if (open_) ::CloseHandle(AsHandle(handle_));
    std::wstring temporary;
    if (!temporaryPath_.empty() && WidenPath(temporaryPath_, temporary)) ::DeleteFileW(temporary.c_str());
    if (!temporaryPath_.empty()) ForgetTemporaryFile(temporaryPath_);
}

bool ReplacementFile::Write(std::string_view bytes) {
    if (!open_ || failed_) return false;
    failed_ = !WriteAll(AsHandle(handle_), bytes);
    return !failed_;
}

bool ReplacementFile::Close() {
    if (open_) {
        open_ = false;
        if (!::CloseHandle(AsHandle(handle_))) failed_ = true;
    }
    return !failed_;
}

bool ReplacementFile::Commit() {
    if (temporaryPath_.empty()) return false;  // committed or failed already
    std::wstring temporary;
    std::wstring target;
    const bool widened = WidenPath(temporaryPath_, temporary) && WidenPath(target_, target);
    const bool ok = Close() && widened &&
                    ::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
    if (!ok && widened) ::DeleteFileW(temporary.c_str());
    ForgetTemporaryFile(temporaryPath_);
    temporaryPath_.clear();
    return ok;
}

std::unique_ptr<InputFile> InputFile::Open(const std::string& path, bool /*followLinks*/) {
    std::wstring wide;
    if (!WidenPath(path, wide)) return nullptr;
    // Opening a directory fails without FILE_FLAG_BACKUP_SEMANTICS.
    const HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER size{};
    BY_HANDLE_FILE_INFORMATION information{};
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileSizeEx(file, &size) ||
        !::GetFileInformationByHandle(file, &information)) {
        ::CloseHandle(file);
        return nullptr;
    }
    const FileIdentity identity{information.dwVolumeSerialNumber,
                                (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
    return std::unique_ptr<InputFile>(
        new InputFile(reinterpret_cast<std::intptr_t>(file), static_cast<std::uint64_t>(size.QuadPart), identity));
}

// The profile directory is the user's alone already: its files are reached by path.
std::unique_ptr<PrivateDirectory> PrivateDirectory::Open() { return OpenAt(PrivateWorkDirectory()); }

std::unique_ptr<PrivateDirectory> PrivateDirectory::OpenAt(const std::string& path) {
    if (path.empty()) return nullptr;
    return std::unique_ptr<PrivateDirectory>(new PrivateDirectory(0, WithSeparator(path)));
}

PrivateDirectory::~PrivateDirectory() = default;

bool PrivateDirectory::WriteCopy(const std::string& name, InputFile& from) {
    std::wstring wide;
    if (name.empty() || name.find_first_of("\\/:") != std::string::npos || !WidenPath(path_ + name, wide)) return false;
    FileHandle out(::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out.Valid()) return false;
    bool ok = CopyRest(from, [&out](std::string_view piece) { return WriteAll(out.Get(), piece); });
    ok = out.Close() && ok;
    if (!ok) ::DeleteFileW(wide.c_str());
    return ok;
}

std::unique_ptr<InputFile> PrivateDirectory::OpenFile(const std::string& name) { return InputFile::Open(path_ + name); }

bool PrivateDirectory::Remove(const std::string& name) { return RemoveFile(path_ + name); }

InputFile::~InputFile() { ::CloseHandle(AsHandle(handle_)); }

std::ptrdiff_t InputFile::Read(char* buffer, std::size_t capacity) {
    // The count must fit the signed result, on 32 bits too.
    constexpr std::size_t kLargest = 0x7FFFFFFF;
    const DWORD wanted = static_cast<DWORD>(capacity < kLargest ? capacity : kLargest);
    DWORD got = 0;
    if (!::ReadFile(AsHandle(handle_), buffer, wanted, &got, nullptr)) return -1;
    return static_cast<std::ptrdiff_t>(got);
}

}  // namespace zqc::platform
