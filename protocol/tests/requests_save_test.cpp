/*
 * Checks how an editor's form becomes the HTTP request that saves a contribution, and what follows
 * from the answer. The tests take the path in order: the local clock gives a stamp, the stamp
 * names a new record, ContributionFromForm merges the form, the mode and the previous selection,
 * PrepareSave checks the fields and then settles the link, and BuildSaveRequest encodes the result
 * into one request line. PrepareSave belongs between those two builders, because
 * ContributionFromForm leaves an untouched link in place. Accented text is held as single bytes,
 * such as \xE9, so the expected values are byte strings too.
 */
#include "protocol/save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "protocol/list.h"
#include "tests/support/loopback_server.h"
#include "tests/support/scoped_environment.h"
#include "protocol/tests/protocol_test_support.h"

namespace zqc {
namespace {

using namespace std::chrono_literals;

/// The value of key in the request line, still encoded; "<none>" when absent.
std::string SentValue(const std::string& request, const std::string& key) {
    // Cutting at the version keeps the headers out of the search and keeps " HTTP/1.0" out of the
    // last value.
    const std::string line = request.substr(0, request.find(" HTTP/1.0\r\n"));
    // Both delimiters belong to the search text: with "&" in front, "file" cannot match inside
    // "xmlfile" or "hostfile". The first pair is found as well, because the query opens with "?&".
    const std::size_t at = line.find("&" + key + "=");
    if (at == std::string::npos) return "<none>";
    // The 2 skips the "&" and the "=" around the key.
    const std::size_t start = at + key.size() + 2;
    const std::size_t stop = line.find('&', start);
    return line.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
}

/// A new, non-link contribution as the editor holds it.
ContributionForm SortRoutine() {
    ContributionForm values;
    values.user = "Zo\xE9";
    values.zqversion = "4.60";
    // The markers and the accented byte are here so that one form exercises both the cleaning and
    // the encoding. After cleaning this reads "Tri rapide \xE9".
    values.sdescription = "Tri <?rapide?> \xE9";
    values.ldescription = "Ligne 1\r\n<?zq\r\nDebug 100%\r\n?>";
    // The bare prefix counts as an untouched link field: it survives ContributionFromForm and
    // becomes empty in PrepareSave.
    values.link = "http://";
    values.file = "tri rapide.zq";
    values.filePath = "/home/zoe/tri rapide.zq";
    values.tags = "tri, liste";
    // tagLinux is left unset on purpose, so that the New test sees both "1" and "0" among the tag
    // flags.
    values.tagWindows = true;
    values.tagMac = true;
    return values;
}

// The stamp is whole days since 1970 times 86400 plus the seconds of the day, with no zone
// applied. For 2011-03-13 07:06:40 that is 15046 * 86400 = 1299974400, plus 7 * 3600 + 6 * 60 + 40
// = 25600, which gives 1300000000. The leap day of 2000 is among the cases because a century year
// is a leap year only when 400 divides it.
TEST(ContributionStamp, CountsTheWallClockReadingWithoutTimeZone) {
    struct Case {
        platform::LocalDateTime when;
        const char* stamp;
    };
    const Case cases[] = {
        {{1970, 1, 1, 0, 0, 0}, "0"},
        {{2011, 3, 13, 7, 6, 40}, "1300000000"},
        {{2001, 9, 9, 1, 46, 40}, "1000000000"},
        {{1999, 12, 31, 23, 59, 59}, "946684799"},
        {{2000, 2, 29, 23, 59, 59}, "951868799"},
        {{2038, 1, 19, 3, 14, 7}, "2147483647"},
        // Past the 32-bit range the count goes on growing.
        {{2106, 2, 7, 6, 28, 16}, "4294967296"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ContributionStamp(c.when), c.stamp) << c.when.year << "-" << c.when.month << "-" << c.when.day;
    }
}

// Writing and reading a stamp must both leave the time zone out, or the hour shown would shift.
// The readings stay before January 2038 because std::stoi throws once the number no longer fits an
// int.
TEST(ContributionStamp, IsReadBackAsTheSameDateAndTime) {
    const platform::LocalDateTime readings[] = {
        {2011, 3, 13, 7, 6, 40}, {2008, 12, 31, 23, 59, 0}, {2024, 2, 29, 0, 0, 0}, {2037, 7, 4, 12, 30, 59}};
    for (const platform::LocalDateTime& when : readings) {
        const std::string stamp = ContributionStamp(when);
        char expected[32];
        // Seconds are part of the stamp but not of the displayed text, so 07:06:40 comes back as
        // "13 03 2011 (07:06)".
        std::snprintf(expected, sizeof expected, "%02d %02d %04d (%02d:%02d)", when.day, when.month, when.year,
                      when.hour, when.minute);
        EXPECT_EQ(FormatContributionDate(std::stoi(stamp)), expected) << stamp;
    }
}

// The stamp is the local clock's reading taken as if it were UTC: it runs
// ahead of the true count by the zone's offset east of Greenwich.
TEST(CurrentContributionStamp, RunsAheadOfTheTrueCountByTheZoneOffset) {
    struct Case {
        const char* zone;
        long offset;
    };
    // POSIX writes the offset as what must be added to local time to reach UTC, so the sign is the
    // reverse of the usual one: "UTC-5" lies five hours east and its stamp is 18000 ahead. The
    // half-hour zone catches an offset rounded to whole hours.
    const Case cases[] = {{"UTC0", 0}, {"UTC-5", 5 * 3600}, {"UTC+3", -3 * 3600}, {"UTC-5:30", 5 * 3600 + 1800}};
    for (const Case& c : cases) {
        test::ScopedEnvironmentVariable zone("TZ", c.zone);
        // The clock may tick during the call, so the stamp is held between two readings instead of
        // being compared with one.
        const long before = static_cast<long>(std::time(nullptr));
        const long stamp = std::stol(CurrentContributionStamp());
        const long after = static_cast<long>(std::time(nullptr));
        EXPECT_GE(stamp, before + c.offset) << c.zone;
        EXPECT_LE(stamp, after + c.offset) << c.zone;
    }
}

// Record and host file share the base "C<stamp>.000" and differ in their extension, and the date
// is the bare stamp. Sub-version "000" marks the new record.
TEST(NewContributionIdentity, NamesRecordAndFileAfterTheStamp) {
    const ContributionIdentity identity = NewContributionIdentity("1300000000");
    EXPECT_EQ(identity.xmlfile, "C1300000000.000.xml");
    EXPECT_EQ(identity.xmlsubv, "000");
    EXPECT_EQ(identity.hostfile, "C1300000000.000.bin");
    EXPECT_EQ(identity.date, "1300000000");
}

TEST(CleanDescription, RemovesEachMarkerInOnePass) {
    struct Case {
        const char* text;
        const char* cleaned;
    };
    const Case cases[] = {
        {"", ""},
        {"no markers at all", "no markers at all"},
        {"<?zq\r\nDebug 1\r\n?>", "zq\r\nDebug 1\r\n"},
        // What a removal brings together is not removed again.
        // Written in two pieces: "??" then ">" would read as a trigraph.
        {"<<?" "?>>", "<>"},
        {"<<??", "<?"},
        {"?" "?>>", "?>"},
        // The first pass takes the "<?" that the second pass would have read as "?>".
        {"<?>", ">"},
        {"?><?", ""},
        {"a <? b ?> c <? d", "a  b  c  d"},
        {"\xE9<?\xE8?>", "\xE9\xE8"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CleanDescription(c.text), c.cleaned) << c.text;
    }
}

TEST(CheckSaveFields, LinkCategoryNeedsALinkOthersADescriptionAndAFile) {
    struct Case {
        const char* category;
        const char* sdescription;
        const char* file;
        const char* link;
        SaveFieldCheck check;
    };
    const Case cases[] = {
        {"C901", "", "", "", SaveFieldCheck::LinkMissing},
        {"C901", "title", "a.zq", "   ", SaveFieldCheck::LinkMissing},
        {"C901", "", "", "http://", SaveFieldCheck::Complete},
        {"C901", "", "", " http://x.example ", SaveFieldCheck::Complete},
        {"C013", "title", "a.zq", "", SaveFieldCheck::Complete},
        {"C013", "", "a.zq", "http://x.example", SaveFieldCheck::DescriptionOrFileMissing},
        {"C013", "   ", "a.zq", "", SaveFieldCheck::DescriptionOrFileMissing},
        {"C013", "title", "   ", "", SaveFieldCheck::DescriptionOrFileMissing},
        {"C013", "title", "", "", SaveFieldCheck::DescriptionOrFileMissing},
        // Only the space is trimmed: a tab is a character like any other.
        {"C013", "\t", "\t", "", SaveFieldCheck::Complete},
        {"C901", "", "", "\t", SaveFieldCheck::Complete},
        // The link category is the code exactly.
        {"c901", "", "", "http://x.example", SaveFieldCheck::DescriptionOrFileMissing},
        {"", "title", "a.zq", "", SaveFieldCheck::Complete},
    };
    for (const Case& c : cases) {
        SelectedContribution selected;
        selected.category = c.category;
        selected.sdescription = c.sdescription;
        selected.file = c.file;
        selected.zqpostlink = c.link;
        EXPECT_EQ(CheckSaveFields(selected), c.check)
            << c.category << " [" << c.sdescription << "] [" << c.file << "] [" << c.link << "]";
    }
}

// The optional is asserted to hold a value before it is dereferenced, since "->" on an empty one
// is undefined behaviour and could end the whole test run.
TEST(CheckSaveFields, EachFailureHasItsMessage) {
    EXPECT_FALSE(SaveCheckMessage(SaveFieldCheck::Complete).has_value());
    ASSERT_TRUE(SaveCheckMessage(SaveFieldCheck::LinkMissing).has_value());
    EXPECT_EQ(SaveCheckMessage(SaveFieldCheck::LinkMissing)->french, "Lien manquant");
    EXPECT_EQ(SaveCheckMessage(SaveFieldCheck::LinkMissing)->english, "Link missing");
    ASSERT_TRUE(SaveCheckMessage(SaveFieldCheck::DescriptionOrFileMissing).has_value());
    EXPECT_EQ(SaveCheckMessage(SaveFieldCheck::DescriptionOrFileMissing)->french,
              "Description ou fichier manquant");
    EXPECT_EQ(SaveCheckMessage(SaveFieldCheck::DescriptionOrFileMissing)->english, "Description or file missing");
}

TEST(LinkToSend, DropsAnUntouchedFieldAndKeepsAnyOtherLinkAsTyped) {
    struct Case {
        const char* link;
        const char* sent;
    };
    const Case cases[] = {
        {"http://", ""},
        {"  http://   ", ""},
        {"", ""},
        {"   ", "   "},
        {"http://x.example", "http://x.example"},
        {" http://x.example ", " http://x.example "},
        {"HTTP://", "HTTP://"},
        {"\thttp://", "\thttp://"},
        {"https://", "https://"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LinkToSend(c.link), c.sent) << "[" << c.link << "]";
    }
}

TEST(PrepareSave, EmptiesTheUntouchedLinkOnlyOnceTheCheckPasses) {
    SelectedContribution refused;
    refused.category = "C013";
    refused.sdescription = "title";
    refused.file = "  ";
    refused.zqpostlink = "http://";
    EXPECT_EQ(PrepareSave(refused), SaveFieldCheck::DescriptionOrFileMissing);
    // A refused save keeps what the user typed.
    EXPECT_EQ(refused.zqpostlink, "http://");

    SelectedContribution link;
    link.category = "C901";
    link.zqpostlink = " http:// ";
    EXPECT_EQ(PrepareSave(link), SaveFieldCheck::Complete);
    EXPECT_EQ(link.zqpostlink, "");
}

// The previous selection is an input as well: fields the form does not supply, such as the
// password, carry over from it, while identity, category and flags are set anew.
TEST(ContributionFromForm, NewContributionGetsTheStampIdentityAndTheEditorValues) {
    SelectedContribution before;
    before.password = "from the last selection";
    const SelectedContribution selected =
        ContributionFromForm(SortRoutine(), EditorMode::New, "1300000000", "C013", before);

    EXPECT_EQ(selected.xmlfile, "C1300000000.000.xml");
    EXPECT_EQ(selected.xmlsubv, "000");
    EXPECT_EQ(selected.hostfile, "C1300000000.000.bin");
    EXPECT_EQ(selected.date, "1300000000");
    EXPECT_EQ(selected.download, "0");
    EXPECT_EQ(selected.file, "tri rapide.zq");
    EXPECT_EQ(selected.contributor, "Zo\xE9");
    EXPECT_EQ(selected.zqversion, "4.60");
    EXPECT_EQ(selected.sdescription, "Tri rapide \xE9");
    EXPECT_EQ(selected.ldescription, "Ligne 1\r\nzq\r\nDebug 100%\r\n");
    EXPECT_EQ(selected.category, "C013");
    EXPECT_EQ(selected.tags, "tri, liste");
    EXPECT_EQ(selected.tagwindow, "1");
    EXPECT_EQ(selected.taglinux, "0");
    EXPECT_EQ(selected.tagmac, "1");
    // The link rule comes after the check, not here.
    EXPECT_EQ(selected.zqpostlink, "http://");
    EXPECT_EQ(selected.osx, " ");
    EXPECT_EQ(selected.password, "from the last selection");
}

// In Edit mode the identity comes from the opened selection, so the stamp passed in must leave no
// trace in the result. The download count is the exception: 17 becomes "0".
TEST(ContributionFromForm, EditKeepsTheOpenedIdentityAndSendsDownloadZero) {
    SelectedContribution opened;
    opened.xmlfile = "C1250000000.000.xml";
    opened.xmlsubv = "003";
    opened.hostfile = "C1250000000.000.bin";
    opened.date = "1250000000";
    opened.download = "17";
    opened.category = "Graphics";  // the selection holds the name, the save the code
    ContributionForm values = SortRoutine();
    values.tagWindows = false;
    values.tagLinux = true;

    const SelectedContribution selected =
        ContributionFromForm(values, EditorMode::Edit, "1300000000", "C013", opened);

    EXPECT_EQ(selected.xmlfile, "C1250000000.000.xml");
    EXPECT_EQ(selected.xmlsubv, "003");
    EXPECT_EQ(selected.hostfile, "C1250000000.000.bin");
    EXPECT_EQ(selected.date, "1250000000");
    EXPECT_EQ(selected.download, "0");
    EXPECT_EQ(selected.category, "C013");
    EXPECT_EQ(selected.tagwindow, "0");
    EXPECT_EQ(selected.taglinux, "1");

    // The request is examined too, so that the kept identity is known to reach the wire and not
    // just the struct.
    const std::string request = BuildSaveRequest(selected, "pw", Zorqa());
    EXPECT_EQ(SentValue(request, "xmlfile"), "C1250000000.000.xml");
    EXPECT_EQ(SentValue(request, "xmlsubv"), "003");
    EXPECT_EQ(SentValue(request, "hostfile"), "C1250000000.000.bin");
    EXPECT_EQ(SentValue(request, "date"), "1250000000");
    EXPECT_EQ(SentValue(request, "download"), "0");
}

TEST(BuildSaveRequest, NewContributionFromTheEditorGivesTheExactRequest) {
    SelectedContribution selected =
        ContributionFromForm(SortRoutine(), EditorMode::New, "1300000000", "C013", SelectedContribution{});
    ASSERT_EQ(PrepareSave(selected), SaveFieldCheck::Complete);

    // The password contains "&", "=", "+", "#" and a space, characters that would split or alter
    // the query if they went out raw.
    EXPECT_EQ(BuildSaveRequest(selected, "p&ss w=rd+#", Zorqa()), ReadFixture("requests_save_new.http"));
}

// The query opens with "?&", so each pair brings exactly one "&" and one "=". Nineteen of both
// therefore proves two things at once: the number of pairs, and that the delimiters inside these
// values were encoded. A new field in the request changes both counts.
TEST(BuildSaveRequest, SendsNineteenPairsWithNoDelimiterInsideAValue) {
    SelectedContribution selected;
    selected.file = "a&b=c.zq";
    selected.contributor = "A&B";
    selected.sdescription = "x=1&y=2";
    selected.ldescription = "&&==";
    selected.tags = "c++&#";
    selected.zqpostlink = "http://h.example/p?a=1&b=2";
    const std::string request = BuildSaveRequest(selected, "&=", Zorqa());
    const std::string line = request.substr(0, request.find("\r\n"));

    EXPECT_EQ(std::count(line.begin(), line.end(), '&'), 19) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '='), 19) << line;
    EXPECT_TRUE(line.starts_with("POST /zqc/zqcxmlcreate.php?&version=125&xmlfile=%20&")) << line;
    EXPECT_EQ(SentValue(request, "osx"), "%20");
    // In the link ":", "/" and "?" stay readable, while "=" and "&" are encoded so that they
    // cannot end the value.
    EXPECT_EQ(SentValue(request, "zqpostlink"), "http://h.example/p?a%3D1%26b%3D2");
    EXPECT_EQ(SentValue(request, "tags"), "c%2B%2B%26%23");
}

TEST(BuildSaveRequest, HasNoContentTypeAndNamesThePortOnlyWhenNot80) {
    ServerConfig server = Zorqa();
    server.port = 8080;
    const std::string request = BuildSaveRequest(SelectedContribution{}, "pw", server);
    EXPECT_EQ(request.find("Content-Type"), std::string::npos);
    EXPECT_TRUE(request.ends_with(" HTTP/1.0\r\nHost: zorqa.example:8080\r\n\r\n")) << request;
}

// A refusal and a missing connection must stay distinguishable: with status 500 notConnected is
// false and Accepted() is false, while an unused port sets notConnected.
TEST(SendSaveRequest, SendsTheRequestAndReportsNoConnection) {
    SelectedContribution selected =
        ContributionFromForm(SortRoutine(), EditorMode::New, "1300000000", "C013", SelectedContribution{});
    test::LoopbackServer server(test::CannedAnswer("HTTP/1.1 500 Internal Server Error\r\n\r\n"));
    const ServerConfig loopback = Loopback(server.Port());

    // The save went out, and the server's refusal comes back with it.
    const RequestAnswer refused = SendSaveRequest(selected, "pw", loopback, Quick);
    EXPECT_FALSE(refused.notConnected);
    EXPECT_EQ(refused.status, 500);
    EXPECT_FALSE(refused.Accepted());
    // The expected request is built with the loopback configuration, because the Host line carries
    // the server's port.
    EXPECT_EQ(server.FirstRequest(), BuildSaveRequest(selected, "pw", loopback));

    EXPECT_TRUE(SendSaveRequest(selected, "pw", Loopback(test::UnusedLoopbackPort()), Quick).notConnected);
}

// Upload needs both conditions, New mode and a category other than "C901", so the four
// combinations are listed in full and one of them is true.
TEST(SaveStartsUpload, OnlyANewContributionOutsideTheLinkCategory) {
    struct Case {
        EditorMode mode;
        const char* category;
        bool upload;
    };
    const Case cases[] = {
        {EditorMode::New, "C013", true},
        {EditorMode::New, "C901", false},
        {EditorMode::Edit, "C013", false},
        {EditorMode::Edit, "C901", false},
    };
    for (const Case& c : cases) {
        SelectedContribution selected;
        selected.category = c.category;
        EXPECT_EQ(SaveStartsUpload(c.mode, selected), c.upload) << c.category;
    }
}

}  // namespace
}  // namespace zqc
