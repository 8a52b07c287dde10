#pragma once
// Contribution records, the category table and the contributor names.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/wire_format.h"

namespace zqc {

/// One contribution as the server lists it: views into the text of the
/// library that holds it, valid until that library loads again or ends (copy
/// into a SelectedContribution to keep one). categorylabel and the date's
/// number are worked out locally.
struct Contribution {
    std::string_view xmlfile;
    std::string_view xmlsubv;
    std::string_view hostfile;
    std::string_view download;
    std::string_view file;
    std::optional<std::int32_t> date;  ///< seconds since 1970-01-01 (none when the piece lacks the field)
    std::string_view contributor;
    std::string_view password;
    std::string_view zqversion;
    std::string_view osx;
    std::string_view sdescription;
    std::string_view ldescription;
    std::string_view category;
    std::string_view categorylabel;  ///< the name of its category row; empty when the code matched none
    std::string_view tags;
    std::string_view tagwindow;
    std::string_view taglinux;
    std::string_view tagmac;
    std::string_view zqpostlink;
};

/// What the main list's filters ask of one record, worked out once per load
/// so that a refill reads these bytes and no text.
struct ContributionFacts {
    std::uint8_t flags = 0;          ///< FactWindows..FactCodeOnly bits
    std::int8_t categoryRow = -1;    ///< 2 to 37, or -1 when the code matched no entry
    std::uint32_t contributor = 0;   ///< index in ContributorNames(), or NoContributorIndex
};

/// ContributionFacts::flags: a system's flag reads 1 (its "yes" bit) or 0 (its
/// "no" bit; any other number sets neither), and the file is Zorqa source.
inline constexpr std::uint8_t FactWindowsYes = 1 << 0;
inline constexpr std::uint8_t FactLinuxYes = 1 << 1;
inline constexpr std::uint8_t FactMacYes = 1 << 2;
inline constexpr std::uint8_t FactWindowsNo = 1 << 3;
inline constexpr std::uint8_t FactLinuxNo = 1 << 4;
inline constexpr std::uint8_t FactMacNo = 1 << 5;
inline constexpr std::uint8_t FactCodeOnly = 1 << 6;

/// ContributionFacts::contributor of a record with an empty contributor.
inline constexpr std::uint32_t NoContributorIndex = 0xFFFFFFFF;

struct Category {
    std::string code;
    std::string name;
    std::int32_t count = 0;
};

struct CategoryTableRow {
    std::string_view code;
    std::string_view name;
};

/// Rows of the category list: 0 all, 1 code only, 2 to 37 the table's categories.
inline constexpr int CategoryRowAll = 0;
inline constexpr int CategoryRowCodeOnly = 1;
inline constexpr int CategoryRowFirst = 2;
inline constexpr int CategoryRowCount = 38;

/// The code of the link category: a web address in zqpostlink and no file.
inline constexpr std::string_view LinkCategoryCode = "C901";

/// The 36 categories in the order of the category list (entries 2 to 37).
extern const std::array<CategoryTableRow, 36> CategoryTable;

using Categories = std::array<Category, CategoryRowCount>;
using Contributors = std::vector<std::string>;

/// Where one record lies in the text of its ContributionRecords.
struct StoredRecord {
    std::uint32_t start = 0;  ///< offset of its piece (the text before its record separator)
    std::uint32_t size = 0;
    std::int32_t date = 0;
    std::uint32_t unescaped = NoUnescapedFields;  ///< index in the unescaped table, or none

    static constexpr std::uint32_t NoUnescapedFields = 0xFFFFFFFF;
};

/// A span of the second text of a ContributionRecords; offset NotUnescaped
/// means the field is read from the answer as it is.
struct UnescapedSpan {
    static constexpr std::uint32_t NotUnescaped = 0xFFFFFFFF;
    std::uint32_t offset = NotUnescaped;
    std::uint32_t size = 0;
};

/// The backslash-free copies of a record's contributor, password and tags,
/// for a record where one of them has a backslash.
struct UnescapedFields {
    UnescapedSpan contributor;
    UnescapedSpan password;
    UnescapedSpan tags;
};

/// The records of one list answer, in a handful of blocks: the answer's bytes,
/// a second text for the fields that lost backslashes, and per record its
/// place and its filter facts. Indexing gives a Contribution of views into it.
class ContributionRecords {
public:
    /// Everything a load fills in; records, facts and dates are parallel.
    struct Storage {
        std::string text;       ///< the whole answer, headers included
        std::string unescaped;  ///< the texts of the UnescapedFields
        std::vector<StoredRecord> records;
        std::vector<ContributionFacts> facts;
        std::vector<UnescapedFields> unescapedFields;
        std::array<std::string, CategoryRowCount> labels;  ///< category names at the time of the load
        std::vector<std::string> contributors;  ///< this load's names, each once, as the facts index them
    };

    /// Random access over the records, each read as a Contribution value.
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Contribution;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Contribution;

        Iterator() = default;
        Iterator(const ContributionRecords* records, std::size_t index) : records_(records), index_(index) {}
        /// What operator-> gives: the record it points at, held for the expression.
        struct Arrow {
            Contribution record;
            const Contribution* operator->() const { return &record; }
        };

        Contribution operator*() const { return (*records_)[index_]; }
        Arrow operator->() const { return {**this}; }
        Contribution operator[](difference_type n) const { return (*records_)[Offset(n)]; }
        Iterator& operator++() { ++index_; return *this; }
        Iterator operator++(int) { Iterator before = *this; ++index_; return before; }
        Iterator& operator--() { --index_; return *this; }
        Iterator operator--(int) { Iterator before = *this; --index_; return before; }
        Iterator& operator+=(difference_type n) { index_ = Offset(n); return *this; }
        Iterator& operator-=(difference_type n) { index_ = Offset(-n); return *this; }
        Iterator operator+(difference_type n) const { return Iterator(records_, Offset(n)); }
        Iterator operator-(difference_type n) const { return Iterator(records_, Offset(-n)); }
        difference_type operator-(const Iterator& other) const {
            return static_cast<difference_type>(index_) - static_cast<difference_type>(other.index_);
        }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }
        auto operator<=>(const Iterator& other) const { return index_ <=> other.index_; }
        /// Position in the records.
        std::size_t Index() const { return index_; }

    private:
        std::size_t Offset(difference_type n) const {
            return static_cast<std::size_t>(static_cast<difference_type>(index_) + n);
        }
        const ContributionRecords* records_ = nullptr;
        std::size_t index_ = 0;
    };

    /// Number of records.
    std::size_t size() const { return storage_.records.size(); }
    /// True without records.
    bool empty() const { return storage_.records.empty(); }
    /// Record index (below size()) as views into this object.
    Contribution operator[](std::size_t index) const;
    /// The first and the last record; the records must not be empty.
    Contribution front() const { return (*this)[0]; }
    Contribution back() const { return (*this)[size() - 1]; }
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, size()); }

    /// The filter facts of every record, in record order.
    const std::vector<ContributionFacts>& Facts() const { return storage_.facts; }
    /// The contributor names that ContributionFacts::contributor indexes.
    const std::vector<std::string>& ContributorNames() const { return storage_.contributors; }
    /// Drops every record and frees their text.
    void clear() { storage_ = Storage(); }
    /// Takes over storage whole; what was held before is freed.
    void Replace(Storage storage) { storage_ = std::move(storage); }
    /// The storage, for the list parse and sort that rearrange it.
    Storage& Parts() { return storage_; }

private:
    Storage storage_;
};

/// Everything the last list load produced; one instance per run.
struct ContributionLibrary {
    ContributionRecords Contributions;  ///< sorted by hostfile, oldest first
    std::int32_t CodeOnlyCount = 0;
    Categories categories;
    Contributors contributors;  ///< never emptied during a run

    std::int32_t ContributionCount() const { return static_cast<std::int32_t>(Contributions.size()); }
};

/// The working copy of the selected or edited contribution (no categorylabel).
struct SelectedContribution {
    std::string xmlfile = " ";
    std::string xmlsubv = " ";
    std::string hostfile = " ";
    std::string download = " ";
    std::string file = " ";
    std::string date = " ";
    std::string contributor = " ";
    std::string password = " ";
    std::string zqversion = " ";
    std::string osx = " ";
    std::string sdescription = " ";
    std::string ldescription = " ";
    std::string category = " ";
    std::string tags = " ";
    std::string tagwindow = " ";
    std::string taglinux = " ";
    std::string tagmac = " ";
    std::string zqpostlink;
};

/// The member of SelectedContribution that holds each record field, by position.
inline constexpr std::array<std::string SelectedContribution::*, RecordFieldCount> SelectedFields = {
    &SelectedContribution::xmlfile,     &SelectedContribution::xmlsubv,      &SelectedContribution::hostfile,
    &SelectedContribution::download,    &SelectedContribution::file,         &SelectedContribution::date,
    &SelectedContribution::contributor, &SelectedContribution::password,     &SelectedContribution::zqversion,
    &SelectedContribution::osx,         &SelectedContribution::sdescription, &SelectedContribution::ldescription,
    &SelectedContribution::category,    &SelectedContribution::tags,         &SelectedContribution::tagwindow,
    &SelectedContribution::taglinux,    &SelectedContribution::tagmac,       &SelectedContribution::zqpostlink,
};

/// Copies the code and name of every CategoryTable row into entries 2 to 37.
void CopyCategoryTable(Categories& categories);

/// The index (2 to 37) of the first entry whose code equals code exactly, or -1.
int FindCategory(const Categories& categories, std::string_view code);

/// Adds name unless it is empty or already present (exact, case-sensitive).
void RegisterContributor(Contributors& contributors, std::string_view name);

/// Sets the count of entries 1 to 37 and the code-only count to 0.
void ResetCounts(ContributionLibrary& library);

/// The extension of a file name: the text after its last full stop, cut at a
/// double quote, or empty when a slash or backslash follows that full stop or
/// there is none.
std::string_view FileExtension(std::string_view file);

/// True when the upper-cased extension of file is "ZQ" or "ZQI".
bool IsZorqaSource(std::string_view file);

}  // namespace zqc
