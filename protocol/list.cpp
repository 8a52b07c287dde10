#include "protocol/list.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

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

// A system flag: 1 says yes, 0 says no, any other number neither. Nearly
// every flag is one digit, read without the general number parse.
std::uint8_t SystemFact(std::string_view tag, std::uint8_t yes, std::uint8_t no) {
    const std::int32_t flag =
        tag.size() == 1 && tag[0] >= '0' && tag[0] <= '9' ? tag[0] - '0' : ParseLeadingInt32(tag);
    if (flag == 1) return yes;
    if (flag == 0) return no;
    return 0;
}

// Eight bytes with A to Z lowered at once: 0x20 is added to each byte from
// 0x41 to 0x5A; the others, accented letters included, stay.
constexpr std::uint64_t LowerEight(std::uint64_t bytes) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t high = 0x8080808080808080ull;
    const std::uint64_t low = bytes & ~high;  // no byte carries into the next below
    const std::uint64_t aboveZ = low + ones * (0x7F - 'Z');
    const std::uint64_t fromA = low + ones * (0x80 - 'A');
    const std::uint64_t upper = fromA & ~aboveZ & ~bytes & high;
    return bytes | (upper >> 2);
}

// The first bytes of text, at most eight, as a number with the first byte
// lowest; missing bytes count as zero. One load where eight bytes from the
// text's start can be read (readable, default the text's end, is where the
// memory that may be read ends), the bytes beyond the text masked off.
std::uint64_t LoadUpToEight(std::string_view text, const char* readable = nullptr) {
    if (text.empty()) return 0;  // an absent field may point nowhere
    if (readable == nullptr) readable = text.data() + text.size();
    std::uint64_t bytes = 0;
    if (readable - text.data() >= 8) {
        std::memcpy(&bytes, text.data(), 8);
        if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
        if (text.size() < 8) bytes &= (std::uint64_t{1} << (8 * text.size())) - 1;
    } else {
        for (std::size_t k = text.size(); k-- > 0;) bytes = bytes << 8 | static_cast<unsigned char>(text[k]);
    }
    return bytes;
}

// The first eight bytes of a text from offset, lowered and packed big-end
// first; missing bytes count as zero, which keeps a prefix first.
std::uint64_t PackLowered(std::string_view text, std::size_t offset) {
    const std::uint64_t bytes = offset < text.size() ? LoadUpToEight(text.substr(offset)) : 0;
    return __builtin_bswap64(LowerEight(bytes));
}

// A record's hostfile as the sort sees it first: its first sixteen bytes,
// lowered and packed so that nearly every comparison needs no text. The
// parse makes one per record, in record order.
struct PackedHostfile {
    std::uint64_t head;
    std::uint64_t next;
};

PackedHostfile PackHostfile(std::string_view hostfile) { return {PackLowered(hostfile, 0), PackLowered(hostfile, 8)}; }

// The same with the record's place in parse order, for the sorts that move it.
struct SortEntry {
    std::uint64_t head;
    std::uint64_t next;
    std::uint32_t index;
};

std::string_view StoredHostfile(std::string_view text, const StoredRecord& record);

struct TransparentHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// A number to pick a slot by (its high bits) from a short text, eight bytes
// at a time, every byte counted: names and codes are a few bytes long, and
// this beats the library's hash and its division.
std::uint64_t ShortHash(std::string_view text, const char* readable = nullptr) {
    std::uint64_t hash = text.size() * 0x9E3779B97F4A7C15ull;
    for (std::size_t at = 0; at < text.size(); at += 8) {
        hash = (hash ^ LoadUpToEight(text.substr(at), readable)) * 0xC2B2AE3D27D4EB4Full;
        hash ^= hash >> 29;
    }
    return hash * 0xD6E8FEB86659FD93ull;
}

// The names of one load, each by its place in names: open addressing in a
// table at most half full.
class NameTable {
public:
    static constexpr std::uint32_t Missing = 0xFFFFFFFF;

    explicit NameTable(const std::vector<std::string>& names) : names_(names) { slots_.assign(1u << bits_, Missing); }

    // The place of name, or Missing; slot receives where it would go.
    // readable: see LoadUpToEight.
    std::uint32_t Find(std::string_view name, std::size_t& slot, const char* readable = nullptr) const {
        const std::size_t mask = slots_.size() - 1;
        for (slot = static_cast<std::size_t>(ShortHash(name, readable) >> (64 - bits_));; slot = (slot + 1) & mask) {
            const std::uint32_t place = slots_[slot];
            if (place == Missing || names_[place] == name) return place;
        }
    }

    // Records that names_[place] (new, not in the table) belongs in slot.
    void Add(std::size_t slot, std::uint32_t place) {
        slots_[slot] = place;
        if (++count_ * 2 <= slots_.size()) return;
        ++bits_;
        slots_.assign(1u << bits_, Missing);
        for (std::uint32_t known = 0; known <= place; ++known) {
            std::size_t free = 0;
            Find(names_[known], free);
            slots_[free] = known;
        }
    }

private:
    const std::vector<std::string>& names_;
    std::vector<std::uint32_t> slots_;
    unsigned bits_ = 8;
    std::size_t count_ = 0;
};

// The category rows by code for codes of up to eight bytes, the codes packed
// into a number; longer codes go to the general table.
class ShortCodeTable {
public:
    void Add(std::string_view code, int row) {
        const std::uint64_t key = LoadUpToEight(code);
        for (std::size_t slot = Slot(key, code.size());; slot = (slot + 1) % slots_.size()) {
            Entry& entry = slots_[slot];
            if (entry.row < 0 || (entry.key == key && entry.size == code.size())) {
                entry = {key, static_cast<std::uint8_t>(code.size()), static_cast<std::int8_t>(row)};
                return;
            }
        }
    }

    // The row of a code of up to eight bytes, or -1; readable: see LoadUpToEight.
    int Find(std::string_view code, const char* readable) const {
        const std::uint64_t key = LoadUpToEight(code, readable);
        for (std::size_t slot = Slot(key, code.size());; slot = (slot + 1) % slots_.size()) {
            const Entry& entry = slots_[slot];
            if (entry.row < 0 || (entry.key == key && entry.size == code.size())) return entry.row;
        }
    }

    static constexpr std::size_t MaxSize = 8;

private:
    struct Entry {
        std::uint64_t key = 0;
        std::uint8_t size = 0;
        std::int8_t row = -1;
    };

    static std::size_t Slot(std::uint64_t key, std::size_t size) {
        return static_cast<std::size_t>(((key ^ size) * 0x9E3779B97F4A7C15ull) >> 58);
    }

    // Two slots for each of the 36 entries at most, so that a search ends.
    std::array<Entry, 64> slots_{};
};

// The date field as ParseLeadingInt32 reads it, without its general parse
// for the usual field: ten digits or fewer and nothing else.
std::int32_t ParseDate(std::string_view field) {
    if (!field.empty() && field.size() <= 10) {
        std::uint64_t value = 0;
        for (const char c : field) {
            const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
            if (digit > 9) return ParseLeadingInt32(field);
            value = value * 10 + digit;
        }
        if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            return static_cast<std::int32_t>(value);
        }
    }
    return ParseLeadingInt32(field);
}

// IsZorqaSource, without its searches for the usual file name: one whose
// bytes after the last dot hold no separator and no quote.
bool IsSourceFile(std::string_view file) {
    std::size_t dot = file.size();
    for (; dot > 0 && file[dot - 1] != '.'; --dot) {
        const char c = file[dot - 1];
        if (c == '/' || c == '\\' || c == '"') return IsZorqaSource(file);
    }
    if (dot == 0) return false;  // no extension
    const std::string_view extension = file.substr(dot);
    return (extension.size() == 2 || (extension.size() == 3 && LowerAscii(extension[2]) == 'i')) &&
           LowerAscii(extension[0]) == 'z' && LowerAscii(extension[1]) == 'q';
}

class PieceParser {
public:
    PieceParser(ContributionLibrary& library, ContributionRecords::Storage& storage)
        : library_(library), storage_(storage) {
        registered_.insert(library.contributors.begin(), library.contributors.end());
        // The first entry with a code wins, as in FindCategory.
        for (int row = CategoryRowCount - 1; row >= CategoryRowFirst; --row) {
            const std::string_view code = library.categories[static_cast<std::size_t>(row)].code;
            if (code.size() <= ShortCodeTable::MaxSize) {
                shortRows_.Add(code, row);
            } else {
                rows_[code] = row;
            }
        }
        for (std::size_t row = 0; row < storage.labels.size(); ++row) {
            storage.labels[row] = library.categories[row].name;
        }
    }

    // Parses the piece at [start, stop) of the storage's text into one more
    // record, given the places of its first field separators (at most
    // RecordFieldCount) and a bit per field that holds a backslash (bit 0 for
    // the first field); with hostfiles, also its packed hostfile.
    void Parse(std::size_t start, std::size_t stop, const std::uint32_t* separators, std::size_t separatorCount,
               std::uint32_t slashedFields, std::vector<PackedHostfile>* hostfiles) {
        const std::string_view text(storage_.text);
        StoredRecord& record = storage_.records.emplace_back();
        ContributionFacts& facts = storage_.facts.emplace_back();
        record.start = static_cast<std::uint32_t>(start);
        record.size = static_cast<std::uint32_t>(stop - start);

        // Pieces that lack fields leave those empty (a view of no text).
        const auto field = [&](std::size_t which) -> std::string_view {
            if (which > separatorCount) return {};
            const std::size_t from = which == 0 ? start : separators[which - 1] + 1;
            const std::size_t to = which < separatorCount ? separators[which] : stop;
            return {text.data() + from, to - from};
        };
        // An absent hostfile sorts as an empty one.
        if (hostfiles != nullptr) hostfiles->push_back(PackHostfile(field(FieldHostfile)));

        if (IsSourceFile(field(FieldFile))) {
            facts.flags |= FactCodeOnly;
            ++library_.CodeOnlyCount;
        }
        record.date = ParseDate(field(FieldDate));
        facts.flags |= SystemFact(field(FieldTagWindow), FactWindowsYes, FactWindowsNo);
        facts.flags |= SystemFact(field(FieldTagLinux), FactLinuxYes, FactLinuxNo);
        facts.flags |= SystemFact(field(FieldTagMac), FactMacYes, FactMacNo);

        std::string_view contributor = field(FieldContributor);
        bool contributorInText = true;
        constexpr std::uint32_t unescapedFields = (1u << FieldContributor) | (1u << FieldPassword) | (1u << FieldTags);
        if ((slashedFields & unescapedFields) != 0) {
            UnescapedFields copies;
            copies.contributor = Unescape(contributor);
            copies.password = Unescape(field(FieldPassword));
            copies.tags = Unescape(field(FieldTags));
            if (copies.contributor.offset != UnescapedSpan::NotUnescaped) {
                contributorInText = false;
                contributor = std::string_view(storage_.unescaped).substr(copies.contributor.offset,
                                                                          copies.contributor.size);
            }
            record.unescaped = static_cast<std::uint32_t>(storage_.unescapedFields.size());
            storage_.unescapedFields.push_back(copies);
        }
        facts.contributor = Register(contributor, contributorInText ? text.data() + text.size() : nullptr);

        const std::string_view code = field(FieldCategory);
        int row = -1;
        if (code.size() <= ShortCodeTable::MaxSize) {
            row = shortRows_.Find(code, text.data() + text.size());
        } else if (const auto found = rows_.find(code); found != rows_.end()) {
            row = found->second;
        }
        if (row >= 0) {
            facts.categoryRow = static_cast<std::int8_t>(row);
            ++library_.categories[static_cast<std::size_t>(row)].count;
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
    std::uint32_t Register(std::string_view name, const char* readable) {
        if (name.empty()) return NoContributorIndex;
        std::size_t slot = 0;
        const std::uint32_t found = seen_.Find(name, slot, readable);
        if (found != NameTable::Missing) return found;
        const auto index = static_cast<std::uint32_t>(storage_.contributors.size());
        storage_.contributors.emplace_back(name);
        seen_.Add(slot, index);
        if (registered_.emplace(name).second) library_.contributors.emplace_back(name);
        return index;
    }

    ContributionLibrary& library_;
    ContributionRecords::Storage& storage_;
    NameTable seen_{storage_.contributors};
    std::unordered_set<std::string, TransparentHash, std::equal_to<>> registered_;
    // Codes of entries 2 to 37 (views into library_, which the parse never renames).
    ShortCodeTable shortRows_;
    std::unordered_map<std::string_view, int> rows_;
};

// Walks the field separators, record separators and backslashes of text from
// begin on, in order: field(position), slash(), record(position) (which says
// false to stop). 64 bytes at a time where the processor allows, as a mask of
// field separators and one of the rarer two, told apart by their byte.
template <typename Field, typename Slash, typename Record>
void ForEachMark(std::string_view text, std::size_t begin, Field&& field, Slash&& slash, Record&& record) {
    const char* const data = text.data();
    std::size_t at = begin;
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
    const __m128i fieldPattern = _mm_set1_epi8(FieldSeparator);
    const __m128i recordPattern = _mm_set1_epi8(RecordSeparator);
    const __m128i slashPattern = _mm_set1_epi8('\\');
    for (; at + 64 <= text.size(); at += 64) {
        std::uint64_t fields = 0;
        std::uint64_t rare = 0;
        for (int part = 3; part >= 0; --part) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 16 * part));
            fields = fields << 16 | static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, fieldPattern)));
            const __m128i records = _mm_cmpeq_epi8(block, recordPattern);
            rare = rare << 16 |
                   static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(records, _mm_cmpeq_epi8(block, slashPattern))));
        }
        for (; rare != 0; rare &= rare - 1) {
            const std::uint64_t upToMark = rare ^ (rare - 1);
            for (std::uint64_t before = fields & upToMark; before != 0; before &= before - 1) {
                field(at + static_cast<std::size_t>(__builtin_ctzll(before)));
            }
            fields &= ~upToMark;
            const std::size_t position = at + static_cast<std::size_t>(__builtin_ctzll(rare));
            if (data[position] == RecordSeparator) {
                if (!record(position)) return;
            } else {
                slash();
            }
        }
        for (; fields != 0; fields &= fields - 1) field(at + static_cast<std::size_t>(__builtin_ctzll(fields)));
    }
#endif
    for (; at < text.size(); ++at) {
        const char c = data[at];
        if (c == FieldSeparator) {
            field(at);
        } else if (c == RecordSeparator) {
            if (!record(at)) return;
        } else if (c == '\\') {
            slash();
        }
    }
}

// Parses every piece of the storage's text (the text before each record
// separator; text after the last one belongs to no piece), at most
// MaxListRecords, in one pass over the bytes.
void ParsePieces(ContributionLibrary& library, ContributionRecords::Storage& storage,
                 std::vector<PackedHostfile>* hostfiles) {
    const std::string_view text(storage.text);
    const std::size_t body = ListBodyStart(text);
    PieceParser parser(library, storage);
    // Sized for records of 128 bytes: a pass that counts them cost more than
    // growing the arrays for shorter ones, and the sort makes them to size.
    const std::size_t count = std::min(text.size() / 128 + 16, MaxListRecords);
    storage.records.reserve(count);
    storage.facts.reserve(count);
    if (hostfiles != nullptr) hostfiles->reserve(count);
    std::array<std::uint32_t, RecordFieldCount> separators{};
    std::size_t separatorCount = 0;
    std::uint32_t slashedFields = 0;  // bit n: a backslash in field n (n at most RecordFieldCount)
    std::size_t pieceStart = body;
    ForEachMark(
        text, body,
        [&](std::size_t position) {
            if (separatorCount < separators.size()) separators[separatorCount++] = static_cast<std::uint32_t>(position);
        },
        [&] { slashedFields |= 1u << separatorCount; },
        [&](std::size_t position) {
            if (storage.records.size() == MaxListRecords) return false;
            parser.Parse(pieceStart, position, separators.data(), separatorCount, slashedFields, hostfiles);
            pieceStart = position + 1;
            separatorCount = 0;
            slashedFields = 0;
            return true;
        });
}

// Sorts entries stably by their sixteen packed bytes (head, then next) in
// passes of one byte each, skipping the bytes in which no entries differ
// (the bits set in differHead and differNext).
void SortByBytes(std::vector<SortEntry>& entries, std::uint64_t differHead, std::uint64_t differNext) {
    // Digit 0 is the last byte of next, digit 15 the first of head.
    const auto digit = [](const SortEntry& entry, int which) {
        const std::uint64_t word = which < 8 ? entry.next : entry.head;
        return static_cast<std::size_t>(word >> (8 * (which % 8)) & 0xFF);
    };
    std::vector<int> varying;
    for (int which = 0; which < 16; ++which) {
        const std::uint64_t differ = which < 8 ? differNext : differHead;
        if ((differ >> (8 * (which % 8)) & 0xFF) != 0) varying.push_back(which);
    }
    std::vector<std::array<std::uint32_t, 256>> counts(varying.size());
    for (const SortEntry& entry : entries) {
        for (std::size_t k = 0; k < varying.size(); ++k) ++counts[k][digit(entry, varying[k])];
    }
    std::vector<SortEntry> spare(entries.size());
    for (std::size_t k = 0; k < varying.size(); ++k) {
        std::uint32_t place = 0;
        for (std::uint32_t& slot : counts[k]) place += std::exchange(slot, place);
        for (const SortEntry& entry : entries) spare[counts[k][digit(entry, varying[k])]++] = entry;
        entries.swap(spare);
    }
}

// A byte of the packed hostfiles in which entries differ: the squeezed value
// of each of its 256 values and how many bits it keeps.
struct Squeeze {
    bool head;
    int shift;
    int width;
    std::array<std::uint8_t, 256> bits;
};

// An entry's differing bits, squeezed in the order of the sixteen bytes.
std::uint64_t SqueezedKey(const std::vector<Squeeze>& squeezes, const PackedHostfile& entry) {
    std::uint64_t key = 0;
    for (const Squeeze& squeeze : squeezes) {
        const std::uint64_t word = squeeze.head ? entry.head : entry.next;
        key = key << squeeze.width | squeeze.bits[word >> squeeze.shift & 0xFF];
    }
    return key;
}

// Sorts items stably by bits [low, low + width) of keyOf(item), in passes of
// eleven bits.
template <typename Item, typename KeyOf>
void RadixSortByBits(std::vector<Item>& items, int width, const KeyOf& keyOf, int low = 0) {
    constexpr int digitBits = 11;
    const int passes = (width + digitBits - 1) / digitBits;
    std::vector<std::array<std::uint32_t, 1u << digitBits>> counts(static_cast<std::size_t>(passes));
    // A digit is below 2048, whatever the width of the key.
    const auto digitOf = [&keyOf, low](const Item& item, int pass) {
        return static_cast<std::size_t>(keyOf(item) >> (low + digitBits * pass) & ((1u << digitBits) - 1));
    };
    for (const Item& item : items) {
        for (int pass = 0; pass < passes; ++pass) ++counts[static_cast<std::size_t>(pass)][digitOf(item, pass)];
    }
    std::vector<Item> spare(items.size());
    for (int pass = 0; pass < passes; ++pass) {
        auto& places = counts[static_cast<std::size_t>(pass)];
        std::uint32_t place = 0;
        for (std::uint32_t& slot : places) place += std::exchange(slot, place);
        for (const Item& item : items) spare[places[digitOf(item, pass)]++] = item;
        items.swap(spare);
    }
}

// SortByDifferingBits where an entry's width bits of squeezed key and its
// index fit one word together: the key above indexBits bits of index.
template <typename Before>
std::vector<std::uint32_t> SortPackedKeys(const std::vector<PackedHostfile>& entries,
                                          const std::vector<Squeeze>& squeezes, int width, int indexBits,
                                          const Before& before) {
    std::vector<std::uint64_t> packed(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) packed[i] = SqueezedKey(squeezes, entries[i]) << indexBits | i;
    // Entries start in index order and the sort is stable, so the index bits
    // need no pass.
    RadixSortByBits(packed, width, [](std::uint64_t word) { return word; }, indexBits);
    const std::uint64_t indexMask = (std::uint64_t{1} << indexBits) - 1;
    const auto indexOf = [indexMask](std::uint64_t word) { return static_cast<std::uint32_t>(word & indexMask); };
    // Equal keys are equal sixteen bytes: those runs go by the whole hostfile.
    for (auto run = packed.begin(); run != packed.end();) {
        const std::uint64_t key = *run >> indexBits;
        const auto end = std::find_if(run + 1, packed.end(), [&](std::uint64_t word) { return word >> indexBits != key; });
        if (end - run > 1) {
            std::sort(run, end, [&](std::uint64_t a, std::uint64_t b) { return before(indexOf(a), indexOf(b)); });
        }
        run = end;
    }
    std::vector<std::uint32_t> order(packed.size());
    for (std::size_t i = 0; i < packed.size(); ++i) order[i] = indexOf(packed[i]);
    return order;
}

// The same order when at most 64 bits differ among all entries, as hostfiles
// of one shape do: those bits alone, squeezed into one number per entry,
// keep the order of the sixteen bytes (the others are alike everywhere), and
// are sorted in passes of eleven bits; before(a, b) orders two indexes whose
// sixteen bytes are equal. Returns the entries' indexes in order.
template <typename Before>
std::vector<std::uint32_t> SortByDifferingBits(const std::vector<PackedHostfile>& entries, std::uint64_t differHead,
                                               std::uint64_t differNext, const Before& before) {
    // Per byte that differs, most significant first.
    std::vector<Squeeze> squeezes;
    int total = 0;
    for (int which = 15; which >= 0; --which) {
        const bool head = which >= 8;
        const int shift = 8 * (which % 8);
        const auto mask = static_cast<unsigned>((head ? differHead : differNext) >> shift & 0xFF);
        if (mask == 0) continue;
        Squeeze& squeeze = squeezes.emplace_back(Squeeze{head, shift, 0, {}});
        for (unsigned value = 0; value < 256; ++value) {
            unsigned kept = 0;
            int width = 0;
            for (int bit = 7; bit >= 0; --bit) {
                if ((mask >> bit & 1u) == 0) continue;
                kept = kept << 1 | (value >> bit & 1u);
                ++width;
            }
            squeeze.bits[value] = static_cast<std::uint8_t>(kept);
            squeeze.width = width;
        }
        total += squeeze.width;
    }
    // Each entry's squeezed bits above its index, in one word when both fit
    // (hostfiles of one shape leave room for a million and more): half the
    // bytes to move in every pass of the sort than a key and an index apart.
    const auto indexBits = static_cast<int>(std::bit_width(entries.size() - 1));
    if (total + indexBits <= 64) {
        return SortPackedKeys(entries, squeezes, total, indexBits, before);
    }
    struct Keyed {
        std::uint64_t key;
        std::uint32_t index;
    };
    std::vector<Keyed> keyed(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        keyed[i] = {SqueezedKey(squeezes, entries[i]), static_cast<std::uint32_t>(i)};
    }
    RadixSortByBits(keyed, total, [](const Keyed& item) { return item.key; });
    // Equal keys are equal sixteen bytes: those runs go by the whole hostfile.
    for (auto run = keyed.begin(); run != keyed.end();) {
        const auto end =
            std::find_if(run + 1, keyed.end(), [&](const Keyed& item) { return item.key != run->key; });
        if (end - run > 1) {
            std::sort(run, end, [&](const Keyed& a, const Keyed& b) { return before(a.index, b.index); });
        }
        run = end;
    }
    std::vector<std::uint32_t> order;
    order.reserve(keyed.size());
    for (const Keyed& item : keyed) order.push_back(item.index);
    return order;
}

// Entries ascending by hostfile, A to Z compared as a to z, equal values in
// their given order. A stable radix sort on the sixteen packed bytes, then
// the runs of entries whose sixteen bytes are equal by the whole hostfile.
std::vector<std::uint32_t> SortEntries(const ContributionRecords::Storage& storage,
                                       const std::vector<PackedHostfile>& packed) {
    // Two records whose sixteen bytes are equal: by the whole hostfile, then by index.
    const auto tie = [&storage](std::uint32_t a, std::uint32_t b) {
        const int order = CompareIgnoreAsciiCase(StoredHostfile(storage.text, storage.records[a]),
                                                 StoredHostfile(storage.text, storage.records[b]));
        return order != 0 ? order < 0 : a < b;
    };
    const auto before = [&tie](const SortEntry& a, const SortEntry& b) {
        if (a.head != b.head) return a.head < b.head;
        if (a.next != b.next) return a.next < b.next;
        return tie(a.index, b.index);
    };
    std::uint64_t headAll = ~std::uint64_t{0}, headAny = 0, nextAll = ~std::uint64_t{0}, nextAny = 0;
    for (const PackedHostfile& hostfile : packed) {
        headAll &= hostfile.head;
        headAny |= hostfile.head;
        nextAll &= hostfile.next;
        nextAny |= hostfile.next;
    }
    if (packed.size() >= 256 && std::popcount(headAll ^ headAny) + std::popcount(nextAll ^ nextAny) <= 64) {
        return SortByDifferingBits(packed, headAll ^ headAny, nextAll ^ nextAny, tie);
    }
    std::vector<SortEntry> entries;
    entries.reserve(packed.size());
    for (std::size_t i = 0; i < packed.size(); ++i) {
        entries.push_back({packed[i].head, packed[i].next, static_cast<std::uint32_t>(i)});
    }
    if (entries.size() >= 256) {
        SortByBytes(entries, headAll ^ headAny, nextAll ^ nextAny);
        for (auto run = entries.begin(); run != entries.end();) {
            const auto end = std::find_if(run + 1, entries.end(), [&](const SortEntry& entry) {
                return entry.head != run->head || entry.next != run->next;
            });
            if (end - run > 1) std::sort(run, end, before);
            run = end;
        }
    } else {
        std::sort(entries.begin(), entries.end(), before);
    }
    std::vector<std::uint32_t> order;
    order.reserve(entries.size());
    for (const SortEntry& entry : entries) order.push_back(entry.index);
    return order;
}

// Puts the records and their facts in the given order of their indexes.
void Reorder(ContributionRecords::Storage& storage, const std::vector<std::uint32_t>& order) {
    std::vector<StoredRecord> records;
    std::vector<ContributionFacts> facts;
    records.reserve(order.size());
    facts.reserve(order.size());
    // The reads are scattered: ask for those a few records ahead, which a
    // large list would otherwise wait for one by one.
    constexpr std::size_t ahead = 16;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i + ahead < order.size()) {
            __builtin_prefetch(&storage.records[order[i + ahead]]);
            __builtin_prefetch(&storage.facts[order[i + ahead]]);
        }
        records.push_back(storage.records[order[i]]);
        facts.push_back(storage.facts[order[i]]);
    }
    storage.records = std::move(records);
    storage.facts = std::move(facts);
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
    std::size_t count = 0;
    std::size_t at = ListBodyStart(answer);
    const char* const data = answer.data();
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
    // Sixteen bytes a compare, the matches summed in sixteen byte counters
    // that are added up before they can overflow: no branch per record.
    const __m128i record = _mm_set1_epi8(RecordSeparator);
    const __m128i zero = _mm_setzero_si128();
    while (at + 16 <= answer.size()) {
        __m128i counters = zero;
        for (int round = 0; round < 255 && at + 16 <= answer.size(); ++round, at += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
            counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(block, record));
        }
        const __m128i sums = _mm_sad_epu8(counters, zero);
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
    }
#endif
    for (; at < answer.size(); ++at) count += data[at] == RecordSeparator ? 1 : 0;
    return count;
}

ContributionRecords ParseListAnswer(std::string answer, ContributionLibrary& library) {
    ContributionRecords::Storage storage;
    storage.text = std::move(answer);
    ParsePieces(library, storage, nullptr);
    storage.records.shrink_to_fit();
    storage.facts.shrink_to_fit();
    ContributionRecords records;
    records.Replace(std::move(storage));
    return records;
}

void SortContributions(ContributionRecords& contributions) {
    ContributionRecords::Storage& storage = contributions.Parts();
    const std::string_view text(storage.text);
    std::vector<PackedHostfile> hostfiles;
    hostfiles.reserve(storage.records.size());
    for (const StoredRecord& record : storage.records) hostfiles.push_back(PackHostfile(StoredHostfile(text, record)));
    Reorder(storage, SortEntries(storage, hostfiles));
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
    std::vector<PackedHostfile> hostfiles;
    ParsePieces(library, storage, &hostfiles);
    const std::vector<std::uint32_t> order = SortEntries(storage, hostfiles);
    // Freed before the records are moved, whose new arrays can take its place.
    std::vector<PackedHostfile>().swap(hostfiles);
    Reorder(storage, order);
    SortContributors(library.contributors);
    library.Contributions.Replace(std::move(storage));
    library.categories[CategoryRowAll].count = library.ContributionCount();
}

}  // namespace zqc
