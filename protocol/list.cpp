#include "protocol/list.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "core/text.h"

namespace zqc {

namespace {

constexpr std::size_t AnswerFieldCount = 18;

// Record field for each answer field, in answer order (categorylabel has none).
constexpr std::array<std::string Contribution::*, AnswerFieldCount> AnswerFields = {
    &Contribution::xmlfile,      &Contribution::xmlsubv,      &Contribution::hostfile,
    &Contribution::download,     &Contribution::file,         &Contribution::date,
    &Contribution::contributor,  &Contribution::password,     &Contribution::zqversion,
    &Contribution::osx,          &Contribution::sdescription, &Contribution::ldescription,
    &Contribution::category,     &Contribution::tags,         &Contribution::tagwindow,
    &Contribution::taglinux,     &Contribution::tagmac,       &Contribution::zqpostlink,
};

enum AnswerField : std::size_t {
    FieldFile = 4,
    FieldDate = 5,
    FieldContributor = 6,
    FieldPassword = 7,
    FieldCategory = 12,
    FieldTags = 13,
};

// The records are the body of the HTTP response; the status line and headers
// would otherwise be glued to the first record's xmlfile. A line that holds
// only a CR counts as empty, so CR LF CR LF and LF LF both end the header.
std::string_view ListBody(std::string_view answer) {
    if (!answer.starts_with("HTTP/")) return answer;
    for (std::size_t lf = answer.find('\n'); lf != std::string_view::npos; lf = answer.find('\n', lf + 1)) {
        const std::string_view rest = answer.substr(lf + 1);
        if (rest.starts_with('\n')) return rest.substr(1);
        if (rest.starts_with("\r\n")) return rest.substr(2);
    }
    return answer;  // no header to skip
}

void AssignWithoutBackslashes(std::string& target, std::string_view text) {
    std::size_t slash = text.find('\\');
    if (slash == std::string_view::npos) {
        target.assign(text);
        return;
    }
    target.clear();
    target.reserve(text.size() - 1);
    std::size_t start = 0;
    while (slash != std::string_view::npos) {
        target.append(text.substr(start, slash - start));
        start = slash + 1;
        slash = text.find('\\', start);
    }
    target.append(text.substr(start));
}

class PieceParser {
public:
    explicit PieceParser(ContributionLibrary& library)
        : library_(library), known_(library.contributors.begin(), library.contributors.end()) {
        // The first entry with a code wins, as in FindCategory.
        for (int row = CategoryRowCount - 1; row >= CategoryRowFirst; --row) {
            rows_[library.categories[static_cast<std::size_t>(row)].code] = row;
        }
    }

    void Parse(std::string_view piece, Contribution& record) {
        std::size_t start = 0;
        for (std::size_t field = 0; field < AnswerFieldCount; ++field) {
            const std::size_t stop = piece.find(FieldSeparator, start);
            const bool last = stop == std::string_view::npos;
            Store(field, piece.substr(start, last ? std::string_view::npos : stop - start), record);
            if (last) break;
            start = stop + 1;
        }
    }

private:
    void Store(std::size_t field, std::string_view text, Contribution& record) {
        std::string& target = record.*AnswerFields[field];
        switch (field) {
        case FieldFile:
            target.assign(text);
            if (IsZorqaSource(text)) ++library_.CodeOnlyCount;
            break;
        case FieldDate:
            target = FormatContributionDate(ParseLeadingInt32(text));
            break;
        case FieldContributor:
            AssignWithoutBackslashes(target, text);
            // Same rule as RegisterContributor, with a set so that a large list
            // does not search the names once per record.
            if (!target.empty() && known_.insert(target).second) library_.contributors.push_back(target);
            break;
        case FieldPassword:
        case FieldTags:
            AssignWithoutBackslashes(target, text);
            break;
        case FieldCategory: {
            target.assign(text);
            const auto row = rows_.find(text);
            if (row != rows_.end()) {
                Category& entry = library_.categories[static_cast<std::size_t>(row->second)];
                record.categorylabel = entry.name;
                ++entry.count;
            }
            break;
        }
        default:
            target.assign(text);
            break;
        }
    }

    ContributionLibrary& library_;
    std::unordered_set<std::string> known_;
    // Codes of entries 2 to 37 (views into library_, which the parse never renames).
    std::unordered_map<std::string_view, int> rows_;
};

// A value to sort on, with its first eight bytes lowered and packed into an
// integer so that most comparisons never touch the text. Missing bytes count
// as zero, which keeps a prefix first.
struct SortKey {
    std::uint64_t head;
    std::string_view value;
};

SortKey MakeSortKey(std::string_view value) {
    std::uint64_t head = 0;
    for (std::size_t k = 0; k < 8; ++k) {
        const char c = k < value.size() ? LowerAscii(value[k]) : '\0';
        head = (head << 8) | static_cast<unsigned char>(c);
    }
    return {head, value};
}

// The positions that sort keys ascending, A to Z compared as a to z, equal
// values in their given order.
std::vector<std::size_t> SortedOrder(const std::vector<SortKey>& keys) {
    struct Entry {
        std::uint64_t head;
        std::size_t index;
    };
    std::vector<Entry> entries;
    entries.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) entries.push_back({keys[i].head, i});
    std::sort(entries.begin(), entries.end(), [&keys](const Entry& a, const Entry& b) {
        if (a.head != b.head) return a.head < b.head;
        const int order = CompareIgnoreAsciiCase(keys[a.index].value, keys[b.index].value);
        return order != 0 ? order < 0 : a.index < b.index;
    });
    std::vector<std::size_t> order;
    order.reserve(entries.size());
    for (const Entry& entry : entries) order.push_back(entry.index);
    return order;
}

// Answer field 3 of a piece, the sort key, without parsing the rest.
std::string_view HostfileField(std::string_view piece) {
    std::size_t start = 0;
    for (int skipped = 0; skipped < 2; ++skipped) {
        const std::size_t stop = piece.find(FieldSeparator, start);
        if (stop == std::string_view::npos) return {};
        start = stop + 1;
    }
    const std::size_t stop = piece.find(FieldSeparator, start);
    return piece.substr(start, stop == std::string_view::npos ? std::string_view::npos : stop - start);
}

// The pieces of a body: the text before each record separator; text after
// the last one belongs to no piece. With keys, also the sort key of each
// piece, taken while the piece is still in cache.
struct PieceIndex {
    std::vector<std::string_view> pieces;
    std::vector<SortKey> keys;
};

PieceIndex IndexPieces(std::string_view body, bool withKeys) {
    PieceIndex index;
    if (body.empty()) return index;
    const char* cursor = body.data();
    const char* const end = body.data() + body.size();
    while (const void* found = std::memchr(cursor, RecordSeparator, static_cast<std::size_t>(end - cursor))) {
        const char* separator = static_cast<const char*>(found);
        const std::string_view piece(cursor, static_cast<std::size_t>(separator - cursor));
        index.pieces.push_back(piece);
        if (withKeys) index.keys.push_back(MakeSortKey(HostfileField(piece)));
        cursor = separator + 1;
    }
    return index;
}

void PrefetchForWrite(const Contribution* record) {
#if defined(__GNUC__) || defined(__clang__)
    const char* bytes = reinterpret_cast<const char*>(record);
    for (std::size_t offset = 0; offset < sizeof(Contribution); offset += 64) {
        __builtin_prefetch(bytes + offset, 1);
    }
#else
    (void)record;
#endif
}

void AppendTwoDigits(char*& out, std::int64_t value) {
    *out++ = static_cast<char>('0' + value / 10 % 10);
    *out++ = static_cast<char>('0' + value % 10);
}

}  // namespace

std::string FormatContributionDate(std::int32_t seconds) {
    constexpr std::int64_t secondsPerDay = 86'400;
    const std::int64_t total = seconds;
    // Floor division, so that times before 1970 fall on the day before.
    std::int64_t days = total / secondsPerDay;
    if (total % secondsPerDay < 0) --days;
    const std::int64_t timeOfDay = total - days * secondsPerDay;

    // Days since 1970-01-01 to a proleptic Gregorian date, counted in 400-year
    // eras that start on 1 March so the leap day ends each year.
    const std::int64_t shifted = days + 719'468;
    const std::int64_t era = (shifted >= 0 ? shifted : shifted - 146'096) / 146'097;
    const std::int64_t dayOfEra = shifted - era * 146'097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1'460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t marchMonth = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * marchMonth + 2) / 5 + 1;
    const std::int64_t month = marchMonth < 10 ? marchMonth + 3 : marchMonth - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    std::array<char, 18> text{};
    char* out = text.data();
    AppendTwoDigits(out, day);
    *out++ = ' ';
    AppendTwoDigits(out, month);
    *out++ = ' ';
    AppendTwoDigits(out, year / 100);  // 1901 to 2038: always four digits
    AppendTwoDigits(out, year);
    *out++ = ' ';
    *out++ = '(';
    AppendTwoDigits(out, timeOfDay / 3'600);
    *out++ = ':';
    AppendTwoDigits(out, timeOfDay / 60 % 60);
    *out++ = ')';
    return std::string(text.data(), text.size());
}

std::vector<Contribution> ParseListAnswer(std::string_view answer, ContributionLibrary& library) {
    const PieceIndex index = IndexPieces(ListBody(answer), false);
    std::vector<Contribution> records;
    records.reserve(index.pieces.size());
    PieceParser parser(library);
    for (std::string_view piece : index.pieces) parser.Parse(piece, records.emplace_back());
    return records;
}

void SortContributions(std::vector<Contribution>& contributions) {
    std::vector<SortKey> keys;
    keys.reserve(contributions.size());
    for (const Contribution& record : contributions) keys.push_back(MakeSortKey(record.hostfile));
    const std::vector<std::size_t> order = SortedOrder(keys);

    // Follow the cycles of the permutation so that each record moves once and
    // no second array of records is needed.
    std::vector<bool> placed(order.size(), false);
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (placed[start] || order[start] == start) continue;
        Contribution held = std::move(contributions[start]);
        std::size_t position = start;
        while (true) {
            placed[position] = true;
            const std::size_t source = order[position];
            if (source == start) {
                contributions[position] = std::move(held);
                break;
            }
            contributions[position] = std::move(contributions[source]);
            position = source;
        }
    }
}

void SortContributors(Contributors& contributors) {
    const auto before = [](const std::string& a, const std::string& b) {
        return CompareIgnoreAsciiCase(a, b) < 0;
    };
    std::stable_sort(contributors.begin(), contributors.end(), before);
}

std::size_t ListRecordCount(std::string_view answer) {
    const std::string_view body = ListBody(answer);
    return static_cast<std::size_t>(std::count(body.begin(), body.end(), RecordSeparator));
}

void ApplyListAnswer(ContributionLibrary& library, std::string_view answer) {
    // The order comes from the hostfile fields alone, so each record is parsed
    // straight into its sorted place, in answer order, and never moves again.
    const PieceIndex index = IndexPieces(ListBody(answer), true);
    const std::vector<std::size_t> order = SortedOrder(index.keys);
    std::vector<std::size_t> place(order.size());
    for (std::size_t position = 0; position < order.size(); ++position) place[order[position]] = position;

    const std::size_t count = index.pieces.size();
    std::vector<Contribution> records(count);
    PieceParser parser(library);
    for (std::size_t piece = 0; piece < count; ++piece) {
        // The places jump about the array; asking for a record a few pieces
        // early hides most of the wait for its cache lines.
        constexpr std::size_t ahead = 6;
        if (piece + ahead < count) PrefetchForWrite(&records[place[piece + ahead]]);
        parser.Parse(index.pieces[piece], records[place[piece]]);
    }

    library.Contributions = std::move(records);
    library.categories[CategoryRowAll].count = library.ContributionCount();
    SortContributors(library.contributors);
}

}  // namespace zqc
