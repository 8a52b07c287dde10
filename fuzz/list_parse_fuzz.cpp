// Any bytes as a list answer: the parse, the counts, the names and the sort
// must keep their invariants, and the date text must round-trip.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "core/text.h"
#include "fuzz/list_body_oracle.h"
#include "protocol/contribution.h"
#include "protocol/list.h"

namespace {

// Since a broken rule ends the process, later code may rely on earlier checks, as CheckDate does
// when it indexes text after testing its size.
void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// Days since 1970-01-01 of a civil date, by counting, to check the text of
// FormatContributionDate against the seconds it came from.
std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
    const auto leap = [](std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
    static const int monthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::int64_t days = 0;
    for (std::int64_t y = 1970; y < year; ++y) days += leap(y) ? 366 : 365;
    // Years before 1970 are subtracted whole, then the months and days are added back. For 31
    // December 1969 that is -365 + 334 + 31 - 1 = -1.
    for (std::int64_t y = year; y < 1970; ++y) days -= leap(y) ? 366 : 365;
    for (std::int64_t m = 1; m < month; ++m) days += monthDays[m - 1] + (m == 2 && leap(year) ? 1 : 0);
    return days + day - 1;
}

// The caller must make sure that at + count lies within text; a character other than a digit
// aborts.
std::int64_t Digits(std::string_view text, std::size_t at, std::size_t count) {
    std::int64_t value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        Require(text[i] >= '0' && text[i] <= '9', "date digit");
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Expects day, month, year and time in 18 characters, so 0 seconds must read "01 01 1970 (00:00)".
// The text drops the seconds, which is why the round trip is compared in whole minutes.
void CheckDate(std::int32_t seconds) {
    const std::string text = zqc::FormatContributionDate(seconds);
    Require(text.size() == 18 && text[2] == ' ' && text[5] == ' ' && text[10] == ' ' && text[11] == '(' &&
                text[14] == ':' && text[17] == ')',
            "date shape");
    const std::int64_t day = Digits(text, 0, 2);
    const std::int64_t month = Digits(text, 3, 2);
    const std::int64_t year = Digits(text, 6, 4);
    const std::int64_t hour = Digits(text, 12, 2);
    const std::int64_t minute = Digits(text, 15, 2);
    // The month must be in range before DaysFromCivil runs, because it indexes monthDays with it.
    Require(month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour < 24 && minute < 60, "date ranges");
    const std::int64_t minutes = (DaysFromCivil(year, month, day) * 24 + hour) * 60 + minute;
    // Division truncates toward zero, so negative times are rounded down by hand: -1 gives -(60 /
    // 60) = -1, the minute 23:59 of the day before, and -61 gives -(120 / 60) = -2. Widening
    // before the negation keeps the lowest 32-bit value from overflowing.
    const std::int64_t expected = seconds >= 0 ? seconds / 60 : -((-std::int64_t{seconds} + 59) / 60);
    Require(minutes == expected, "date round trip");
}

// Runs after each load of the same answer with the same expected count, so counts carried over
// from the first load would fail here on the second.
void CheckLibrary(const zqc::ContributionLibrary& library, std::size_t expectedRecords) {
    const std::int32_t count = library.ContributionCount();
    Require(static_cast<std::size_t>(count) == expectedRecords, "one record per separator in the body");
    Require(library.categories[zqc::CategoryRowAll].count == count, "entry 0 counts every record");
    Require(library.categories[zqc::CategoryRowCodeOnly].count == 0, "entry 1 is not counted");
    Require(library.CodeOnlyCount >= 0 && library.CodeOnlyCount <= count, "code-only count");
    std::int64_t categorised = 0;
    for (int row = zqc::CategoryRowFirst; row < zqc::CategoryRowCount; ++row) {
        const std::int32_t rowCount = library.categories[static_cast<std::size_t>(row)].count;
        Require(rowCount >= 0 && rowCount <= count, "category count");
        categorised += rowCount;
    }
    // The sum may fall short of count, since a record whose category is not in the table has no
    // row to count in.
    Require(categorised <= count, "a record counts in one category at most");

    std::int32_t codeOnly = 0;
    for (std::size_t i = 0; i < library.Contributions.size(); ++i) {
        const zqc::Contribution record = library.Contributions[i];
        const zqc::ContributionFacts& facts = library.Contributions.Facts()[i];
        // Equal neighbours are allowed: hostfiles may repeat or differ only in ASCII case.
        if (i > 0) {
            Require(zqc::CompareIgnoreAsciiCase(library.Contributions[i - 1].hostfile, record.hostfile) <= 0,
                    "records sorted by hostfile");
        }
        for (const std::string_view* field : {&record.contributor, &record.password, &record.tags}) {
            Require(field->find('\\') == std::string_view::npos, "backslashes removed");
        }
        const int row = zqc::FindCategory(library.categories, record.category);
        Require(record.categorylabel ==
                    (row < 0 ? std::string() : library.categories[static_cast<std::size_t>(row)].name),
                "label of the category");
        // From here on the stored facts are held against values worked out again from the record's
        // own fields, so a fact that no longer matches its record is caught.
        Require(facts.categoryRow == row, "category row among the facts");
        const bool code = zqc::IsZorqaSource(record.file);
        if (code) ++codeOnly;
        Require(((facts.flags & zqc::FactCodeOnly) != 0) == code, "code-only among the facts");
        const std::string_view tags[] = {record.tagwindow, record.taglinux, record.tagmac};
        // Bits 0 to 2 say yes and bits 3 to 5 say no for window, linux and mac in that order. A
        // tagmac that parses to 1 sets bit 2 and clears bit 5; a value other than 0 or 1 leaves
        // both clear.
        for (std::size_t system = 0; system < 3; ++system) {
            const std::int32_t flag = zqc::ParseLeadingInt32(tags[system]);
            Require(((facts.flags >> system) & 1) == (flag == 1 ? 1 : 0), "system yes among the facts");
            Require(((facts.flags >> (system + 3)) & 1) == (flag == 0 ? 1 : 0), "system no among the facts");
        }
        const std::vector<std::string>& names = library.Contributions.ContributorNames();
        // An empty contributor must carry NoContributorIndex; otherwise the index is tested
        // against the size before it is used.
        Require(record.contributor.empty() ? facts.contributor == zqc::NoContributorIndex
                                           : facts.contributor < names.size() &&
                                                 names[facts.contributor] == record.contributor,
                "contributor among the facts");
        if (!record.contributor.empty()) {
            Require(std::find(library.contributors.begin(), library.contributors.end(), record.contributor) !=
                        library.contributors.end(),
                    "every contributor registered");
        }
    }
    Require(codeOnly == library.CodeOnlyCount, "code-only count matches the records");

    // The set compares exact bytes while the order ignores case. "Bob", "bob", "Bob" would pass
    // the order check, so comparing neighbours alone would miss that duplicate.
    std::set<std::string> seen;
    for (std::size_t i = 0; i < library.contributors.size(); ++i) {
        const std::string& name = library.contributors[i];
        Require(!name.empty(), "no empty contributor");
        Require(seen.insert(name).second, "no duplicate contributor");
        if (i > 0) {
            const int order = zqc::CompareIgnoreAsciiCase(library.contributors[i - 1], name);
            Require(order <= 0, "contributors sorted");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    const std::string_view body = zqc::fuzz::ExpectedListBody(answer);
    // Counting separators means that bytes after the last one form no record, and a body without a
    // separator has none.
    const auto records = static_cast<std::size_t>(std::count(body.begin(), body.end(), zqc::RecordSeparator));

    // The first four bytes serve twice, as a date here and as the start of the answer below. They
    // are copied because data need not be aligned for a 32-bit read.
    if (size >= 4) {
        std::int32_t seconds = 0;
        std::memcpy(&seconds, data, sizeof seconds);
        CheckDate(seconds);
    }

    zqc::ContributionLibrary library;
    // The table has to be in place before the load, as CheckLibrary looks up each record's
    // category and label in it.
    zqc::CopyCategoryTable(library.categories);
    // These two tie in the sort order yet are distinct names, so the load starts from a list that
    // already holds such a pair.
    library.contributors = {"Bob", "bob"};  // names from an earlier load stay

    zqc::ResetCounts(library);
    zqc::ApplyListAnswer(library, std::string(answer));
    CheckLibrary(library, records);
    const zqc::Contributors& names = library.contributors;
    Require(std::find(names.begin(), names.end(), "Bob") != names.end(), "earlier names kept");

    // The parse alone gives the same records in answer order and the same counts.
    zqc::ContributionLibrary again;
    zqc::CopyCategoryTable(again.categories);
    zqc::ContributionRecords parsed = zqc::ParseListAnswer(std::string(answer), again);
    Require(parsed.size() == records, "parse gives one record per piece");
    Require(again.CodeOnlyCount == library.CodeOnlyCount, "same code-only count");
    zqc::SortContributions(parsed);
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        // Just the sort key is compared, so records with equal hostfiles may stand in a different
        // order in the two lists.
        Require(zqc::EqualsIgnoreAsciiCase(parsed[i].hostfile, library.Contributions[i].hostfile),
                "sort agrees with the sorted parse");
    }

    // A second load of the same answer changes nothing but the records' copies.
    const zqc::Contributors before = library.contributors;
    zqc::ResetCounts(library);
    zqc::ApplyListAnswer(library, std::string(answer));
    CheckLibrary(library, records);
    // Names outlive ResetCounts, so the second load meets each contributor already registered and
    // must leave the list identical, order included.
    Require(library.contributors == before, "a reload adds no name");
    return 0;
}
