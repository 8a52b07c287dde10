/*
 * Splits a request target into path and query, and a raw query into pairs; the splitting on "&"
 * and "=" comes before the decoding, so an escaped "%26" or "%3D" stays part of a key or value.
 */
#include "server/form_query.h"

namespace zqc::server {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> DecodeFormComponent(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            decoded += ' ';
        } else if (c == '%') {
            // Both digits must lie inside text: "%4" fails here (0 + 2 >= 2), "%41" passes.
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            // "%E4" gives 14 * 16 + 4 = 228, stored as that one byte even where char is signed.
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            decoded += c;
        }
    }
    return decoded;
}

std::optional<std::vector<FormPair>> DecodeQuery(std::string_view query) {
    std::vector<FormPair> pairs;
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t stop = query.find('&', start);
        if (stop == std::string_view::npos) stop = query.size();
        const std::string_view pair = query.substr(start, stop - start);
        // Moved on before the empty check, or "&&" would loop forever; after the last pair start
        // is size() + 1, which ends the loop.
        start = stop + 1;
        if (pair.empty()) continue;
        const std::size_t equals = pair.find('=');
        // Without "=", equals is npos and substr takes the whole pair as key.
        auto key = DecodeFormComponent(pair.substr(0, equals));
        auto value = DecodeFormComponent(equals == std::string_view::npos ? std::string_view{}
                                                                          : pair.substr(equals + 1));
        if (!key || !value) return std::nullopt;
        pairs.push_back({std::move(*key), std::move(*value)});
    }
    return pairs;
}

// The result points into pairs, so it holds only while that vector is alive and unchanged.
const std::string* FindValue(const std::vector<FormPair>& pairs, std::string_view key) {
    for (const FormPair& pair : pairs) {
        if (pair.key == key) return &pair.value;
    }
    return nullptr;
}

// Both parts are views into target's characters, which must outlive them.
SplitTarget SplitRequestTarget(std::string_view target) {
    const std::size_t mark = target.find('?');
    if (mark == std::string_view::npos) return {target, {}};
    return {target.substr(0, mark), target.substr(mark + 1)};
}

}  // namespace zqc::server
