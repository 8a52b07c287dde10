#include "cli/cli_search.h"

#include <array>

namespace zqc::cli {

namespace {

// Per Windows-1252 byte, its folded form of one or two letters.
struct Folding {
    std::array<char, 256> first{};
    std::array<char, 256> second{};  // 0 when the form has one letter

    Folding() {
        for (int byte = 0; byte < 256; ++byte) first[byte] = static_cast<char>(byte);
        for (int byte = 'A'; byte <= 'Z'; ++byte) first[byte] = static_cast<char>(byte - 'A' + 'a');
        // The accented letters, upper case then lower case, by their base letter.
        const struct {
            const char* bytes;
            const char* folded;
        } letters[] = {
            {"\xC0\xC1\xC2\xC3\xC4\xC5\xE0\xE1\xE2\xE3\xE4\xE5", "a"},
            {"\xC7\xE7", "c"},
            {"\xC8\xC9\xCA\xCB\xE8\xE9\xEA\xEB", "e"},
            {"\xCC\xCD\xCE\xCF\xEC\xED\xEE\xEF", "i"},
            {"\xD0\xF0", "d"},
            {"\xD1\xF1", "n"},
            {"\xD2\xD3\xD4\xD5\xD6\xD8\xF2\xF3\xF4\xF5\xF6\xF8", "o"},
            {"\xD9\xDA\xDB\xDC\xF9\xFA\xFB\xFC", "u"},
            {"\xDD\xFD\xFF\x9F", "y"},
            {"\x8A\x9A", "s"},
            {"\x8E\x9E", "z"},
            {"\xC6\xE6", "ae"},
            {"\x8C\x9C", "oe"},
            {"\xDE\xFE", "th"},
            {"\xDF", "ss"},
        };
        for (const auto& letter : letters) {
            for (const char* c = letter.bytes; *c != '\0'; ++c) {
                const auto byte = static_cast<unsigned char>(*c);
                first[byte] = letter.folded[0];
                second[byte] = letter.folded[1];
            }
        }
    }
};

const Folding& Fold() {
    static const Folding folding;
    return folding;
}

void AppendFolded(std::string& out, std::string_view text) {
    const Folding& folding = Fold();
    // Written through a pointer into room for the longest form: a search
    // folds every contribution's texts.
    const std::size_t start = out.size();
    out.resize(start + 2 * text.size());
    char* to = out.data() + start;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        *to++ = folding.first[byte];
        if (folding.second[byte] != 0) *to++ = folding.second[byte];
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
}

}  // namespace

std::string FoldForSearch(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendFolded(out, text);
    return out;
}

std::vector<std::string> SearchWords(std::string_view query) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < query.size()) {
        const std::size_t end = query.find_first_of(" \t\r\n", start);
        const std::size_t stop = end == std::string_view::npos ? query.size() : end;
        if (stop > start) words.push_back(FoldForSearch(query.substr(start, stop - start)));
        start = stop + 1;
    }
    return words;
}

std::vector<int> SearchContributions(const ContributionLibrary& library, const std::vector<int>& indexes,
                                     const std::vector<std::string>& words) {
    std::vector<int> found;
    std::string texts;  // one buffer for every record, so that a search allocates once
    for (int index : indexes) {
        const Contribution record = library.Contributions[static_cast<std::size_t>(index)];
        texts.clear();
        // A separator no word holds, so that no match spans two fields.
        for (std::string_view field : {record.sdescription, record.ldescription, record.tags, record.contributor,
                                       record.categorylabel}) {
            AppendFolded(texts, field);
            texts += '\n';
        }
        bool all = true;
        for (const std::string& word : words) {
            if (texts.find(word) == std::string::npos) {
                all = false;
                break;
            }
        }
        if (all) found.push_back(index);
    }
    return found;
}

}  // namespace zqc::cli
