/*
 * Checks that a signed 32-bit count of seconds since 1970 becomes UTC text such as "13 03 2011
 * (07:06)", whatever time zone the process runs in. One table of cases runs twice, first in the
 * zone the process started with and then under a guard that sets TZ to a far zone. A further test
 * sends raw date fields through ParseListAnswer and formats what the parser stored.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "protocol/contribution.h"
#include "protocol/list.h"

namespace zqc {
namespace {

// Puts the process in another time zone for the life of the guard.
class TimeZoneGuard {
public:
    explicit TimeZoneGuard(const char* zone) {
        // The old value is copied before Set runs, since changing the environment can invalidate
        // the pointer from getenv. If TZ was unset, previous_ stays empty and the destructor
        // removes the variable again.
        if (const char* old = std::getenv("TZ")) previous_ = old;
        Set(zone);
    }
    ~TimeZoneGuard() { Set(previous_ ? previous_->c_str() : nullptr); }
    TimeZoneGuard(const TimeZoneGuard&) = delete;
    TimeZoneGuard& operator=(const TimeZoneGuard&) = delete;

private:
    static void Set(const char* zone) {
#ifdef _WIN32
        _putenv_s("TZ", zone ? zone : "");
        _tzset();
#else
        if (zone) {
            setenv("TZ", zone, 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
#endif
    }

    std::optional<std::string> previous_;
};

struct DateCase {
    std::int32_t seconds;
    const char* text;
};

// Negative counts round down, not towards zero: -62 is day -1 plus 86338 seconds, which is
// 23:58:58 and prints as 23:58.
constexpr DateCase DateCases[] = {
    {1300000000, "13 03 2011 (07:06)"},  // 13 March 2011 07:06:40
    {0, "01 01 1970 (00:00)"},
    {59, "01 01 1970 (00:00)"},
    {-1, "31 12 1969 (23:59)"},
    {-59, "31 12 1969 (23:59)"},
    {-62, "31 12 1969 (23:58)"},
    {-86400, "31 12 1969 (00:00)"},
    {68169600, "29 02 1972 (00:00)"},
    {951868799, "29 02 2000 (23:59)"},   // 2000 is a leap year though divisible by 100
    {1230767999, "31 12 2008 (23:59)"},
    {1230768000, "01 01 2009 (00:00)"},
    {-2000000000, "16 08 1906 (20:26)"},
    {std::numeric_limits<std::int32_t>::min(), "13 12 1901 (20:45)"},
    {std::numeric_limits<std::int32_t>::max(), "19 01 2038 (03:14)"},
};

void ExpectAllDateCases() {
    for (const DateCase& c : DateCases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(FormatContributionDate(c.seconds), c.text);
    }
}

TEST(FormatContributionDateTest, BreaksSecondsDownWithoutTimeZone) { ExpectAllDateCases(); }

TEST(FormatContributionDateTest, SameTextInAFarTimeZone) {
    // POSIX form, so no time-zone database is needed: UTC+14.
    const TimeZoneGuard zone("ZQT-14");
    // Noon UTC plus 14 hours is 02:00 the next day, so hour 2 proves that the zone is active.
    const std::time_t noon = 43'200;
    const std::tm local = *std::localtime(&noon);
    ASSERT_EQ(local.tm_hour, 2) << "the zone did not take effect";
    ExpectAllDateCases();
}

struct DateFieldCase {
    const char* field;
    const char* text;
};

TEST(ListDateFieldTest, LeadingNumberOfTheFieldIsTheDate) {
    // Eleven hours behind UTC: local time would show second 0 as 13:00 on 31 December 1969.
    const TimeZoneGuard zone("ZQT+11");
    const DateFieldCase cases[] = {
        {"1300000000", "13 03 2011 (07:06)"},
        {" \t1300000000 seconds", "13 03 2011 (07:06)"},
        {"+1300000000", "13 03 2011 (07:06)"},
        {"-1", "31 12 1969 (23:59)"},
        {"0", "01 01 1970 (00:00)"},
        {"", "01 01 1970 (00:00)"},
        {"none", "01 01 1970 (00:00)"},
        {"- 5", "01 01 1970 (00:00)"},
        {"99999999999", "19 01 2038 (03:14)"},  // beyond 32 bits: saturates
    };
    std::string answer;
    for (const DateFieldCase& c : cases) {
        answer += std::string("x") + FieldSeparator + "000" + FieldSeparator + "h" + FieldSeparator + "0" +
                  FieldSeparator + "f" + FieldSeparator + c.field + RecordSeparator;
    }
    ContributionLibrary library;
    CopyCategoryTable(library.categories);
    const ContributionRecords records = ParseListAnswer(answer, library);
    ASSERT_EQ(records.size(), std::size(cases));
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(cases[i].field);
        // A field that is present but holds no number still gives a date, namely 0.
        ASSERT_TRUE(records[i].date.has_value());
        EXPECT_EQ(FormatContributionDate(*records[i].date), cases[i].text);
    }
}

}  // namespace
}  // namespace zqc
