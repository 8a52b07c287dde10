/*
 * Reduces a client's path to its last component and tests names against a fixed ASCII set before
 * they reach the file system.
 */
#include "server/names.h"

namespace zqc::server {

bool IsSafeName(std::string_view name) {
    if (name.empty() || name.size() > MaxNameBytes || name.front() == '.') return false;
    for (const char c : name) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                             c == '.' || c == '-' || c == '_';
        if (!allowed) return false;
    }
    return true;
}

std::string_view NamePart(std::string_view filename) {
    const std::size_t separator = filename.find_last_of("\\/");
    // A path ending in a separator gives an empty name, which IsSafeName refuses.
    return separator == std::string_view::npos ? filename : filename.substr(separator + 1);
}

}  // namespace zqc::server
