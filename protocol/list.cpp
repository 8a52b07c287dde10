#include "protocol/list.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "core/text.h"

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#include <emmintrin.h>
#endif

namespace zqc {

namespace {

// The records are the body of the HTTP response; the status line and headers
// would otherwise be glued to the first record's xmlfile. A line that holds
// only a CR counts as empty, so CR LF CR LF and LF LF both end the header.
// The offset of the body in answer; 0 when there is no header to skip.
std::size_t ListBodyStart(std::string_view answer) {
    if (!answer.starts_with("HTTP/")) return 0;
    for (std::size_t lf = answer.find('\n'); lf != std::string_view::npos; lf = answer.find('\n', lf + 1)) {
        const std::string_view rest = answer.substr(lf + 1);
        if (rest.starts_with('\n')) return lf + 2;
        if (rest.starts_with("\r\n")) return lf + 3;
    }
    return 0;  // a header that never ends: nothing to skip, the answer is read whole
}

// Appends text without its backslashes and says where it went.
UnescapedSpan AppendWithoutBackslashes(std::string& target, std::string_view text) {
    UnescapedSpan span;
    span.offset = static_cast<std::uint32_t>(target.size());
    std::size_t start = 0;
    for (std::size_t slash = text.find('\\'); slash != std::string_view::npos; slash = text.find('\\', start)) {
        target.append(text.substr(start, slash - start));
        start = slash + 1;
    }
    target.append(text.substr(start));
    span.size = static_cast<std::uint32_t>(target.size() - span.offset);
    return span;
}

// A system flag: 1 says yes, 0 says no, any other number neither.
std::uint8_t SystemFact(std::string_view tag, std::uint8_t yes, std::uint8_t no) {
    const std::int32_t flag = ParseLeadingInt32(tag);
    if (flag == 1) return yes;
    if (flag == 0) return no;
    return 0;
}

// The first eight bytes of a text from offset, lowered and packed big-end
// first; missing bytes count as zero, which keeps a prefix first.
std::uint64_t PackLowered(std::string_view text, std::size_t offset) {
    std::uint64_t packed = 0;
    for (std::size_t k = offset; k < offset + 8; ++k) {
        const char c = k < text.size() ? LowerAscii(text[k]) : '\0';
        packed = (packed << 8) | static_cast<unsigned char>(c);
    }
    return packed;
}

// A record to sort: its hostfile's first sixteen bytes, lowered and packed so
// that most comparisons never touch the text, and where the hostfile lies.
struct SortEntry {
    std::uint64_t head;
    std::uint64_t next;
    std::uint32_t offset;
    std::uint32_t size;
    std::uint32_t index;
};

SortEntry MakeSortEntry(std::string_view text, std::string_view hostfile, std::size_t index) {
    return {PackLowered(hostfile, 0), PackLowered(hostfile, 8),
            static_cast<std::uint32_t>(hostfile.data() - text.data()), static_cast<std::uint32_t>(hostfile.size()),
            static_cast<std::uint32_t>(index)};
}

struct TransparentHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

class PieceParser {
public:
    PieceParser(ContributionLibrary& library, ContributionRecords::Storage& storage)
        : library_(library), storage_(storage) {
        registered_.insert(library.contributors.begin(), library.contributors.end());
        // The first entry with a code wins, as in FindCategory.
        for (int row = CategoryRowCount - 1; row >= CategoryRowFirst; --row) {
            rows_[library.categories[static_cast<std::size_t>(row)].code] = row;
        }
        for (std::size_t row = 0; row < storage.labels.size(); ++row) {
            storage.labels[row] = library.categories[row].name;
        }
    }

    // Parses the piece at [start, stop) of the storage's text into one more
    // record, given the places of its first field separators (at most
    // RecordFieldCount); with entries, also its sort entry.
    void Parse(std::size_t start, std::size_t stop, const std::uint32_t* separators, std::size_t separatorCount,
               std::vector<SortEntry>* entries) {
        const std::string_view text(storage_.text);
        const std::size_t index = storage_.records.size();
        StoredRecord& record = storage_.records.emplace_back();
        ContributionFacts& facts = storage_.facts.emplace_back();
        record.start = static_cast<std::uint32_t>(start);
        record.size = static_cast<std::uint32_t>(stop - start);

        // Pieces that lack fields leave those empty.
        std::array<std::string_view, RecordFieldCount> fields{};
        std::size_t fieldStart = start;
        for (std::size_t field = 0; field < RecordFieldCount && field <= separatorCount; ++field) {
            const std::size_t fieldEnd = field < separatorCount ? separators[field] : stop;
            fields[field] = text.substr(fieldStart, fieldEnd - fieldStart);
            fieldStart = fieldEnd + 1;
        }
        if (entries != nullptr) {
            // An absent hostfile sorts as an empty one at the piece's start.
            const std::string_view hostfile =
                fields[FieldHostfile].data() != nullptr ? fields[FieldHostfile] : text.substr(start, 0);
            entries->push_back(MakeSortEntry(text, hostfile, index));
        }

        if (IsZorqaSource(fields[FieldFile])) {
            facts.flags |= FactCodeOnly;
            ++library_.CodeOnlyCount;
        }
        record.date = ParseLeadingInt32(fields[FieldDate]);
        facts.flags |= SystemFact(fields[FieldTagWindow], FactWindowsYes, FactWindowsNo);
        facts.flags |= SystemFact(fields[FieldTagLinux], FactLinuxYes, FactLinuxNo);
        facts.flags |= SystemFact(fields[FieldTagMac], FactMacYes, FactMacNo);

        std::string_view contributor = fields[FieldContributor];
        const bool slashed = HasBackslash(contributor) || HasBackslash(fields[FieldPassword]) ||
                             HasBackslash(fields[FieldTags]);
        if (slashed) {
            UnescapedFields copies;
            copies.contributor = Unescape(contributor);
            copies.password = Unescape(fields[FieldPassword]);
            copies.tags = Unescape(fields[FieldTags]);
            if (copies.contributor.offset != UnescapedSpan::NotUnescaped) {
                contributor = std::string_view(storage_.unescaped).substr(copies.contributor.offset,
                                                                          copies.contributor.size);
            }
            record.unescaped = static_cast<std::uint32_t>(storage_.unescapedFields.size());
            storage_.unescapedFields.push_back(copies);
        }
        facts.contributor = Register(contributor);

        const auto row = rows_.find(fields[FieldCategory]);
        if (row != rows_.end()) {
            facts.categoryRow = static_cast<std::int8_t>(row->second);
            ++library_.categories[static_cast<std::size_t>(row->second)].count;
        }
    }

private:
    static bool HasBackslash(std::string_view text) {
        return !text.empty() && std::memchr(text.data(), '\\', text.size()) != nullptr;
    }

    UnescapedSpan Unescape(std::string_view text) {
        if (!HasBackslash(text)) return {};
        return AppendWithoutBackslashes(storage_.unescaped, text);
    }

    // The place of name among this load's names; a name new to the library
    // is registered under the rule of RegisterContributor, with tables so that
    // a large list does not search the names once per record.
    std::uint32_t Register(std::string_view name) {
        if (name.empty()) return NoContributorIndex;
        const auto found = seen_.find(name);
        if (found != seen_.end()) return found->second;
        const auto index = static_cast<std::uint32_t>(storage_.contributors.size());
        storage_.contributors.emplace_back(name);
        seen_.emplace(std::string(name), index);
        if (registered_.emplace(name).second) library_.contributors.emplace_back(name);
        return index;
    }

    ContributionLibrary& library_;
    ContributionRecords::Storage& storage_;
    std::unordered_map<std::string, std::uint32_t, TransparentHash, std::equal_to<>> seen_;
    std::unordered_set<std::string, TransparentHash, std::equal_to<>> registered_;
    // Codes of entries 2 to 37 (views into library_, which the parse never renames).
    std::unordered_map<std::string_view, int> rows_;
};

// Calls visit(position, byte) for each field and record separator of text
// from begin on, in order, until visit says false; sixteen bytes at a time
// where the processor allows.
template <typename Visit>
void ForEachSeparator(std::string_view text, std::size_t begin, Visit&& visit) {
    const char* const data = text.data();
    std::size_t at = begin;
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
    const __m128i field = _mm_set1_epi8(FieldSeparator);
    const __m128i record = _mm_set1_epi8(RecordSeparator);
    for (; at + 16 <= text.size(); at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, field), _mm_cmpeq_epi8(block, record))));
        for (; mask != 0; mask &= mask - 1) {
            const std::size_t position = at + static_cast<std::size_t>(__builtin_ctz(mask));
            if (!visit(position, data[position])) return;
        }
    }
#endif
    for (; at < text.size(); ++at) {
        const char c = data[at];
        if ((c == FieldSeparator || c == RecordSeparator) && !visit(at, c)) return;
    }
}

// Parses every piece of the storage's text (the text before each record
// separator; text after the last one belongs to no piece), at most
// MaxListRecords, in one pass over the bytes.
void ParsePieces(ContributionLibrary& library, ContributionRecords::Storage& storage,
                 std::vector<SortEntry>* entries) {
    const std::string_view text(storage.text);
    const std::size_t body = ListBodyStart(text);
    PieceParser parser(library, storage);
    // Sized once: a search per record is cheaper than growing the arrays.
    const std::size_t count = std::min(ListRecordCount(text), MaxListRecords);
    storage.records.reserve(count);
    storage.facts.reserve(count);
    if (entries != nullptr) entries->reserve(count);
    std::array<std::uint32_t, RecordFieldCount> separators{};
    std::size_t separatorCount = 0;
    std::size_t pieceStart = body;
    ForEachSeparator(text, body, [&](std::size_t position, char separator) {
        if (separator == FieldSeparator) {
            if (separatorCount < separators.size()) separators[separatorCount++] = static_cast<std::uint32_t>(position);
            return true;
        }
        if (storage.records.size() == MaxListRecords) return false;
        parser.Parse(pieceStart, position, separators.data(), separatorCount, entries);
        pieceStart = position + 1;
        separatorCount = 0;
        return true;
    });
}

// Entries ascending by hostfile, A to Z compared as a to z, equal values in
// their given order.
void SortEntries(std::string_view text, std::vector<SortEntry>& entries) {
    std::sort(entries.begin(), entries.end(), [text](const SortEntry& a, const SortEntry& b) {
        if (a.head != b.head) return a.head < b.head;
        if (a.next != b.next) return a.next < b.next;
        const int order =
            CompareIgnoreAsciiCase(text.substr(a.offset, a.size), text.substr(b.offset, b.size));
        return order != 0 ? order < 0 : a.index < b.index;
    });
}

// items in the order of the sorted entries.
template <typename Item>
void PutInOrder(std::vector<Item>& items, const std::vector<SortEntry>& entries) {
    std::vector<Item> ordered;
    ordered.reserve(entries.size());
    for (const SortEntry& entry : entries) ordered.push_back(items[entry.index]);
    items = std::move(ordered);
}

// Puts the records and their facts in the order of the sorted entries.
void Reorder(ContributionRecords::Storage& storage, const std::vector<SortEntry>& entries) {
    PutInOrder(storage.records, entries);
    PutInOrder(storage.facts, entries);
}

// The hostfile of a stored record, a field of its piece.
std::string_view StoredHostfile(std::string_view text, const StoredRecord& record) {
    const std::string_view piece = text.substr(record.start, record.size);
    std::size_t start = 0;
    for (std::size_t skipped = 0; skipped < FieldHostfile; ++skipped) {
        const std::size_t stop = piece.find(FieldSeparator, start);
        if (stop == std::string_view::npos) return piece.substr(0, 0);
        start = stop + 1;
    }
    const std::size_t stop = piece.find(FieldSeparator, start);
    return piece.substr(start, stop == std::string_view::npos ? std::string_view::npos : stop - start);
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

std::size_t ListRecordCount(std::string_view answer) {
    // Records are hundreds of bytes long: a search per separator beats
    // looking at each byte.
    std::size_t count = 0;
    const char* cursor = answer.data() + ListBodyStart(answer);
    const char* const end = answer.data() + answer.size();
    while (const void* found = std::memchr(cursor, RecordSeparator, static_cast<std::size_t>(end - cursor))) {
        ++count;
        cursor = static_cast<const char*>(found) + 1;
    }
    return count;
}

ContributionRecords ParseListAnswer(std::string answer, ContributionLibrary& library) {
    ContributionRecords::Storage storage;
    storage.text = std::move(answer);
    ParsePieces(library, storage, nullptr);
    ContributionRecords records;
    records.Replace(std::move(storage));
    return records;
}

void SortContributions(ContributionRecords& contributions) {
    ContributionRecords::Storage& storage = contributions.Parts();
    const std::string_view text(storage.text);
    std::vector<SortEntry> entries;
    entries.reserve(storage.records.size());
    for (std::size_t i = 0; i < storage.records.size(); ++i) {
        entries.push_back(MakeSortEntry(text, StoredHostfile(text, storage.records[i]), i));
    }
    SortEntries(text, entries);
    Reorder(storage, entries);
}

void SortContributors(Contributors& contributors) {
    const auto before = [](const std::string& a, const std::string& b) {
        return CompareIgnoreAsciiCase(a, b) < 0;
    };
    std::stable_sort(contributors.begin(), contributors.end(), before);
}

void ApplyListAnswer(ContributionLibrary& library, std::string answer) {
    // The old records go first, so that the old and the new text are never
    // held together.
    library.Contributions.clear();
    ContributionRecords::Storage storage;
    storage.text = std::move(answer);
    std::vector<SortEntry> entries;
    ParsePieces(library, storage, &entries);
    SortEntries(storage.text, entries);
    Reorder(storage, entries);
    SortContributors(library.contributors);
    library.Contributions.Replace(std::move(storage));
    library.categories[CategoryRowAll].count = library.ContributionCount();
}

}  // namespace zqc
