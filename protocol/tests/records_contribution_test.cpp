/*
 * Checks the category table, the lookup in it, the contributor names, the reset of the counts and
 * the reading of file extensions against values written out in full. Each test builds its own
 * data, so they can run in any order. The row numbers rest on one layout: entries 0 and 1 are
 * synthetic, and the 36 table rows fill entries 2 to 37.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "protocol/contribution.h"

namespace zqc {
namespace {

TEST(CategoryTableTest, ThirtySixRowsInListOrder) {
    // From "2D" on the rows follow the names, not the codes, which is why C033 (FTP) stands
    // between C010 and C011. Sorting by code would shift the row numbers that the other tests
    // expect.
    const std::pair<const char*, const char*> expected[] = {
        {"C000", "Tutorials"},
        {"C902", "Templates"},
        {"C001", "2D"},
        {"C002", "3D"},
        {"C003", "API"},
        {"C004", "Audio & AudioCD"},
        {"C005", "Database"},
        {"C006", "Date & Time"},
        {"C007", "Drag & Drop"},
        {"C008", "Encoding & Decoding"},
        {"C009", "Files & Directories"},
        {"C010", "Fonts"},
        {"C033", "FTP"},
        {"C011", "Gadgets"},
        {"C012", "Games"},
        {"C013", "Graphics"},
        {"C014", "Hardware"},
        {"C015", "Help"},
        {"C016", "Include Files"},
        {"C017", "Internet"},
        {"C018", "Library"},
        {"C901", "Link"},
        {"C019", "Macros & Procedures"},
        {"C020", "Math"},
        {"C021", "Memory"},
        {"C022", "Network"},
        {"C023", "Other"},
        {"C024", "Printer"},
        {"C025", "Scintilla"},
        {"C026", "SysTray"},
        {"C027", "Thread"},
        {"C028", "Tools"},
        {"C029", "User Library"},
        {"C030", "User Library (Source)"},
        {"C031", "Window Form"},
        {"C032", "XML"},
    };
    // Stops the test on a size mismatch, since the loop below would otherwise read past the end of
    // expected.
    ASSERT_EQ(CategoryTable.size(), std::size(expected));
    for (std::size_t i = 0; i < CategoryTable.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(CategoryTable[i].code, expected[i].first);
        EXPECT_EQ(CategoryTable[i].name, expected[i].second);
    }
    // Entry 23 of the full list is index 21 here, because the table lacks the two synthetic rows.
    EXPECT_EQ(CategoryTable[23 - CategoryRowFirst].code, LinkCategoryCode);
}

TEST(CategoryTableTest, CopyFillsEntriesTwoToThirtySevenOnly) {
    Categories categories;
    // Set before the copy, one on a synthetic row and one on a table row, to show that neither
    // count is overwritten.
    categories[0].count = 7;
    categories[17].count = 3;
    CopyCategoryTable(categories);

    EXPECT_EQ(categories[0].code, "");
    EXPECT_EQ(categories[1].name, "");
    EXPECT_EQ(categories[0].count, 7);
    EXPECT_EQ(categories[2].code, "C000");
    EXPECT_EQ(categories[2].name, "Tutorials");
    EXPECT_EQ(categories[37].code, "C032");
    EXPECT_EQ(categories[37].name, "XML");
    EXPECT_EQ(categories[17].count, 3);  // copying the table leaves the counts
}

TEST(FindCategoryTest, ExactCodeAmongTheTableEntries) {
    Categories categories;
    CopyCategoryTable(categories);
    // Entries 0 and 1 are synthetic rows and never match, whatever they hold.
    categories[0].code = "C013";
    // A search that began at entry 0 would return 0 for "C013" instead of 17. "X" stands only in
    // entry 1, so it must give -1.
    categories[1].code = "X";

    const std::pair<std::string_view, int> cases[] = {
        {"C000", 2}, {"C902", 3}, {"C013", 17}, {"C901", 23}, {"C032", 37},
        {"c013", -1}, {"C013 ", -1}, {" C013", -1}, {"C13", -1}, {"C999", -1}, {"", -1}, {"X", -1},
    };
    for (const auto& [code, row] : cases) {
        SCOPED_TRACE(std::string(code));
        EXPECT_EQ(FindCategory(categories, code), row);
    }
}

TEST(RegisterContributorTest, AddsEachExactNameOnce) {
    Contributors names;
    // The second "Bob" and the empty name are dropped, so six calls leave four names; case and a
    // trailing space make a name different.
    for (const char* name : {"Bob", "Bob", "bob", "", "Bob ", "Alice"}) RegisterContributor(names, name);
    EXPECT_EQ(names, (Contributors{"Bob", "bob", "Bob ", "Alice"}));
}

TEST(ResetCountsTest, ClearsEveryCountButTheAllRow) {
    ContributionLibrary library;
    CopyCategoryTable(library.categories);
    // Every count starts above zero, so a row that the reset misses shows up.
    for (Category& entry : library.categories) entry.count = 5;
    library.CodeOnlyCount = 9;
    library.contributors = {"Bob"};

    ResetCounts(library);

    EXPECT_EQ(library.categories[CategoryRowAll].count, 5);
    for (int row = CategoryRowCodeOnly; row < CategoryRowCount; ++row) {
        EXPECT_EQ(library.categories[static_cast<std::size_t>(row)].count, 0) << row;
    }
    EXPECT_EQ(library.CodeOnlyCount, 0);
    // Names and table texts must survive: a list load resets the counts before its exchange, and a
    // failed one leaves the rest of the library in place.
    EXPECT_EQ(library.contributors, (Contributors{"Bob"}));
    EXPECT_EQ(library.categories[17].name, "Graphics");
}

// One file name with the extension expected from it and whether it counts as a Zorqa source.
struct ExtensionCase {
    std::string_view file;
    std::string_view extension;
    bool zorqa;
};

TEST(FileExtensionTest, TextAfterTheLastDot) {
    // The extension comes back in the case it was written in, while the source check ignores case:
    // "ZQI" passes. A trailing space belongs to the extension, so "zq " is no source. A quote
    // right after the dot leaves nothing.
    const ExtensionCase cases[] = {
        {"demo.zq", "zq", true},
        {"demo.Zq", "Zq", true},
        {"demo.ZQI", "ZQI", true},
        {"demo.zqi", "zqi", true},
        {"archive.tar.zq", "zq", true},
        {".zq", "zq", true},
        {"demo.zq\"", "zq", true},          // a double quote ends the extension
        {"demo.zq\" trailing", "zq", true},
        {"demo.\"zq", "", false},
        {"demo", "", false},
        {"demo.", "", false},
        {"", "", false},
        {"v1.2/demo", "", false},          // the dot belongs to a directory
        {"v1.2\\demo", "", false},
        {"v1.2/demo.zq", "zq", true},
        {"demo.zq ", "zq ", false},
        {"demo.zqx", "zqx", false},
        {"demo.z", "z", false},
        {"demo.zip", "zip", false},
        {"demo.\xE9zq", "\xE9zq", false},
    };
    // Both functions run on the same row, so the extension and the verdict drawn from it are
    // checked together.
    for (const ExtensionCase& c : cases) {
        SCOPED_TRACE(std::string(c.file));
        EXPECT_EQ(FileExtension(c.file), c.extension);
        EXPECT_EQ(IsZorqaSource(c.file), c.zorqa);
    }
}

}  // namespace
}  // namespace zqc
