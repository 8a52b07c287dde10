#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "protocol/contribution.h"
#include "protocol/list.h"
#include "protocol/tests/protocol_test_support.h"

namespace zqc {
namespace {

// Answer fields by position, for building pieces readably.
enum AnswerIndex : std::size_t {
    // The order is that of the fields in the answer and must match the initialiser in
    // SampleFields. The enum is unscoped, so a name indexes the array directly, as in
    // fields[Tags]. Zqpostlink is 17, the last of the 18 slots.
    Xmlfile, Xmlsubv, Hostfile, Download, File, Date, Contributor, Password, Zqversion, Osx,
    Sdescription, Ldescription, CategoryCode, Tags, Tagwindow, Taglinux, Tagmac, Zqpostlink,
};

using AnswerFields = std::array<std::string, 18>;

// The stamp goes into both file names and the date, so records with rising stamps of equal length
// also sort in that order: "1300000001" gives the hostfile "C1300000001.000.bin". By default
// demo.txt keeps a record out of the code-only count, and C013 puts it under Graphics, row 17.
AnswerFields SampleFields(const std::string& stamp, const std::string& contributor = "alice") {
    return {"C" + stamp + ".000.xml", "000", "C" + stamp + ".000.bin", "0", "demo.txt", stamp, contributor,
            "secret", "4.60", " ", "Short", "Long", "C013", "tags", "1", "0", "1", ""};
}

// Separators stand only between fields, so 18 fields give 17 separators and the last field is left
// open. Callers can then close the record, add further fields or leave the text unfinished.
std::string Join(const AnswerFields& fields) {
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) text += FieldSeparator;
        text += fields[i];
    }
    return text;
}

// One record of the answer: its fields closed by the record separator.
std::string Piece(const AnswerFields& fields) { return Join(fields) + RecordSeparator; }

// Builds an owned string from each hostfile view, so the result can be compared with a vector of
// strings.
std::vector<std::string> Hostfiles(const ContributionRecords& records) {
    std::vector<std::string> out;
    for (const Contribution& record : records) out.emplace_back(record.hostfile);
    return out;
}

// A library as the program has it when a load starts: table copied, counts reset.
class ListAnswerTest : public ::testing::Test {
protected:
    void SetUp() override {
        CopyCategoryTable(library.categories);
        ResetCounts(library);
    }

    // The counts are cleared before each answer but the contributor names are not, which is why
    // names from an earlier Load still appear in later checks.
    void Load(std::string answer) {
        ResetCounts(library);
        // The parameter is the function's own copy, so moving it on leaves a caller's named string
        // intact for a second Load.
        ApplyListAnswer(library, std::move(answer));
    }

    ContributionLibrary library;
};

TEST_F(ListAnswerTest, ReadsAWholeHttpResponseIntoSortedRecords) {
    Load(ReadFixture("list_answer_three.http"));

    // Asserted, not just expected, because the checks below index the records up to 2.
    ASSERT_EQ(library.ContributionCount(), 3);
    EXPECT_EQ(library.categories[CategoryRowAll].count, 3);
    // Oldest first, although the answer lists them 2011, 2008, 2009 and one stamp has a lower-case c.
    const std::vector<std::string> oldestFirst = {"c1200000000.000.bin", "C1240000000.000.bin",
                                                  "C1300000000.000.bin"};
    // A byte-wise sort would put c1200000000 last, since 'C' is 0x43 and 'c' is 0x63. It comes
    // first only because case is ignored.
    EXPECT_EQ(Hostfiles(library.Contributions), oldestFirst);

    const Contribution& sprite = library.Contributions[2];
    EXPECT_EQ(sprite.xmlfile, "C1300000000.000.xml");  // no status line or header glued on
    EXPECT_EQ(sprite.xmlsubv, "000");
    EXPECT_EQ(sprite.download, "0");
    EXPECT_EQ(sprite.file, "sprite_demo.zq");
    EXPECT_EQ(sprite.date, 1300000000);
    EXPECT_EQ(FormatContributionDate(*sprite.date), "13 03 2011 (07:06)");
    EXPECT_EQ(sprite.contributor, "O'Brien");
    EXPECT_EQ(sprite.password, "pass");
    EXPECT_EQ(sprite.zqversion, "4.60");
    EXPECT_EQ(sprite.osx, " ");
    EXPECT_EQ(sprite.sdescription, "Sprites qui rebondissent");
    // The description comes through byte for byte: the CR LF, the backslashes of the path, and é
    // as the single Latin-1 byte 0xE9, with no conversion to UTF-8.
    EXPECT_EQ(sprite.ldescription, "Fait rebondir des sprites.\r\nChemin : C:\\Zorqa\\Examples\\ \xE9t\xE9");
    EXPECT_EQ(sprite.category, "C013");
    EXPECT_EQ(sprite.categorylabel, "Graphics");
    EXPECT_EQ(sprite.tags, "sprite, 2D");
    EXPECT_EQ(sprite.tagwindow, "1");
    EXPECT_EQ(sprite.taglinux, "0");
    EXPECT_EQ(sprite.tagmac, "1");
    EXPECT_EQ(sprite.zqpostlink, "");

    EXPECT_EQ(library.Contributions[0].categorylabel, "Link");
    EXPECT_EQ(library.Contributions[0].zqpostlink, "http://www.example.org/forum");
    EXPECT_EQ(library.Contributions[1].categorylabel, "XML");

    EXPECT_EQ(library.CodeOnlyCount, 2);  // .zq and .ZQI
    EXPECT_EQ(library.categories[17].count, 1);  // Graphics
    EXPECT_EQ(library.categories[23].count, 1);  // Link
    EXPECT_EQ(library.categories[37].count, 1);  // XML, the last row
    EXPECT_EQ(library.contributors, (Contributors{"bob", "Bob", "O'Brien"}));
}

struct SeparatorCase {
    const char* name;
    std::string answer;
    int records;
};

TEST_F(ListAnswerTest, OneRecordPerRecordSeparator) {
    const std::string a = Piece(SampleFields("1300000001"));
    const std::string b = Piece(SampleFields("1300000002"));
    // The number of records is the number of record separators, whatever stands between them. In a
    // + separator + b the extra separator closes an empty piece, so the count is 1 + 1 + 1 = 3.
    // The text with zero bytes is built with an explicit length of 3, because a plain literal
    // would end after the x.
    const SeparatorCase cases[] = {
        {"empty answer", "", 0},
        {"error page without separator", "<html><body>500 Internal Server Error</body></html>", 0},
        {"fields but no record separator", Join(SampleFields("1300000003")), 0},
        {"two records", a + b, 2},
        {"two consecutive separators", a + RecordSeparator + b, 3},
        {"only separators", std::string(4, RecordSeparator), 4},
        {"text after the last separator", a + b + Join(SampleFields("1300000003")), 2},
        {"zero bytes inside fields", std::string("x\0y", 3) + FieldSeparator + '\0' + RecordSeparator + a, 2},
    };
    for (const SeparatorCase& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.answer);
        EXPECT_EQ(library.ContributionCount(), c.records);
        // The row for all records also counts those without a known category, so it equals the
        // record count even when pieces are empty.
        EXPECT_EQ(library.categories[CategoryRowAll].count, c.records);
    }
}

TEST_F(ListAnswerTest, EmptyPieceGivesAnAllEmptyRecordThatSortsFirst) {
    // The lone separator at the end closes a piece of no characters. Its empty hostfile sorts
    // before "C1300000001.000.bin", so the second piece of the answer ends up at index 0.
    Load(Piece(SampleFields("1300000001")) + RecordSeparator);

    ASSERT_EQ(library.ContributionCount(), 2);
    const Contribution& empty = library.Contributions[0];
    EXPECT_FALSE(empty.date.has_value());
    // The list holds pointers to the record's text views, so one loop can compare them; the date
    // is checked apart because it is an optional number.
    for (const std::string_view* field :
         {&empty.xmlfile, &empty.xmlsubv, &empty.hostfile, &empty.download, &empty.file, &empty.contributor, &empty.password, &empty.zqversion, &empty.osx, &empty.sdescription,
          &empty.ldescription, &empty.category, &empty.categorylabel, &empty.tags, &empty.tagwindow,
          &empty.taglinux, &empty.tagmac, &empty.zqpostlink}) {
        EXPECT_EQ(*field, "");
    }
    EXPECT_EQ(library.Contributions[1].hostfile, "C1300000001.000.bin");
    // An empty contributor is not entered among the names, so the empty record adds nothing beside
    // alice.
    EXPECT_EQ(library.contributors, (Contributors{"alice"}));
}

TEST_F(ListAnswerTest, TextAfterTheLastSeparatorCountsForNothing) {
    // Were this record read, it would show in each tally checked below: ghost.zq in the code-only
    // count, C032 in row 37 and Ghost among the names. It lacks nothing but its closing separator.
    AnswerFields ghost = SampleFields("1300000009", "Ghost");
    ghost[File] = "ghost.zq";
    ghost[CategoryCode] = "C032";
    Load(Piece(SampleFields("1300000001")) + Join(ghost));

    ASSERT_EQ(library.ContributionCount(), 1);
    EXPECT_EQ(library.CodeOnlyCount, 0);
    EXPECT_EQ(library.categories[37].count, 0);
    EXPECT_EQ(library.contributors, (Contributors{"alice"}));
}

TEST_F(ListAnswerTest, AnswerWithoutRecordsKeepsTheContributorNames) {
    Load(Piece(SampleFields("1300000001", "Zed")));
    // No separator means no records, so the record list and the counts fall to zero. Row 17 held 1
    // after the first load and must not keep it, while the name Zed stays.
    Load("<html>Service unavailable</html>");

    EXPECT_EQ(library.ContributionCount(), 0);
    EXPECT_EQ(library.CodeOnlyCount, 0);
    EXPECT_EQ(library.categories[17].count, 0);
    EXPECT_EQ(library.contributors, (Contributors{"Zed"}));
}

TEST_F(ListAnswerTest, MissingFieldsStayEmpty) {
    // The piece ends after the fifth field, so everything from the date on is missing. The fields
    // that did arrive are still used: demo.zq counts as code-only.
    Load(std::string("C1.000.xml") + FieldSeparator + "000" + FieldSeparator + "C1.000.bin" + FieldSeparator +
         "0" + FieldSeparator + "demo.zq" + RecordSeparator);

    ASSERT_EQ(library.ContributionCount(), 1);
    const Contribution& record = library.Contributions[0];
    EXPECT_EQ(record.hostfile, "C1.000.bin");
    EXPECT_EQ(record.file, "demo.zq");
    EXPECT_FALSE(record.date.has_value());  // absent, not zero
    EXPECT_EQ(record.contributor, "");
    EXPECT_EQ(record.category, "");
    EXPECT_EQ(record.categorylabel, "");
    EXPECT_EQ(record.zqpostlink, "");
    EXPECT_EQ(library.CodeOnlyCount, 1);
    EXPECT_TRUE(library.contributors.empty());
}

TEST_F(ListAnswerTest, FieldsAfterTheEighteenthAreIgnored) {
    AnswerFields fields = SampleFields("1300000001");
    fields[Zqpostlink] = "http://example.org/a";
    // Join leaves the eighteenth field open, so the separator added here ends the link. The link
    // must stop there and not run on to the record separator.
    Load(Join(fields) + FieldSeparator + "extra19" + FieldSeparator + "extra20" + RecordSeparator);

    ASSERT_EQ(library.ContributionCount(), 1);
    EXPECT_EQ(library.Contributions[0].zqpostlink, "http://example.org/a");
}

TEST_F(ListAnswerTest, BackslashesLeaveOnlyContributorPasswordAndTags) {
    AnswerFields fields = SampleFields("1300000001");
    fields[Contributor] = "O\\'Brien";
    // In the answer this reads p\a\\ss, and the result is pass. Backslashes are dropped outright,
    // not read as escapes: an unescaping step would leave one of the double pair.
    fields[Password] = "p\\a\\\\ss";
    fields[Tags] = "C:\\\\tags\\";
    fields[File] = "dir\\demo.zq";
    fields[Sdescription] = "Uses C:\\Temp";
    fields[Ldescription] = "Line one\\nLine \\\\two";
    fields[Zqpostlink] = "http://example.org/\\x";
    AnswerFields onlyBackslash = SampleFields("1300000002");
    onlyBackslash[Contributor] = "\\\\";
    Load(Piece(fields) + Piece(onlyBackslash));

    ASSERT_EQ(library.ContributionCount(), 2);
    const Contribution& record = library.Contributions[0];
    EXPECT_EQ(record.contributor, "O'Brien");
    EXPECT_EQ(record.password, "pass");
    EXPECT_EQ(record.tags, "C:tags");
    EXPECT_EQ(record.file, "dir\\demo.zq");
    EXPECT_EQ(record.sdescription, "Uses C:\\Temp");
    EXPECT_EQ(record.ldescription, "Line one\\nLine \\\\two");
    EXPECT_EQ(record.zqpostlink, "http://example.org/\\x");
    EXPECT_EQ(library.Contributions[1].contributor, "");
    // Registered under the name without backslashes; the name that is nothing but backslashes is empty.
    EXPECT_EQ(library.contributors, (Contributors{"O'Brien"}));
}

TEST_F(ListAnswerTest, FieldsWithoutBackslashesFollowTheirRecordThroughTheSort) {
    // Answer order is the reverse of the sorted order, and only the later
    // records have backslashes to lose.
    AnswerFields newest = SampleFields("1300000003", "Ann\\e");
    newest[Tags] = "t\\3";
    AnswerFields middle = SampleFields("1300000002", "Bob");
    middle[Password] = "p\\2";
    const AnswerFields oldest = SampleFields("1300000001", "Cy");
    // The sort moves the newest record from index 0 to 2 and the oldest from 2 to 0. A cleaned
    // text tied to the position in the answer would turn up on the wrong record; "p2" belongs to
    // index 1 and "t3" to index 2.
    Load(Piece(newest) + Piece(middle) + Piece(oldest));

    ASSERT_EQ(library.ContributionCount(), 3);
    const Contribution first = library.Contributions[0];
    const Contribution second = library.Contributions[1];
    const Contribution third = library.Contributions[2];
    EXPECT_EQ(first.contributor, "Cy");
    EXPECT_EQ(first.password, "secret");
    EXPECT_EQ(second.contributor, "Bob");
    EXPECT_EQ(second.password, "p2");
    EXPECT_EQ(second.tags, "tags");
    EXPECT_EQ(third.contributor, "Anne");
    EXPECT_EQ(third.password, "secret");
    EXPECT_EQ(third.tags, "t3");
    EXPECT_EQ(third.hostfile, "C1300000003.000.bin");
}

TEST_F(ListAnswerTest, NoAnswerMakesMoreRecordsThanAListMayHold) {
    // Two pieces more than the limit: the surplus is dropped and the load still yields exactly
    // MaxListRecords records.
    Load(std::string(MaxListRecords + 2, RecordSeparator));
    EXPECT_EQ(library.ContributionCount(), static_cast<std::int32_t>(MaxListRecords));
    // Below the limit the count is simply the number of separators.
    EXPECT_EQ(ListRecordCount(std::string(3, RecordSeparator)), 3u);
}

TEST_F(ListAnswerTest, OtherFieldsAreStoredExactlyAsReceived) {
    AnswerFields fields = SampleFields("1300000001");
    // Spaces, tabs and the Latin-1 byte at the edges of a field all stay. Code that compares such
    // a value must therefore expect " 1" and "1" to differ.
    fields[Xmlfile] = " C1300000001.000.xml ";
    fields[Zqversion] = " 4.60\t";
    fields[Sdescription] = "  Caf\xE9  ";
    fields[Tagwindow] = " 1";
    Load(Piece(fields));

    ASSERT_EQ(library.ContributionCount(), 1);
    const Contribution& record = library.Contributions[0];
    EXPECT_EQ(record.xmlfile, " C1300000001.000.xml ");
    EXPECT_EQ(record.zqversion, " 4.60\t");
    EXPECT_EQ(record.sdescription, "  Caf\xE9  ");
    EXPECT_EQ(record.tagwindow, " 1");
}

struct HeaderCase {
    const char* name;
    std::string prefix;
    int records;
    std::string firstXmlfile;
};

TEST_F(ListAnswerTest, RecordsAreReadFromTheResponseBody) {
    const std::string body = Piece(SampleFields("1300000001"));
    const std::string xml = "C1300000001.000.xml";
    // Text in front of the records is skipped only if it starts with HTTP in capitals and has an
    // empty line, ended by CR LF or a bare LF. Otherwise it stays and becomes part of the first
    // field. The header must go before pieces are counted: the two record separators inside one of
    // these headers would otherwise make three records out of one.
    const HeaderCase cases[] = {
        {"no header", "", 1, xml},
        {"CRLF header", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n", 1, xml},
        {"LF header", "HTTP/1.0 200 OK\nContent-Type: text/html\n\n", 1, xml},
        {"CRLF lines ended by a bare LF", "HTTP/1.0 200 OK\r\nServer: x\r\n\n", 1, xml},
        {"status line only", "HTTP/1.1 200 OK\r\n\r\n", 1, xml},
        {"separators inside the header",
         std::string("HTTP/1.1 200 OK\r\nX-Note: ") + RecordSeparator + FieldSeparator + RecordSeparator +
             "\r\n\r\n",
         1, xml},
        // Nothing to skip without an empty line: the answer is read whole.
        {"header that never ends", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n", 1,
         "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n" + xml},
        {"not a status line", "http/1.1 200 OK\r\n\r\n", 1, "http/1.1 200 OK\r\n\r\n" + xml},
        {"empty line without HTTP", "Notice\r\n\r\n", 1, "Notice\r\n\r\n" + xml},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.prefix + body);
        ASSERT_EQ(library.ContributionCount(), c.records);
        if (c.records > 0) {
            EXPECT_EQ(library.Contributions[0].xmlfile, c.firstXmlfile);
        }
    }
}

TEST_F(ListAnswerTest, OnlyTheFirstEmptyLineEndsTheHeader) {
    AnswerFields fields = SampleFields("1300000001");
    // The description holds both forms of empty line. Cutting at the last one, or cutting the body
    // a second time, would lose the start of the record and with it the xmlfile.
    fields[Ldescription] = "First paragraph.\r\n\r\nSecond paragraph.\n\nThird.";
    Load("HTTP/1.1 200 OK\r\nServer: x\r\n\r\n" + Piece(fields));

    ASSERT_EQ(library.ContributionCount(), 1);
    EXPECT_EQ(library.Contributions[0].xmlfile, "C1300000001.000.xml");
    EXPECT_EQ(library.Contributions[0].ldescription, "First paragraph.\r\n\r\nSecond paragraph.\n\nThird.");
}

TEST_F(ListAnswerTest, CategoryLookupIsExactAndCounts) {
    const std::pair<const char*, const char*> categories[] = {
        {"C013", "Graphics"}, {"C013", "Graphics"}, {"c013", ""},   {"C013 ", ""},
        {"C999", ""},         {"", ""},             {"C032", "XML"}, {"C000", "Tutorials"},
    };
    std::string answer;
    // The stamps rise with the table and all have ten digits, so sorting leaves the records in
    // table order and index i can serve both.
    int stamp = 1300000000;
    for (const auto& [code, label] : categories) {
        AnswerFields fields = SampleFields(std::to_string(stamp++));
        fields[CategoryCode] = code;
        answer += Piece(fields);
    }
    Load(answer);

    ASSERT_EQ(library.ContributionCount(), 8);  // unmatched codes still count among all
    for (std::size_t i = 0; i < std::size(categories); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(library.Contributions[i].category, categories[i].first);
        EXPECT_EQ(library.Contributions[i].categorylabel, categories[i].second);
    }
    int counted = 0;
    // The row for all records must lie outside this range: with its 8 the sum would be 12.
    for (int row = CategoryRowFirst; row < CategoryRowCount; ++row) counted += library.categories[row].count;
    // Four of the eight codes match: C013 twice, C032 and C000. Another case, a trailing space, an
    // unknown code and an empty code each give no label and raise no category row.
    EXPECT_EQ(counted, 4);
    EXPECT_EQ(library.categories[2].count, 1);   // Tutorials
    EXPECT_EQ(library.categories[17].count, 2);  // Graphics
    EXPECT_EQ(library.categories[37].count, 1);  // XML
    EXPECT_EQ(library.categories[CategoryRowCodeOnly].count, 0);
}

TEST_F(ListAnswerTest, SyntheticCategoryRowsNeverMatch) {
    // A synthetic row is given the code that the first record sends, so a lookup over the whole
    // table would find it. Such rows stand for a total or a filter, not for a category, and must
    // be passed over.
    library.categories[CategoryRowCodeOnly].code = "C777";
    AnswerFields synthetic = SampleFields("1300000001");
    synthetic[CategoryCode] = "C777";
    AnswerFields empty = SampleFields("1300000002");
    empty[CategoryCode] = "";
    const ContributionRecords parsed = ParseListAnswer(Piece(synthetic) + Piece(empty), library);

    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[0].categorylabel, "");
    EXPECT_EQ(parsed[1].categorylabel, "");
    // ParseListAnswer alone leaves this row at 0. After a Load it holds the record count, so that
    // total is filled in by ApplyListAnswer.
    EXPECT_EQ(library.categories[CategoryRowAll].count, 0);
    EXPECT_EQ(library.categories[CategoryRowCodeOnly].count, 0);
}

TEST_F(ListAnswerTest, CodeOnlyCountFollowsTheFileExtension) {
    // Three names count: demo.Zq, demo.ZQI and the one with a closing quote, since neither case
    // nor that quote hides the extension. The whole extension must match, which rules out demo.zip
    // and demo.zqx. A dot in a directory name is no extension, with either kind of slash.
    const char* files[] = {"demo.Zq", "demo.ZQI", "demo.zq\"", "demo", "v1.2/demo", "v1.2\\demo", "demo.zip",
                           "demo.zqx"};
    std::string answer;
    int stamp = 1300000000;
    for (const char* file : files) {
        AnswerFields fields = SampleFields(std::to_string(stamp++));
        fields[File] = file;
        answer += Piece(fields);
    }
    Load(answer);
    EXPECT_EQ(library.CodeOnlyCount, 3);

    // Every load counts afresh.
    Load(answer);
    EXPECT_EQ(library.CodeOnlyCount, 3);
}

// Large lists take other sorts than small ones: hundreds of hostfiles must
// come out as a plain stable sort by the case-blind comparison puts them,
// whether they differ in every byte (around A to Z: '@', '[', '`', '{',
// accented capitals; prefixes; a shared head of sixteen bytes) or are all of
// one shape (the server's C<stamp>.000.bin, in either case, with ties and
// tails that differ only after sixteen bytes), or of one shape that differs in
// sixty-four bits).
TEST_F(ListAnswerTest, LargeListsSortAsTheCaseBlindComparisonDoes) {
    const std::vector<std::string> stems = {
        "", "a", "A", "b", "@", "[", "`", "{", "\xC9t\xE9", "\xE9t\xE9", "Z", "z", "\x7F", "~",
        "C1300000000.000.bin", "c1300000000.000.BIN", "C1300000000.000.bin2", "C1300000000.000.bi",
        "C1300000000.000.bin\xC1", "C1300000000.000.bina", "C1300000000.000.binA", "C130000000",
        "sixteen bytes ok", "Sixteen Bytes OK", "sixteen bytes ok!", "sixteen bytes o"};
    const auto anyBytes = [&](int i) {
        const std::string& stem = stems[static_cast<std::size_t>(i * 7) % stems.size()];
        return i % 3 == 0 ? stem : stem + std::to_string(i % 11);
    };
    const auto oneShape = [](int i) {
        const std::string stamp = std::to_string(1300000000 + (i * 7919) % 397);  // ties among 600
        const char* tails[] = {".000.bin2", ".000.BIN", ".000.bin", ".001.bin"};
        return (i % 5 == 0 ? "c" : "C") + stamp + tails[i % 4];
    };
    // Sixteen letters of a to h, either case: 64 bits that differ, too many to
    // share a word with the records' places.
    const auto wideShape = [](int i) {
        std::string hostfile;
        unsigned state = static_cast<unsigned>(i % 397) * 2654435761u + 12345u;
        for (int k = 0; k < 16; ++k) {
            state = state * 1103515245u + 12345u;
            hostfile += static_cast<char>((k == i % 16 && i % 2 == 0 ? 'A' : 'a') + static_cast<int>(state >> 16) % 8);
        }
        return i % 3 == 0 ? hostfile + "b" : hostfile;
    };
    using HostfileOf = std::function<std::string(int)>;
    for (const HostfileOf& hostfileOf : {HostfileOf(anyBytes), HostfileOf(oneShape), HostfileOf(wideShape)}) {
        std::vector<std::pair<std::string, std::string>> expected;  // hostfile, xmlfile
        std::string answer;
        for (int i = 0; i < 600; ++i) {
            AnswerFields fields = SampleFields(std::to_string(1300000000 + i));
            fields[Hostfile] = hostfileOf(i);
            expected.emplace_back(fields[Hostfile], fields[Xmlfile]);
            answer += Piece(fields);
        }
        std::stable_sort(expected.begin(), expected.end(), [](const auto& x, const auto& y) {
            return CompareIgnoreAsciiCase(x.first, y.first) < 0;
        });
        Load(answer);

        ASSERT_EQ(library.ContributionCount(), 600);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const Contribution record = library.Contributions[i];
            ASSERT_EQ(record.hostfile, expected[i].first) << "at " << i;
            ASSERT_EQ(record.xmlfile, expected[i].second) << "at " << i;  // the record, not only its hostfile
        }
    }
}

TEST_F(ListAnswerTest, ContributorsAreDistinctExactNamesKeptAcrossLoads) {
    // Four records give two names: the second Bob is a duplicate, bob differs by case and is a
    // name of its own, and the empty contributor is left out.
    Load(Piece(SampleFields("1300000001", "Bob")) + Piece(SampleFields("1300000002", "Bob")) +
         Piece(SampleFields("1300000003", "bob")) + Piece(SampleFields("1300000004", "")));
    EXPECT_EQ(library.contributors, (Contributors{"Bob", "bob"}));

    Load(Piece(SampleFields("1300000005", "zed")) + Piece(SampleFields("1300000006", "Alice")) +
         Piece(SampleFields("1300000007", "Carl")));
    EXPECT_EQ(library.ContributionCount(), 3);
    // Sorted without regard to case; Bob and bob compare equal and keep their first-seen order.
    EXPECT_EQ(library.contributors, (Contributors{"Alice", "Bob", "bob", "Carl", "zed"}));
}

TEST_F(ListAnswerTest, ALoadReplacesEveryRecord) {
    Load(Piece(SampleFields("1300000001")) + Piece(SampleFields("1300000002")));
    Load(Piece(SampleFields("1300000003")));

    ASSERT_EQ(library.ContributionCount(), 1);
    EXPECT_EQ(library.Contributions[0].hostfile, "C1300000003.000.bin");
    // One, not three: the row counts the last load alone.
    EXPECT_EQ(library.categories[17].count, 1);
}

TEST_F(ListAnswerTest, ParseKeepsPieceOrderAndLeavesTheRecordsAlone) {
    AnswerFields earlier = SampleFields("1300000000", "Zed");
    earlier[Hostfile] = "earlier";
    earlier[CategoryCode] = "C032";
    Load(Piece(earlier));
    // The counts are cleared so that the checks below see only what ParseListAnswer adds, here two
    // C013 records in row 17.
    ResetCounts(library);
    const ContributionRecords parsed =
        ParseListAnswer(Piece(SampleFields("1300000002")) + Piece(SampleFields("1300000001")), library);

    // Parsing keeps the order of the answer, so stamp 1300000002 stays ahead of 1300000001 until a
    // sort is asked for.
    EXPECT_EQ(Hostfiles(parsed), (std::vector<std::string>{"C1300000002.000.bin", "C1300000001.000.bin"}));
    ASSERT_EQ(library.Contributions.size(), 1u);
    EXPECT_EQ(library.Contributions[0].hostfile, "earlier");
    EXPECT_EQ(library.categories[17].count, 2);
    // Without regard to case alice would sort before Zed. The name stands last because parsing
    // appends new names and leaves sorting them to ApplyListAnswer.
    EXPECT_EQ(library.contributors, (Contributors{"Zed", "alice"}));
}

struct SortCase {
    const char* name;
    std::vector<std::string> hostfiles;
    std::vector<std::string> sorted;
};

TEST(SortContributionsTest, AscendingWithoutRegardToCase) {
    // Letters must be folded to lower case, not upper: '_' is 0x5F, which is below 'a' (0x61) but
    // above 'Z' (0x5A). Bytes compare as unsigned, so 0x80 follows 'z' (0x7A); as a signed char it
    // would be negative and come first. In the case about the eighth byte the texts first differ
    // at the ninth, where '_', 'A' and 'b' must come in that order.
    const SortCase cases[] = {
        {"creation years 2011, 2008, 2009 with a lower-case c",
         {"C1300000000.000.bin", "c1200000000.000.bin", "C1240000000.000.bin"},
         {"c1200000000.000.bin", "C1240000000.000.bin", "C1300000000.000.bin"}},
        {"letters compare as lower case, after the underscore", {"B", "a", "_"}, {"_", "a", "B"}},
        {"a prefix and the empty value come first",
         {"C13.bin", "C13", "", "C1"},
         {"", "C1", "C13", "C13.bin"}},
        {"bytes above 0x7F after the letters", {"\xE9t\xE9", "z", "\x80"}, {"z", "\x80", "\xE9t\xE9"}},
        {"case ignored beyond the eighth byte too",
         {"C1300000b.bin", "C1300000A.bin", "c1300000_.bin"},
         {"c1300000_.bin", "C1300000A.bin", "C1300000b.bin"}},
        {"nothing to sort", {}, {}},
    };
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string answer;
        for (const std::string& hostfile : c.hostfiles) {
            // The xmlfile is derived from the hostfile, so each record shows which hostfile it
            // arrived with. A sort that moved only the keys would break this pairing.
            answer += hostfile + ".xml" + FieldSeparator + "000" + FieldSeparator + hostfile;
            answer += RecordSeparator;
        }
        ContributionLibrary parsing;
        ContributionRecords records = ParseListAnswer(answer, parsing);
        SortContributions(records);
        EXPECT_EQ(Hostfiles(records), c.sorted);
        // The other fields travel with their record.
        for (const Contribution& record : records) EXPECT_EQ(record.xmlfile, std::string(record.hostfile) + ".xml");

        // A load sorts the same way.
        ContributionLibrary library;
        CopyCategoryTable(library.categories);
        ApplyListAnswer(library, answer);
        EXPECT_EQ(Hostfiles(library.Contributions), c.sorted);
        for (const Contribution& record : library.Contributions) {
            EXPECT_EQ(record.xmlfile, std::string(record.hostfile) + ".xml");
        }
    }
}

TEST(SortContributorsTest, AscendingWithoutRegardToCase) {
    Contributors names = {"zed", "\xC9mile", "Alice", "carl", "Bob", "bob", "_x"};
    SortContributors(names);
    // Bob and bob compare equal and keep their input order, so the sort has to be stable. The
    // Latin-1 É is placed by its byte value after zed, not among the names with e.
    EXPECT_EQ(names, (Contributors{"_x", "Alice", "Bob", "bob", "carl", "zed", "\xC9mile"}));
}

}  // namespace
}  // namespace zqc
