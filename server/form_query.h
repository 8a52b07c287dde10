#pragma once
// Decoding of the values a request carries in its query (or a form body):
// pairs split on "&", "+" as a blank, "%XX" as one byte, no character set
// interpretation, so Windows-1252 bytes come through unchanged.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zqc::server {

/// One decoded "key=value" pair.
struct FormPair {
    std::string key;
    std::string value;
};

/// The decoded form of text: "+" becomes a blank and "%XX" (hexadecimal, any
/// case) the byte XX; every other byte is kept. Empty when a "%" is not
/// followed by two hexadecimal digits.
std::optional<std::string> DecodeFormComponent(std::string_view text);

/// The pairs of a raw query, in order. Empty pairs (as the leading "&" of the
/// client's queries gives) are skipped; a pair without "=" has an empty value.
/// Empty when a key or value holds a bad escape.
std::optional<std::vector<FormPair>> DecodeQuery(std::string_view query);

/// The value of the first pair named key, or null when there is none.
const std::string* FindValue(const std::vector<FormPair>& pairs, std::string_view key);

/// The path of a request target (the text before "?") and its query (after it).
struct SplitTarget {
    std::string_view path;
    std::string_view query;
};

/// Splits target at its first "?".
SplitTarget SplitRequestTarget(std::string_view target);

}  // namespace zqc::server
