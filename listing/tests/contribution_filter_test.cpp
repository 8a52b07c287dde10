/*
 * Drives the list filter and the row builders with small libraries made in memory. Records are
 * built as text with usable defaults, changed where a test needs it, and then loaded into a
 * library, so the filter works on facts derived by the real loading code. Filter results are
 * compared as record indexes, newest first, which checks both the selection and its order. The
 * icon and column tests fill a Contribution directly instead. The category list tests also depend
 * on the process-wide language, which their fixture restores.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/language.h"
#include "protocol/contribution.h"
#include "listing/contribution_filter.h"
#include "core/tests/text_pair_checks.h"
#include "tests/support/list_records.h"

namespace zqc {
namespace {

// The defaults pass each system box and sit in category row 17, so a test only changes the field
// it is about. The stamp goes into the names and the short description but not into date, which is
// the same for every record.
test::RecordText Record(const std::string& stamp) {
    test::RecordText record;
    record.xmlfile = "C" + stamp + ".000.xml";
    record.hostfile = "C" + stamp + ".000.bin";
    record.file = "demo.txt";
    record.date = 1300000000;
    record.contributor = "alice";
    record.zqversion = "4.60";
    record.sdescription = "Short " + stamp;
    record.category = "C013";  // Graphics
    record.tagwindow = "1";
    record.taglinux = "1";
    record.tagmac = "1";
    return record;
}

// count records, oldest (index 0) to newest.
std::vector<test::RecordText> Records(int count) {
    std::vector<test::RecordText> records;
    // Consecutive stamps give each record its own names: index 119 becomes C1300000119.000.xml.
    for (int i = 0; i < count; ++i) records.push_back(Record(std::to_string(1300000000 + i)));
    return records;
}

// A library loaded with records, which keep their order.
ContributionLibrary Library(const std::vector<test::RecordText>& records) {
    ContributionLibrary library;
    test::LoadRecords(library, records);
    return library;
}

ContributionLibrary Library(int count) { return Library(Records(count)); }

// Both ends are included, so Descending(119, 70) holds 50 indexes; from below to gives an empty
// vector.
std::vector<int> Descending(int from, int to) {
    std::vector<int> rows;
    for (int i = from; i >= to; --i) rows.push_back(i);
    return rows;
}

// A PostShow of 0 lifts the limit, where a default ContributionFilter would stop at the 50 most
// recent records. Tests that take the default here see the whole library.
ContributionFilter NoFilter(std::int32_t postShow = 0) {
    ContributionFilter filter;
    filter.postShow = postShow;
    return filter;
}

TEST(ConsideredCountTest, PostShowLimitsTheRecordsConsidered) {
    struct Case {
        std::int32_t records;
        std::int32_t postShow;
        std::int32_t considered;
    };
    // Zero and negative values are different cases: 0 considers all 120 records, while -1
    // considers none. A positive value is capped by the number of records, so 10 records with a
    // PostShow of 50 give 10.
    const Case cases[] = {
        {120, 50, 50}, {120, 0, 120}, {10, 50, 10}, {50, 50, 50}, {120, -1, 0}, {120, -50, 0},
        {0, 50, 0},    {0, 0, 0},     {1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.records << " records, PostShow " << c.postShow);
        EXPECT_EQ(ConsideredCount(c.records, c.postShow), c.considered);
    }
}

TEST(FilterContributionsTest, PostShowListsTheMostRecentNewestFirst) {
    const ContributionLibrary library = Library(120);
    // With 120 records and 50 considered, the walk starts at index 119 and ends at 120 - 50 = 70.
    EXPECT_EQ(FilterContributions(library, NoFilter(50)), Descending(119, 70));
    EXPECT_EQ(FilterContributions(library, NoFilter(0)), Descending(119, 0));
    // The cap to 120 matters here, as an uncapped 500 would carry the walk below index 0.
    EXPECT_EQ(FilterContributions(library, NoFilter(500)), Descending(119, 0));
    EXPECT_TRUE(FilterContributions(library, NoFilter(-1)).empty());
    EXPECT_TRUE(FilterContributions(Library(0), NoFilter(50)).empty());
}

// PostShow picks the records before the other tests run; it is not a number of rows to fill. The
// 70 older records would all pass the Windows box, so a filter that searched further back would
// return more than the 16 multiples of 3 from 72 to 117.
TEST(FilterContributionsTest, OlderRecordsAreNotLookedAtToFillTheList) {
    std::vector<test::RecordText> records = Records(120);
    // Only every third of the 50 most recent, and all the older ones, are for Windows.
    for (int i = 0; i < 120; ++i) records[i].tagwindow = (i < 70 || i % 3 == 0) ? "1" : "0";
    const ContributionLibrary library = Library(records);
    ContributionFilter filter = NoFilter(50);
    filter.checkWindows = true;

    std::vector<int> expected;
    for (int i = 119; i >= 70; --i) {
        if (i % 3 == 0) expected.push_back(i);
    }
    EXPECT_EQ(FilterContributions(library, filter), expected);
}

// A checked box adds both a mark to look for and a mark that excludes. With Windows and Linux
// checked, the Windows mark satisfies the first condition, but the record's Linux "0" still
// excludes it. With no box checked, the system marks are not considered.
TEST(FilterContributionsTest, OperatingSystemBoxes) {
    struct Case {
        bool windowsBox, linuxBox, macBox;
        bool listed;
    };
    // The record is marked for Windows and Mac and not for Linux.
    const Case cases[] = {
        {false, false, false, true}, {true, false, false, true},  {false, false, true, true},
        {true, false, true, true},   {false, true, false, false}, {true, true, false, false},
        {false, true, true, false},  {true, true, true, false},
    };
    std::vector<test::RecordText> records = Records(1);
    records[0].tagwindow = "1";
    records[0].taglinux = "0";
    records[0].tagmac = "1";
    const ContributionLibrary library = Library(records);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "W" << c.windowsBox << " L" << c.linuxBox << " M" << c.macBox);
        ContributionFilter filter = NoFilter();
        filter.checkWindows = c.windowsBox;
        filter.checkLinux = c.linuxBox;
        filter.checkMac = c.macBox;
        EXPECT_EQ(FilterContributions(library, filter).size(), c.listed ? 1u : 0u);
    }
}

TEST(FilterContributionsTest, SystemFlagIsTheLeadingNumberOfTheTag) {
    struct Case {
        const char* tagwindow;
        bool listed;
    };
    // The number read must be exactly 1: leading blanks, a plus sign, a leading zero and trailing
    // text do not matter. With one box checked, "0" and "2" both fail for lack of a yes mark, so
    // this table cannot tell them apart; the next test does.
    const Case cases[] = {
        {"1", true}, {" \t1", true}, {"+1", true}, {"1 yes", true}, {"01", true},
        {"", false}, {"0", false},   {"yes", false}, {"2", false},  {"-1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tagwindow);
        std::vector<test::RecordText> records = Records(1);
        records[0].tagwindow = c.tagwindow;
        const ContributionLibrary library = Library(records);
        ContributionFilter filter = NoFilter();
        filter.checkWindows = true;
        EXPECT_EQ(FilterContributions(library, filter).size(), c.listed ? 1u : 0u);
    }
}

TEST(FilterContributionsTest, FlagNeitherZeroNorOneNeitherMarksNorExcludes) {
    std::vector<test::RecordText> records = Records(1);
    records[0].tagwindow = "1";
    records[0].taglinux = "2";
    const ContributionLibrary library = Library(records);
    ContributionFilter filter = NoFilter();
    filter.checkWindows = true;
    filter.checkLinux = true;
    // Linux "2" sets no excluding mark, so the yes from Windows is enough. With Linux alone
    // checked, nothing says yes and the record drops out.
    EXPECT_EQ(FilterContributions(library, filter), std::vector<int>{0});
    filter.checkWindows = false;
    EXPECT_TRUE(FilterContributions(library, filter).empty());
}

TEST(FilterContributionsTest, ContributorMustMatchExactly) {
    std::vector<test::RecordText> records = Records(5);
    records[0].contributor = "Bob";
    records[1].contributor = "bob";
    records[2].contributor = "Bob ";
    records[3].contributor = "Bob";
    records[4].contributor = "";
    const ContributionLibrary library = Library(records);
    ContributionFilter filter = NoFilter();
    filter.contributor = "Bob";
    EXPECT_EQ(FilterContributions(library, filter), (std::vector<int>{3, 0}));
    // An empty name is a real condition that takes the records without a contributor. Only an
    // optional without a value, as after the reset below, turns the contributor test off.
    filter.contributor = "";
    EXPECT_EQ(FilterContributions(library, filter), std::vector<int>{4});
    // A name the library does not hold ends the filter early with no rows; it must not fall back
    // to listing everyone.
    filter.contributor = "Nobody";
    EXPECT_TRUE(FilterContributions(library, filter).empty());
    filter.contributor.reset();
    EXPECT_EQ(FilterContributions(library, filter), (std::vector<int>{4, 3, 2, 1, 0}));
}

TEST(FilterContributionsTest, CategoryRowTakesTheRecordsOfItsCode) {
    std::vector<test::RecordText> records = Records(5);
    records[0].category = "C032";
    records[1].category = "C999";  // a code that matches no entry
    records[2].category = "C032";
    records[2].contributor = "Bob";
    records[3].category = "c032";
    const ContributionLibrary library = Library(records);
    ContributionFilter filter = NoFilter();

    filter.categoryRow = 37;  // XML
    // Codes are compared with their case, so "c032" does not join row 37. Neither it nor "C999"
    // has a category row of its own, but both still appear under the row for all.
    EXPECT_EQ(FilterContributions(library, filter), (std::vector<int>{2, 0}));
    filter.categoryRow = 17;  // Graphics
    EXPECT_EQ(FilterContributions(library, filter), std::vector<int>{4});
    filter.categoryRow = CategoryRowAll;
    EXPECT_EQ(FilterContributions(library, filter).size(), 5u);

    // Contributor and category apply together.
    filter.categoryRow = 37;
    filter.contributor = "Bob";
    EXPECT_EQ(FilterContributions(library, filter), std::vector<int>{2});
}

TEST(FilterContributionsTest, CodeOnlyRowTakesZorqaSourcesInAnyCase) {
    std::vector<test::RecordText> records = Records(6);
    // Case is ignored here, unlike in the choice of icon, where "demo.ZQ" gets no code icon. A dot
    // in a directory name does not count, so "dir.zq/demo" has no extension.
    const char* files[] = {"demo.ZQ", "demo.zq", "demo.Zqi", "demo.zip", "", "dir.zq/demo"};
    for (int i = 0; i < 6; ++i) records[i].file = files[i];
    const ContributionLibrary library = Library(records);
    ContributionFilter filter = NoFilter();
    filter.categoryRow = CategoryRowCodeOnly;
    EXPECT_EQ(FilterContributions(library, filter), (std::vector<int>{2, 1, 0}));
}

TEST(ContributionRowIconTest, ExactLowerCaseExtensionThenLinkCategory) {
    struct Case {
        const char* file;
        const char* category;
        RowIcon icon;
    };
    // The extension is tried before the category: "site.zip" in C901 keeps the zip icon, while
    // "demo.ZQ" matches no extension there and falls through to the link icon. A closing quote
    // after the extension is ignored.
    const Case cases[] = {
        {"demo.zip", "C013", RowIcon::Zip},   {"help.chm", "C015", RowIcon::Chm},
        {"doc.pdf", "C013", RowIcon::Pdf},    {"demo.zq", "C013", RowIcon::Code},
        {"demo.zqi", "C016", RowIcon::Code},  {"demo.zq\"", "C013", RowIcon::Code},
        {"demo.ZQ", "C013", RowIcon::None},   {"demo.ZIP", "C013", RowIcon::None},
        {"demo.txt", "C013", RowIcon::None},  {"", "C013", RowIcon::None},
        {"dir.zip/demo", "C013", RowIcon::None},
        {"", "C901", RowIcon::Link},          {"site.zip", "C901", RowIcon::Zip},
        {"notes.txt", "C901", RowIcon::Link}, {"demo.ZQ", "C901", RowIcon::Link},
        {"", "c901", RowIcon::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " in " << c.category);
        Contribution record;
        record.file = c.file;
        record.category = c.category;
        EXPECT_EQ(ContributionRowIcon(record), c.icon);
    }
}

TEST(ContributionRowColumnsTest, FiveColumnsWithoutVersionForLinks) {
    Contribution record;
    record.date = 1300000000;
    record.zqversion = "4.60";
    record.sdescription = "Short 1300000000";
    record.category = "C013";
    record.categorylabel = "Graphics";
    record.contributor = "Ren\xE9";
    using Columns = std::vector<std::string>;
    // 1300000000 is 07:06:40 UTC on 13 March 2011, and the column leaves out the seconds. The byte
    // \xE9 must come through unchanged.
    EXPECT_EQ(ContributionRowColumns(record),
              (Columns{"13 03 2011 (07:06)", "4.60", "Short 1300000000", "Ren\xE9", "Graphics"}));
    record.category = "C901";
    record.categorylabel = "Link";
    // zqversion still holds "4.60"; the link category alone blanks the column.
    EXPECT_EQ(ContributionRowColumns(record),
              (Columns{"13 03 2011 (07:06)", "", "Short 1300000000", "Ren\xE9", "Link"}));
    record.date.reset();  // a piece too short to hold the date
    EXPECT_EQ(ContributionRowColumn(record, 0), "");
}

// GoogleTest builds a new fixture for each test, so the language is restored even when a failed
// ASSERT_EQ leaves the test early.
class CategoryListRowsTest : public ::testing::Test {
private:
    test::LanguageScope language_{CurrentLanguage()};  // puts the process's language back
};

TEST_F(CategoryListRowsTest, CountsInBothLanguages) {
    ContributionLibrary library = Library(120);
    library.categories[CategoryRowAll].count = 120;
    library.CodeOnlyCount = 7;
    // Category rows show the counts stored in the library without recounting the records, so
    // numbers set by hand are enough.
    library.categories[2].count = 3;
    library.categories[37].count = 12;

    SetCurrentLanguage(LanguageEnglish);
    const std::vector<std::string> english = CategoryListRows(library);
    // An ASSERT, because the lines below index up to row 37 and would read past the end of a
    // shorter vector.
    ASSERT_EQ(english.size(), 38u);
    EXPECT_EQ(english[0], "Alls (120)");
    // The two blanks are expected: the English text ends in one and the count adds another before
    // its bracket.
    EXPECT_EQ(english[1], "Code Only  (7)");
    EXPECT_EQ(english[2], "Tutorials (3)");
    EXPECT_EQ(english[3], "Templates (0)");
    EXPECT_EQ(english[7], "Audio & AudioCD (0)");
    EXPECT_EQ(english[35], "User Library (Source) (0)");
    EXPECT_EQ(english[37], "XML (12)");

    SetCurrentLanguage(LanguageFrench);
    // The language is read when the rows are built, so the same library gives French rows without
    // being loaded again.
    const std::vector<std::string> french = CategoryListRows(library);
    ASSERT_EQ(french.size(), 38u);
    EXPECT_EQ(french[0], "Tous (120)");
    EXPECT_EQ(french[1], "Code seul (7)");
    EXPECT_EQ(french[2], "Tutorials (3)");  // category names are not translated
}

// Row 0 takes its number from the library's record count, so it stays at 120 while the list itself
// shows 50.
TEST_F(CategoryListRowsTest, AllRowCountsEveryRecordWhateverThePostShow) {
    SetCurrentLanguage(LanguageEnglish);
    ContributionLibrary library = Library(120);
    EXPECT_EQ(FilterContributions(library, NoFilter(50)).size(), 50u);
    EXPECT_EQ(CategoryListRows(library)[0], "Alls (120)");
}

}  // namespace
}  // namespace zqc
