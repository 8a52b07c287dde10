#pragma once
// The current local date and time as the machine's clock reads it.

namespace zqc::platform {

/// A local wall-clock reading: what a clock on the wall shows, with no time
/// zone attached.
struct LocalDateTime {
    int year = 1970;
    int month = 1;  ///< 1 to 12
    int day = 1;    ///< 1 to 31
    int hour = 0;   ///< 0 to 23
    int minute = 0;
    int second = 0;  ///< 0 to 59 (60 in a leap second where the system shows one)
};

/// The current local date and time, in the time zone (and daylight saving)
/// in force at this call.
LocalDateTime CurrentLocalDateTime();

}  // namespace zqc::platform
