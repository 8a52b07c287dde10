// The Windows file services against the real file system.

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/file_replace.h"
#include "platform/input_file.h"
#include "platform/paths.h"
#include "platform/tests/win32_temp_dir.h"

namespace zqc::platform {
namespace {

using test::ReadBytes;
using test::Wide;
using test::Win32TemporaryDirectory;
using test::WriteBytes;

// Expected listing when only the target is left in a directory; comparing it with dir.Names()
// exposes a temporary file that a replace left behind.
const std::vector<std::wstring> OnlyPrefs{L"zqc.prefs"};

// A path that cannot be queried gives INVALID_FILE_ATTRIBUTES, which has every bit set, so a check
// for a set bit means something only for a file that exists. The tests that expect a set bit also
// check the file's content.
DWORD AttributesOf(const std::string& path) { return ::GetFileAttributesW(Wide(path).c_str()); }

TEST(Win32ReplaceFileContent, LeavesExactlyTheNewBytesAndNothingElse) {
    const std::string big(3 << 20, 'x');
    // The explicit length keeps the bytes after the inner zero, which a plain C string would drop.
    // Its 19 bytes are the 18 written characters and the literal's closing zero, so this content
    // also ends in a zero byte.
    const std::string cases[] = {"", "one line\r\n", std::string("nul \0 cr \r high \xE9\xFF", 19), big};
    for (const bool existed : {false, true}) {
        for (const std::string& content : cases) {
            SCOPED_TRACE(testing::Message() << "existed " << existed << ", " << content.size() << " bytes");
            // Each of the eight combinations gets a fresh directory, so the listing below shows
            // only what this one call made.
            Win32TemporaryDirectory dir;
            const std::string path = dir.File("zqc.prefs");
            // A longer old file shows that the new one is cut after its own end.
            if (existed) WriteBytes(path, std::string(big.size() + 10, 'o'));
            ASSERT_TRUE(ReplaceFileContent(path, content));
            EXPECT_EQ(ReadBytes(path), content);
            EXPECT_EQ(dir.Names(), OnlyPrefs);
        }
    }
}

TEST(Win32ReplaceFileContent, FailedRenameKeepsOldFileAndRemovesTemporary) {
    Win32TemporaryDirectory dir;
    const std::string path = dir.File("zqc.prefs");
    WriteBytes(path, "old");
    // Another program reads the file and shares it for writing but not for
    // deletion: the probe for writing passes, the rename over it fails once
    // the new content is on disk.
    const HANDLE reader = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // The result is kept and checked only after the handle is closed, so the reader is out of the
    // way when the file is read back and the directory removed.
    const bool replaced = ReplaceFileContent(path, std::string(100000, 'n'));
    ::CloseHandle(reader);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_EQ(dir.Names(), OnlyPrefs);

    // The same path succeeds now, which ties the failure above to the open handle and not to the
    // path or the directory.
    EXPECT_TRUE(ReplaceFileContent(path, "new")) << "once the file is free again";
    EXPECT_EQ(ReadBytes(path), "new");
}

TEST(Win32ReplaceFileContent, ReadOnlyFileIsNotReplaced) {
    Win32TemporaryDirectory dir;
    const std::string path = dir.File("zqc.prefs");
    WriteBytes(path, "old");
    ASSERT_TRUE(::SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(ReplaceFileContent(path, "new"));
    EXPECT_EQ(ReadBytes(path), "old");
    // A refused replace must not strip the attribute on its way to failing.
    EXPECT_NE(AttributesOf(path) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(dir.Names(), OnlyPrefs);
}

TEST(Win32ReplaceFileContent, KeepsTheOldFilesHiddenAttribute) {
    Win32TemporaryDirectory dir;
    const std::string path = dir.File("zqc.prefs");
    WriteBytes(path, "old");
    ASSERT_TRUE(::SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(ReplaceFileContent(path, "new"));
    EXPECT_EQ(ReadBytes(path), "new");
    EXPECT_NE(AttributesOf(path) & FILE_ATTRIBUTE_HIDDEN, 0u);

    // The counterpart: with no old file to take attributes from, the new one must come out neither
    // hidden nor read-only.
    const std::string plain = dir.File("plain");
    ASSERT_TRUE(ReplaceFileContent(plain, "first"));
    EXPECT_EQ(AttributesOf(plain) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY), 0u);
}

TEST(Win32ReplaceFileContent, FailsWhereNoFileCanBeMade) {
    Win32TemporaryDirectory dir;
    WriteBytes(dir.File("plain"), "a file, not a directory");
    ASSERT_TRUE(::CreateDirectoryW(Wide(dir.File("folder")).c_str(), nullptr));
    // In turn: a file used as a folder, a missing folder, an existing folder as the target, the
    // same with a closing backslash, and an empty path. The last case has a length of 7 for the
    // zero byte and the six characters after it.
    const std::string cases[] = {
        dir.File("plain\\zqc.prefs"), dir.File("missing\\zqc.prefs"), dir.File("folder"), dir.File("folder\\"), "",
        // Cut at the zero byte, the path would name another file.
        dir.File("cut") + std::string("\0.prefs", 7),
    };
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(ReplaceFileContent(path, "new"));
    }
    EXPECT_EQ(ReadBytes(dir.File("plain")), "a file, not a directory");
    // A file named "cut" would show up here if the path had been shortened at its zero byte. The
    // comparison is ordered, so folder must come before plain.
    EXPECT_EQ(dir.Names(), (std::vector<std::wstring>{L"folder", L"plain"}));
}

TEST(Win32ReplaceFileContent, PathsAreWindows1252) {
    Win32TemporaryDirectory dir;
    // "é", "€" and "œ" in Windows-1252; "€" and "œ" differ from ISO-8859-1.
    ASSERT_TRUE(ReplaceFileContent(dir.File("caf\xE9 \x80\x9C.prefs"), "bytes"));
    // The listing is UTF-16, so it shows the name the file system really holds: byte E9 became
    // U+00E9, 80 became U+20AC and 9C became U+0153.
    EXPECT_EQ(dir.Names(), std::vector<std::wstring>{L"caf\u00E9 \u20AC\u0153.prefs"});
    std::string content;
    // Reading through the same narrow path shows that reading and replacing convert names alike.
    ASSERT_TRUE(ReadWholeFile(dir.File("caf\xE9 \x80\x9C.prefs"), content));
    EXPECT_EQ(content, "bytes");
}

TEST(Win32ReadWholeFile, ReadsEveryByteOrFails) {
    Win32TemporaryDirectory dir;
    // Nine bytes with a zero, a line end and a UTF-8 byte order mark inside: text-mode
    // translation, or stopping at the zero, would change them.
    const std::string bytes("a\0b\r\n\xEF\xBB\xBF\xFF", 9);
    WriteBytes(dir.File("bytes"), bytes);
    WriteBytes(dir.File("empty"), "");
    ASSERT_TRUE(::CreateDirectoryW(Wide(dir.File("folder")).c_str(), nullptr));

    std::string content = "stale";
    ASSERT_TRUE(ReadWholeFile(dir.File("bytes"), content));
    EXPECT_EQ(content, bytes);
    // content still holds the nine bytes of the read before, so an empty file has to clear it, not
    // merely append nothing.
    ASSERT_TRUE(ReadWholeFile(dir.File("empty"), content));
    EXPECT_EQ(content, "");
    content = "stale";
    EXPECT_FALSE(ReadWholeFile(dir.File("missing"), content));
    EXPECT_FALSE(ReadWholeFile(dir.File("folder"), content));
    EXPECT_EQ(content, "stale") << "a failed read leaves content alone";
}

// Moves into a directory for the object's lifetime.
class ScopedCurrentDirectory {
public:
    // A constructor cannot report failure by a return value, so the outcome goes to moved_; a test
    // must check Moved() before it relies on the current directory.
    explicit ScopedCurrentDirectory(const std::string& path) {
        wchar_t old[MAX_PATH];
        const DWORD length = ::GetCurrentDirectoryW(MAX_PATH, old);
        old_.assign(old, length);
        moved_ = ::SetCurrentDirectoryW(Wide(path).c_str()) != FALSE;
    }
    ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
    ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;
    ~ScopedCurrentDirectory() { ::SetCurrentDirectoryW(old_.c_str()); }
    bool Moved() const { return moved_; }

private:
    std::wstring old_;
    bool moved_ = false;
};

TEST(Win32CurrentDirectory, EndsWithOneBackslashAndPrefixesRelativePaths) {
    Win32TemporaryDirectory dir;
    {
        // Declared after dir and so destroyed before it: the process has left the directory by the
        // time it is removed, and Windows does not remove a process's current directory.
        const ScopedCurrentDirectory inside(dir.Path());
        ASSERT_TRUE(inside.Moved());
        EXPECT_EQ(CurrentDirectoryWithSeparator(), dir.Path() + "\\");
        EXPECT_EQ(AbsolutePath("zqc.prefs"), dir.Path() + "\\zqc.prefs");
        EXPECT_EQ(AbsolutePath("C:\\elsewhere\\zqc.prefs"), "C:\\elsewhere\\zqc.prefs");
    }
    // A drive root already ends in a backslash, so none may be added here, unlike for the folder
    // above.
    const ScopedCurrentDirectory root("C:\\");
    ASSERT_TRUE(root.Moved());
    EXPECT_EQ(CurrentDirectoryWithSeparator(), "C:\\");
    EXPECT_EQ(AbsolutePath("zqc.prefs"), "C:\\zqc.prefs");
}

// Sets (or, given nullopt, removes) a variable of the process's environment
// block, the one the Win32 API reads, for the object's lifetime.
class ScopedWin32Variable {
public:
    ScopedWin32Variable(const wchar_t* name, const std::optional<std::wstring>& value) : name_(name) {
        wchar_t old[32768];
        const DWORD length = ::GetEnvironmentVariableW(name, old, 32768);
        // On success the length leaves out the terminating zero. When it is 0 there is nothing to
        // keep, old_ stays nullopt and the destructor removes the variable.
        if (length > 0 && length < 32768) old_ = std::wstring(old, length);
        ::SetEnvironmentVariableW(name, value ? value->c_str() : nullptr);
    }
    ScopedWin32Variable(const ScopedWin32Variable&) = delete;
    ScopedWin32Variable& operator=(const ScopedWin32Variable&) = delete;
    ~ScopedWin32Variable() { ::SetEnvironmentVariableW(name_, old_ ? old_->c_str() : nullptr); }

private:
    // Only the pointer is kept and the destructor uses it again, so the name must outlive the
    // object; the string literals passed here do.
    const wchar_t* name_;
    std::optional<std::wstring> old_;
};

TEST(Win32HomeDirectory, ComesFromUserProfileElseTheProfileFolder) {
    std::string fromFolder;
    {
        // The inner block puts the variable back before the cases run. What is found without it
        // becomes the expected result for the empty value below.
        const ScopedWin32Variable unset(L"USERPROFILE", std::nullopt);
        fromFolder = HomeDirectoryWithSeparator();
    }
    // Has to stop the test, because back() on an empty string is undefined.
    ASSERT_FALSE(fromFolder.empty()) << "the profile folder is known without the variable";
    EXPECT_EQ(fromFolder.back(), '\\');
    EXPECT_EQ(fromFolder.find("\\\\"), std::string::npos) << fromFolder;

    struct Case {
        std::optional<std::wstring> profile;
        std::string expected;
    };
    // A missing closing backslash is added and a present one is not doubled. U+00E9 narrows to the
    // single byte E9, while a name that cannot be narrowed gives an empty result, not the profile
    // folder.
    const Case cases[] = {
        {L"C:\\Users\\someone", "C:\\Users\\someone\\"},
        {L"C:\\Users\\someone\\", "C:\\Users\\someone\\"},
        {L"C:\\Users\\Ren\u00E9", "C:\\Users\\Ren\xE9\\"},
        // No Windows-1252 form: a narrowed path would name another folder.
        {L"C:\\Users\\\u0141ukasz", ""},
        {L"", fromFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const ScopedWin32Variable profile(L"USERPROFILE", c.profile);
        EXPECT_EQ(HomeDirectoryWithSeparator(), c.expected);
    }
}

TEST(Win32CopyFileReplacing, CopiesOverTheTargetAndLeavesAWritableCopy) {
    Win32TemporaryDirectory dir;
    const std::string source = dir.File("source");
    const std::string target = dir.File("target");
    WriteBytes(source, "first");
    WriteBytes(target, "old");
    // The system's file copy carries attributes over, so a read-only source is what could leave a
    // read-only target.
    ASSERT_TRUE(::SetFileAttributesW(Wide(source).c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(CopyFileReplacing(source, target));
    EXPECT_EQ(ReadBytes(target), "first");
    EXPECT_EQ(AttributesOf(target) & FILE_ATTRIBUTE_READONLY, 0u) << "the next copy must be able to replace it";

    // The source must be writable again before WriteBytes can give it new content.
    ASSERT_TRUE(::SetFileAttributesW(Wide(source).c_str(), FILE_ATTRIBUTE_NORMAL));
    WriteBytes(source, "second");
    ASSERT_TRUE(CopyFileReplacing(source, target));
    EXPECT_EQ(ReadBytes(target), "second");
    // Removing the target first lets the failing copies below show that they create none.
    EXPECT_TRUE(RemoveFile(target));
    EXPECT_EQ(dir.Names(), std::vector<std::wstring>{L"source"});

    EXPECT_FALSE(CopyFileReplacing(dir.File("missing"), target));
    EXPECT_FALSE(CopyFileReplacing(dir.Path(), target)) << "a directory is no regular file";
    EXPECT_EQ(dir.Names(), std::vector<std::wstring>{L"source"});
}

TEST(Win32RemoveFile, TrueWhenNoFileIsLeft) {
    Win32TemporaryDirectory dir;
    WriteBytes(dir.File("file"), "bytes");
    EXPECT_TRUE(RemoveFile(dir.File("file")));
    EXPECT_TRUE(RemoveFile(dir.File("file"))) << "already gone";
    // A missing parent folder counts as success too, since no file can be left there.
    EXPECT_TRUE(RemoveFile(dir.File("missing\\file")));
    EXPECT_TRUE(dir.Names().empty());
}

TEST(Win32InputFile, ReadsAFileInPiecesAndRefusesADirectory) {
    Win32TemporaryDirectory dir;
    // More than one buffer: 70000 bytes are 17 times 4096 and 368 over, so the loop needs at least
    // 18 reads.
    const std::string bytes(70000, 'b');
    WriteBytes(dir.File("file"), bytes);
    const auto input = InputFile::Open(dir.File("file"));
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->Size(), bytes.size());
    std::string read;
    char buffer[4096];
    std::ptrdiff_t got = 0;
    while ((got = input->Read(buffer, sizeof buffer)) > 0) read.append(buffer, static_cast<std::size_t>(got));
    // The loop stops at any result that is not positive; this tells the end of the file from a
    // failed read.
    EXPECT_EQ(got, 0);
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(InputFile::Open(dir.Path()), nullptr);
    EXPECT_EQ(InputFile::Open(dir.File("missing")), nullptr);
}

}  // namespace
}  // namespace zqc::platform
