// Any bytes as the raw query of a request: the server's decoder must agree
// with an independent decoder written here, produce only bytes the input can
// give, undo the client's encoding of what it decoded, and refuse exactly the
// queries with a bad escape, wherever they sit.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/transport.h"
#include "server/form_query.h"

namespace {

using zqc::server::FormPair;

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int Nibble(char c) {
    if (c <= '9') return c - '0';
    return (c | 0x20) - 'a' + 10;
}

// A "%" not followed by two hexadecimal digits anywhere in the query. Neither
// "&" nor "=" is a digit, so an escape never spans a split and the query as a
// whole can be scanned.
bool HasBadEscape(std::string_view query) {
    for (std::size_t i = 0; i < query.size(); ++i) {
        if (query[i] != '%') continue;
        if (i + 2 >= query.size() || !IsHex(query[i + 1]) || !IsHex(query[i + 2])) return true;
    }
    return false;
}

// The decoding as the README states it, in one pass with a small state
// machine rather than split-then-decode as the server does it.
std::optional<std::vector<FormPair>> ReferenceDecode(std::string_view query) {
    std::vector<FormPair> pairs;
    FormPair current;
    bool inValue = false;
    bool sawAny = false;  // the pair so far has at least one raw byte
    const auto finish = [&] {
        if (sawAny) pairs.push_back(current);
        current = {};
        inValue = false;
        sawAny = false;
    };
    for (std::size_t i = 0; i < query.size(); ++i) {
        const char c = query[i];
        if (c == '&') {
            finish();
            continue;
        }
        sawAny = true;
        std::string& out = inValue ? current.value : current.key;
        if (c == '=' && !inValue) {
            inValue = true;
        } else if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            if (i + 2 >= query.size() || !IsHex(query[i + 1]) || !IsHex(query[i + 2])) return std::nullopt;
            out += static_cast<char>(Nibble(query[i + 1]) * 16 + Nibble(query[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    finish();
    return pairs;
}

bool SamePairs(const std::vector<FormPair>& a, const std::vector<FormPair>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].key != b[i].key || a[i].value != b[i].value) return false;
    }
    return true;
}

// Which bytes the input can give: its raw bytes other than the three the
// decoder consumes, a blank for each "+", and the byte of each escape. A key
// cannot hold a raw "=", which ends it.
struct Producible {
    std::array<bool, 256> inValue{};
    std::array<bool, 256> inKey{};
};

Producible ProducibleBytes(std::string_view query) {
    Producible producible;
    for (std::size_t i = 0; i < query.size(); ++i) {
        const auto byte = static_cast<unsigned char>(query[i]);
        if (query[i] == '+') {
            producible.inValue[' '] = producible.inKey[' '] = true;
        } else if (query[i] == '%' && i + 2 < query.size() && IsHex(query[i + 1]) && IsHex(query[i + 2])) {
            const auto escaped = static_cast<unsigned char>(Nibble(query[i + 1]) * 16 + Nibble(query[i + 2]));
            producible.inValue[escaped] = producible.inKey[escaped] = true;
        } else if (query[i] != '&' && query[i] != '%') {
            producible.inValue[byte] = true;
            if (query[i] != '=') producible.inKey[byte] = true;
        }
    }
    return producible;
}

void CheckBytes(std::string_view text, const std::array<bool, 256>& allowed, const char* what) {
    for (const char c : text) Require(allowed[static_cast<unsigned char>(c)], what);
}

std::string EncodePairs(const std::vector<FormPair>& pairs) {
    std::string query;
    for (const FormPair& pair : pairs) {
        query += '&';
        query += zqc::EncodeQueryValue(pair.key);
        query += '=';
        query += zqc::EncodeQueryValue(pair.value);
    }
    return query;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view query(reinterpret_cast<const char*>(data), size);
    const auto decoded = zqc::server::DecodeQuery(query);
    const auto reference = ReferenceDecode(query);

    const bool bad = HasBadEscape(query);
    Require(decoded.has_value() == !bad, "refused exactly when an escape is bad");
    Require(reference.has_value() == decoded.has_value(), "refusal agrees with the reference decoder");

    // Refusal does not depend on what sits around the query, nor on the run.
    Require(zqc::server::DecodeQuery(query).has_value() == decoded.has_value(), "refusal repeats");
    const std::string wrapped = "&version=125&" + std::string(query) + "&zqpostlink=x";
    Require(zqc::server::DecodeQuery(wrapped).has_value() == decoded.has_value(), "refusal ignores neighbours");

    // A pair of the query refuses on its own exactly when it holds the bad escape.
    bool anyPairRefused = false;
    for (std::size_t start = 0; start <= query.size();) {
        std::size_t stop = query.find('&', start);
        if (stop == std::string_view::npos) stop = query.size();
        const std::string_view pair = query.substr(start, stop - start);
        const bool pairRefused = !zqc::server::DecodeQuery(pair).has_value();
        Require(pairRefused == HasBadEscape(pair), "a pair refuses when it holds a bad escape");
        anyPairRefused = anyPairRefused || pairRefused;
        start = stop + 1;
    }
    Require(anyPairRefused == !decoded.has_value(), "the query refuses when one of its pairs does");
    if (!decoded) return 0;

    Require(SamePairs(*decoded, *reference), "same pairs as the reference decoder");

    const Producible producible = ProducibleBytes(query);
    std::size_t decodedBytes = 0;
    for (const FormPair& pair : *decoded) {
        CheckBytes(pair.key, producible.inKey, "a key byte the input cannot give");
        CheckBytes(pair.value, producible.inValue, "a value byte the input cannot give");
        decodedBytes += pair.key.size() + pair.value.size();
        Require(zqc::server::DecodeFormComponent(zqc::EncodeQueryValue(pair.value)) == pair.value,
                "a value decodes back from the client's encoding");
    }
    Require(decodedBytes <= query.size(), "decoding never lengthens");

    // The client's encoding of the decoded pairs decodes to the same pairs,
    // and encoding those again gives the same text.
    const std::string encoded = EncodePairs(*decoded);
    const auto again = zqc::server::DecodeQuery(encoded);
    Require(again.has_value(), "the client's encoding is never refused");
    Require(SamePairs(*again, *decoded), "round trip through the client's encoding");
    Require(EncodePairs(*again) == encoded, "encoding is stable");

    // The first pair of a name is the one found.
    for (const FormPair& pair : *decoded) {
        const std::string* found = zqc::server::FindValue(*decoded, pair.key);
        Require(found != nullptr, "a decoded key is found");
        for (const FormPair& earlier : *decoded) {
            if (earlier.key == pair.key) {
                Require(found == &earlier.value, "the first pair of a name wins");
                break;
            }
        }
    }

    // The query as a request target: the path ends at the first "?".
    const std::string target = "/zqc/zqcxmlcreate.php?" + std::string(query);
    const auto split = zqc::server::SplitRequestTarget(target);
    Require(split.path == "/zqc/zqcxmlcreate.php" && split.query == query, "target split at its first ?");
    return 0;
}
