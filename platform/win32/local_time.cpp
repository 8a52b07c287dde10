// The local wall-clock time as Windows shows it.

#include "platform/local_time.h"

#include <windows.h>

namespace zqc::platform {

LocalDateTime CurrentLocalDateTime() {
    SYSTEMTIME local{};
    ::GetLocalTime(&local);
    LocalDateTime reading;
    reading.year = local.wYear;
    reading.month = local.wMonth;
    reading.day = local.wDay;
    reading.hour = local.wHour;
    reading.minute = local.wMinute;
    reading.second = local.wSecond;
    return reading;
}

}  // namespace zqc::platform
