/*
 * Builds the text of one request log entry: FormatLogLine shortens and escapes the method and
 * path, then joins the other fields behind the word LogLevel picks for the status.
 */
#include "server/log_line.h"

#include <algorithm>

namespace zqc::server {

std::string_view LogLevel(int status) {
    if (status >= 500) return "ERROR";
    if (status == 0) return "WARN";
    return "INFO";
}

std::string FormatLogLine(const RequestLogEntry& entry) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string path;
    // The cut to 200 bytes comes before the escaping, so the written path can reach 600
    // characters. A space becomes %20 and a percent sign %25, so an escape in the log can't be
    // mistaken for path text.
    for (const char c : entry.path.substr(0, 200)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte > 0x20 && byte < 0x7F && c != '%') {
            path += c;
        } else {
            path += '%';
            path += Hex[byte >> 4];
            path += Hex[byte & 0x0F];
        }
    }
    std::string method;
    for (const char c : entry.method.substr(0, 16)) method += (c > 0x20 && c < 0x7F) ? c : '?';
    const auto micros = static_cast<unsigned long long>(std::max<long long>(0, entry.elapsed.count()));
    // Three separate digits keep the leading zeros of the fraction: 12045 microseconds print as
    // 12.045ms, not 12.45ms.
    char fraction[4] = {static_cast<char>('0' + micros / 100 % 10), static_cast<char>('0' + micros / 10 % 10),
                        static_cast<char>('0' + micros % 10), '\0'};
    const std::string numbers = " " + std::to_string(entry.status) + " " + std::to_string(entry.bytes) + " " +
                                std::to_string(micros / 1000) + "." + fraction + "ms";
    std::string line = std::string(LogLevel(entry.status)) + " " + (entry.remote.empty() ? "-" : entry.remote) +
                       " " + method + " " + path + numbers;
    if (!entry.note.empty()) line += " (" + entry.note + ")";
    return line;
}

}  // namespace zqc::server
