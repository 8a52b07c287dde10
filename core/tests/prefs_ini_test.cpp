/*
 * Checks the preferences file format and the life of an IniFile: content comes in by Parse, Open
 * or Create, a group is selected, keys are read or written, and Serialize or Close gives the
 * bytes. The read and write tables work in memory, one content and one key per row. The Close
 * tests use a temporary directory and compare bytes, and where a rewrite matters also modification
 * times, to tell an untouched file from one rewritten with care or by accident.
 */
#include "core/ini_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "core/tests/prefs_fixture.h"

namespace zqc {
namespace {

using test::ReadBytes;
using test::TemporaryDirectory;
using test::WriteBytes;

// No row below holds either default as a value, so getting one back means the key was not found.
// The number differs from 0 because a word such as "many" already reads as 0.
constexpr std::string_view kDefaultText = "(default)";
constexpr std::int32_t kDefaultInteger = -99;

struct ReadCase {
    const char* label;
    std::string content;
    std::string group;
    std::string key;
    std::string text;      ///< what ReadText gives, kDefaultText when absent
    std::int32_t integer;  ///< what ReadInteger gives
};

TEST(IniFileRead, FindsKeysByTheLineRules) {
    const std::string absent(kDefaultText);
    // The first match wins, for groups as for keys: with [G] followed by [g], only [G] is
    // searched, so a Key in [g] counts as absent. The UTF-8 mark decides how bytes are read: C3 A9
    // stays two bytes without it and becomes the single byte E9 with it.
    const ReadCase cases[] = {
        {"plain", "[General]\r\nKey = value\r\n", "General", "Key", "value", 0},
        {"lower-case group and key, no blanks", "[general]\r\nkey=25\r\n", "General", "KEY", "25", 25},
        {"blanks and tabs around", "\t [General]\r\n \tKey \t=\t  v w  \r\n", "General", "Key", "v w", 0},
        {"further equals sign in the value", "[G]\r\nKey = a=b\r\n", "G", "Key", "a=b", 0},
        {"empty value is not the default", "[G]\r\nKey =\r\n", "G", "Key", "", 0},
        {"no equals sign: empty value", "[G]\r\nKey\r\n", "G", "Key", "", 0},
        {"word reads as 0", "[G]\r\nKey = many\r\n", "G", "Key", "many", 0},
        {"number, then other text", "[G]\r\nKey = -12px\r\n", "G", "Key", "-12px", -12},
        {"plus sign", "[G]\r\nKey = +7\r\n", "G", "Key", "+7", 7},
        {"blank inside a key name", "[G]\r\nPref Key  = x\r\n", "G", "pref key", "x", 0},
        {"first of two keys", "[G]\r\nKey = 1\r\nkey = 2\r\n", "G", "Key", "1", 1},
        {"group line without ]", "[General\r\nKey = 3\r\n", "General", "Key", "3", 3},
        {"text after ] ignored", "[General] old\r\nKey = 4\r\n", "General", "Key", "4", 4},
        {"LF, CR and runs of both end lines", "[G]\nA = 1\rKey = 5\r\r\n\nB = 2", "G", "Key", "5", 5},
        {"key before the first group never seen", "Key = 6\r\n[G]\r\n", "G", "Key", absent, kDefaultInteger},
        {"second group of the name never seen", "[G]\r\nA = 1\r\n[g]\r\nKey = 7\r\n", "G", "Key", absent,
         kDefaultInteger},
        {"key of another group", "[Other]\r\nKey = 8\r\n[G]\r\n", "G", "Key", absent, kDefaultInteger},
        {"group name is not trimmed", "[ G ]\r\nKey = 9\r\n", "G", "Key", absent, kDefaultInteger},
        {"comment is not a key", "[G]\r\n;Key = 10\r\n", "G", "Key", absent, kDefaultInteger},
        {"missing group", "", "G", "Key", absent, kDefaultInteger},
        {"no mark: bytes as they are", "[G]\r\nKey = caf\xC3\xA9\r\n", "G", "Key", "caf\xC3\xA9", 0},
        {"mark: ISO-8859-1 letter from UTF-8", "\xEF\xBB\xBF[G]\r\nKey = caf\xC3\xA9\r\n", "G", "Key",
         "caf\xE9", 0},
        {"mark: outside ISO-8859-1 is ?", "\xEF\xBB\xBF[G]\r\nKey = \xE2\x82\xAC 1\r\n", "G", "Key", "? 1",
         0},
        {"mark: group name from UTF-8", "\xEF\xBB\xBF\r\n[G\xC3\xA9n\xC3\xA9ral]\r\nKey = 11\r\n",
         "G\xE9n\xE9ral", "Key", "11", 11},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.label);
        IniFile ini;
        ini.Parse(c.content);
        ini.SelectGroup(c.group);
        EXPECT_EQ(ini.ReadText(c.key, kDefaultText), c.text);
        EXPECT_EQ(ini.ReadInteger(c.key, kDefaultInteger), c.integer);
        // Tells an empty value from a missing key: "Key =" reads as an empty text, yet HasKey must
        // be true.
        EXPECT_EQ(ini.HasKey(c.key), c.text != absent);
    }
}

// The stray key before [G] and the key inside it are both out of reach until SelectGroup is
// called. A write at this point is dropped and does not mark the content as changed.
TEST(IniFileRead, NothingIsReadBeforeAGroupIsSelected) {
    IniFile ini;
    ini.Parse("Key = stray\r\n[G]\r\nKey = 1\r\n");
    EXPECT_EQ(ini.ReadText("Key", kDefaultText), kDefaultText);
    ini.WriteText("Key", "ignored");
    EXPECT_FALSE(ini.Changed());
}

// 99999999999 lies above 2147483647 and must stop there instead of wrapping round to an unrelated
// number; the negative value stops at -2147483648 in the same way.
TEST(IniFileRead, IntegersSaturateAtThe32BitRange) {
    IniFile ini;
    ini.Parse("[G]\r\nBig = 99999999999\r\nSmall = -99999999999\r\n");
    ini.SelectGroup("G");
    EXPECT_EQ(ini.ReadInteger("Big", 0), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(ini.ReadInteger("Small", 0), std::numeric_limits<std::int32_t>::min());
}

struct WriteCase {
    const char* label;
    std::string content;
    std::string group;
    std::string key;
    std::string value;
    std::string expected;  ///< the bytes written at Close
};

// One write reformats the whole content: "X=1" comes out as "X = 1" though only another key was
// written. A new key goes after the last line of its group, so New lands below "; note" and above
// [B]. Each line-end byte in a value becomes one blank, so "a\r\nb" gives two blanks; left in, it
// would split the value into a second line.
TEST(IniFileWrite, PlacesKeysAndRewritesEveryLine) {
    const WriteCase cases[] = {
        {"in place, in the writer's case, group line keeps its case",
         "[general]\r\n; c\r\nprefkey=1\r\nOther=2\r\n", "General", "PrefKey", "9",
         "[general]\r\n; c\r\nPrefKey = 9\r\nOther = 2\r\n"},
        {"new key after the group's last line, comments included", "[A]\r\nX=1\r\n; note\r\n[B]\r\nY=2\r\n",
         "a", "New", "v", "[A]\r\nX = 1\r\n; note\r\nNew = v\r\n[B]\r\nY = 2\r\n"},
        {"new group at the end", "[A]\r\nX=1", "B", "K", "v", "[A]\r\nX = 1\r\n[B]\r\nK = v\r\n"},
        {"empty value", "", "G", "K", "", "[G]\r\nK = \r\n"},
        {"first of two groups of the name", "[G]\r\n[g]\r\nK=old\r\n", "G", "K", "new",
         "[G]\r\nK = new\r\n[g]\r\nK = old\r\n"},
        {"keys before any group kept, untouched", "K=stray\r\n[G]\r\n", "G", "K", "v",
         "K = stray\r\n[G]\r\nK = v\r\n"},
        {"empty lines dropped, comments normalised", "\r\n;a\r\n;  b\r\n   \r\n[G]\r\n\r\n", "G", "K", "v",
         "; a\r\n;  b\r\n[G]\r\nK = v\r\n"},
        {"trailing blanks of a held value kept", "[G]\r\nU =  kept  \r\n", "G", "K", "v",
         "[G]\r\nU = kept  \r\nK = v\r\n"},
        {"line ends in a written value become blanks", "[G]\r\n", "G", "K", "a\r\nb",
         "[G]\r\nK = a  b\r\n"},
        {"group line gets its ], loses what followed", "[G\r\n[H] x\r\n", "H", "K", "v",
         "[G]\r\n[H]\r\nK = v\r\n"},
        {"mark kept with its empty line; UTF-8 out again",
         "\xEF\xBB\xBF[G]\r\nU = caf\xC3\xA9 \xE2\x82\xAC\r\n", "G", "K", "\xE9t\xE9",
         "\xEF\xBB\xBF\r\n[G]\r\nU = caf\xC3\xA9 ?\r\nK = \xC3\xA9t\xC3\xA9\r\n"},
        {"mark bytes after blanks do not make the rewrite UTF-8",
         "  \xEF\xBB\xBFx=1\r\n[G]\r\nU = \xE9\r\n", "G", "K", "v",
         " \xEF\xBB\xBFx = 1\r\n[G]\r\nU = \xE9\r\nK = v\r\n"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.label);
        IniFile ini;
        ini.Parse(c.content);
        ini.SelectGroup(c.group);
        ini.WriteText(c.key, c.value);
        // Serialize gives the bytes without a bound file, so the rows need no directory.
        EXPECT_EQ(ini.Serialize(), c.expected);
    }
}

TEST(IniFileWrite, KeysWrittenIntoANewFileKeepTheirOrder) {
    TemporaryDirectory dir;
    const std::string path = dir.File("new.prefs");
    IniFile ini;
    ini.Create(path);
    ini.SelectGroup("G");
    ini.WriteInteger("A", -5);
    // The smallest value has no positive counterpart in 32 bits, so writing it as a minus sign and
    // the negated number would overflow.
    ini.WriteInteger("B", std::numeric_limits<std::int32_t>::min());
    ini.SelectGroup("H");
    ini.WriteText("C", "x");
    // Going back to G must find the existing group: D belongs after B and before [H], not in a
    // second [G] at the end.
    ini.SelectGroup("G");
    ini.WriteInteger("D", 0);
    ASSERT_TRUE(ini.Close());
    EXPECT_EQ(ReadBytes(path), "[G]\r\nA = -5\r\nB = -2147483648\r\nD = 0\r\n[H]\r\nC = x\r\n");
}

// The file's modification time: a rewrite (a new file put in its place)
// changes it.
using FileStamp = std::filesystem::file_time_type;

FileStamp StampOf(const std::string& path) {
    std::error_code error;
    const FileStamp stamp = std::filesystem::last_write_time(path, error);
    // The error_code overload does not throw, so a failure is recorded here and the test goes on
    // with the stamp it got.
    EXPECT_FALSE(error) << path << ": " << error.message();
    return stamp;
}

// Puts the modification time far in the past, so that a rewrite shows
// whatever the clock's resolution.
void Age(const std::string& path) {
    std::error_code error;
    std::filesystem::last_write_time(path, StampOf(path) - std::chrono::hours(24 * 365 * 20), error);
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but continues.
    ASSERT_FALSE(error) << path << ": " << error.message();
}

TEST(IniFileClose, LeavesTheFileAsItWasWhenNothingWasWritten) {
    TemporaryDirectory dir;
    const std::string path = dir.File("zqc.prefs");
    const std::string bytes = test::FixtureBytes("hand_edited.prefs");
    WriteBytes(path, bytes);
    Age(path);
    // Taken after Age, which moves the time itself.
    const FileStamp before = StampOf(path);

    IniFile ini;
    ASSERT_TRUE(ini.Open(path));
    ini.SelectGroup("General");
    EXPECT_EQ(ini.ReadInteger("PreferencePostShow", 0), 25);
    EXPECT_TRUE(ini.Close());
    EXPECT_EQ(ReadBytes(path), bytes);
    // Equal bytes alone would not rule out a rewrite with the same content; the unchanged old
    // stamp does.
    EXPECT_TRUE(StampOf(path) == before);
}

TEST(IniFileClose, RewritesOnAnyWriteEvenOfTheSameValue) {
    TemporaryDirectory dir;
    const std::string path = dir.File("zqc.prefs");
    WriteBytes(path, "[G]\r\n\r\nK=v\r\n");
    Age(path);
    const FileStamp before = StampOf(path);

    IniFile ini;
    ASSERT_TRUE(ini.Open(path));
    ini.SelectGroup("G");
    // Writes back the value just read. The call itself marks the content as changed, with no
    // comparison of values, and the rewrite shows in the dropped empty line and in "K = v".
    ini.WriteText("K", ini.ReadText("K", ""));
    EXPECT_TRUE(ini.Changed());
    EXPECT_TRUE(ini.Close());
    EXPECT_EQ(ReadBytes(path), "[G]\r\nK = v\r\n");
    EXPECT_FALSE(StampOf(path) == before);
}

// Takes one object through four rounds: a read after a failed Open, a write after a failed Open,
// Create with no write, and Create with a write. Only the last may leave a file.
TEST(IniFileClose, MakesNoFileUnlessSomethingWasWrittenToABoundFile) {
    TemporaryDirectory dir;
    const std::string path = dir.File("zqc.prefs");
    IniFile ini;
    EXPECT_FALSE(ini.Open(path));
    ini.SelectGroup("G");
    EXPECT_EQ(ini.ReadText("K", kDefaultText), kDefaultText);
    EXPECT_TRUE(ini.Close()) << "a read of a missing file is no failure";

    // Without Create, a failed Open binds no file: the write is lost.
    EXPECT_FALSE(ini.Open(path));
    ini.SelectGroup("G");
    ini.WriteText("K", "v");
    EXPECT_FALSE(ini.Close());

    // The write lost in the round before must not come back: after Create there is nothing to
    // save, so Close succeeds and the directory stays empty.
    ini.Create(path);
    EXPECT_TRUE(ini.Close());
    EXPECT_EQ(test::DirectoryNames(dir.Path()), std::vector<std::string>{});

    ini.Create(path);
    ini.SelectGroup("G");
    ini.WriteText("K", "v");
    EXPECT_TRUE(ini.Close());
    EXPECT_EQ(ReadBytes(path), "[G]\r\nK = v\r\n");
}

TEST(IniFileClose, ReportsAFileThatCannotBeWritten) {
    TemporaryDirectory dir;
    WriteBytes(dir.File("plain"), "not a directory");
    IniFile ini;
    // "plain" is a file, so no path below it can be made, whatever rights the test runs with. The
    // test learns of the failure from Close.
    ini.Create(dir.File("plain/zqc.prefs"));
    ini.SelectGroup("G");
    ini.WriteText("K", "v");
    EXPECT_FALSE(ini.Close());
    // The file standing in the way must keep its content.
    EXPECT_EQ(ReadBytes(dir.File("plain")), "not a directory");
}

}  // namespace
}  // namespace zqc
