// The local wall-clock time through the C library's time zone rules.

#include "platform/local_time.h"

#include <time.h>

namespace zqc::platform {

LocalDateTime CurrentLocalDateTime() {
    // localtime_r need not read TZ again; tzset does, so a change of zone
    // during the run is seen as the system's own clock would show it.
    ::tzset();
    const time_t now = ::time(nullptr);
    struct tm local {};
    if (::localtime_r(&now, &local) == nullptr) {
        // Only a clock beyond the range of a year in int can fail here.
        return {};
    }
    LocalDateTime reading;
    reading.year = local.tm_year + 1900;
    reading.month = local.tm_mon + 1;
    reading.day = local.tm_mday;
    reading.hour = local.tm_hour;
    reading.minute = local.tm_min;
    reading.second = local.tm_sec;
    return reading;
}

}  // namespace zqc::platform
