#include "listing/selected_copy.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/list_records.h"

namespace zqc {
namespace {

TEST(SelectedExtensionTest, UpperCasedTextAfterTheLastDot) {
    struct Case {
        const char* file;
        const char* extension;
    };
    const Case cases[] = {
        {"demo.zq", "ZQ"},
        {"a.b.Zip", "ZIP"},
        {"noext", ""},
        {"", ""},
        {"dir.d/file", ""},
        {"dir.d\\file", ""},
        {"x.pdf\"junk", "PDF"},
        {"trailing.", ""},
        {"caf\xE9.t\xE9xt", "T\xE9XT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(SelectedExtension(c.file), c.extension);
    }
}

TEST(CopyToSelectedTest, CopiesTheRecordWithItsStampAndCategoryName) {
    Contribution record;
    record.xmlfile = "C1300000000.000.xml";
    record.xmlsubv = "2";
    record.hostfile = "C1300000000.000.bin";
    record.download = "from the server";
    record.file = "demo.zq";
    record.date = 1300000000;
    record.contributor = "alice";
    record.password = "pw";
    record.zqversion = "4.60";
    record.osx = "record osx";
    record.sdescription = "short";
    record.ldescription = "long\nlines";
    record.category = "C013";
    record.categorylabel = "Graphics";
    record.tags = "t";
    record.tagwindow = "1";
    record.taglinux = "0";
    record.tagmac = "1";
    record.zqpostlink = "http://x";

    SelectedContribution selected;
    selected.download = "kept";
    selected.osx = "kept too";
    CopyToSelected(record, selected);
    EXPECT_EQ(selected.xmlfile, record.xmlfile);
    EXPECT_EQ(selected.xmlsubv, "2");
    EXPECT_EQ(selected.hostfile, record.hostfile);
    EXPECT_EQ(selected.file, "demo.zq");
    EXPECT_EQ(selected.date, "1300000000");
    EXPECT_EQ(selected.contributor, "alice");
    EXPECT_EQ(selected.password, "pw");
    EXPECT_EQ(selected.zqversion, "4.60");
    EXPECT_EQ(selected.sdescription, "short");
    EXPECT_EQ(selected.ldescription, "long\nlines");
    EXPECT_EQ(selected.category, "Graphics");
    EXPECT_EQ(selected.tags, "t");
    EXPECT_EQ(selected.tagwindow, "1");
    EXPECT_EQ(selected.taglinux, "0");
    EXPECT_EQ(selected.tagmac, "1");
    EXPECT_EQ(selected.zqpostlink, "http://x");
    EXPECT_EQ(selected.download, "kept");
    EXPECT_EQ(selected.osx, "kept too");
}

TEST(CopyToSelectedTest, ShortRecordFileNameGivesWhatThereIs) {
    struct Case {
        const char* xmlfile;
        const char* date;
    };
    for (const Case c : {Case{"", ""}, Case{"C", ""}, Case{"C12", "12"}, Case{"C1234567890", "1234567890"}}) {
        SCOPED_TRACE(c.xmlfile);
        Contribution record;
        record.xmlfile = c.xmlfile;
        SelectedContribution selected;
        CopyToSelected(record, selected);
        EXPECT_EQ(selected.date, c.date);
    }
}

TEST(CopyToSelectedTest, TheCopyOutlivesTheNextLoadOfTheLibrary) {
    test::RecordText first;
    first.xmlfile = "C1300000000.000.xml";
    first.hostfile = "C1300000000.000.bin";
    first.contributor = "O\\'Brien";
    first.tags = "a\\b";
    first.sdescription = "First";
    first.category = "C013";
    ContributionLibrary library;
    test::LoadRecords(library, {first});
    SelectedContribution selected;
    CopyToSelected(library.Contributions[0], selected);

    test::RecordText second;
    second.xmlfile = "C1400000000.000.xml";
    second.sdescription = "Second";
    test::LoadRecords(library, {second, second});
    EXPECT_EQ(selected.xmlfile, "C1300000000.000.xml");
    EXPECT_EQ(selected.contributor, "O'Brien");
    EXPECT_EQ(selected.tags, "ab");
    EXPECT_EQ(selected.sdescription, "First");
    EXPECT_EQ(selected.category, "Graphics");
}

}  // namespace
}  // namespace zqc
