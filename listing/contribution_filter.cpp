#include "listing/contribution_filter.h"

#include <algorithm>
#include <string_view>

#include "protocol/list.h"
#include "listing/listing_texts.h"

namespace zqc {

namespace {

// What a refill asks of each record's facts: with a system box checked, a
// record passes when one checked system says yes and none says no.
struct FactTest {
    std::uint8_t yes = 0;
    std::uint8_t no = 0;
    bool codeOnly = false;
    int categoryRow = -1;  // -1: any
    bool anyContributor = true;
    std::uint32_t contributor = NoContributorIndex;

    // Without short cuts: about half the records pass a system box, and a
    // branch per test would be mispredicted as often.
    bool Passes(const ContributionFacts& facts) const {
        const bool systems = (yes == 0) | (((facts.flags & yes) != 0) & ((facts.flags & no) == 0));
        const bool code = !codeOnly | ((facts.flags & FactCodeOnly) != 0);
        const bool category = (categoryRow < 0) | (facts.categoryRow == categoryRow);
        const bool who = anyContributor | (facts.contributor == contributor);
        return systems & code & category & who;
    }
};

std::string CountedRow(std::string_view text, std::int32_t count) {
    std::string row(text);
    row += " (";
    row += std::to_string(count);
    row += ')';
    return row;
}

}  // namespace

std::int32_t ConsideredCount(std::int32_t recordCount, std::int32_t postShow) {
    const std::int32_t records = std::max(recordCount, std::int32_t{0});
    if (postShow == 0) return records;
    if (postShow < 0) return 0;
    return std::min(postShow, records);
}

std::vector<int> FilterContributions(const ContributionLibrary& library, const ContributionFilter& filter) {
    const std::int32_t recordCount = library.ContributionCount();
    const std::int32_t considered = ConsideredCount(recordCount, filter.postShow);

    FactTest test;
    const auto check = [&test](bool checked, std::uint8_t yes, std::uint8_t no) {
        if (!checked) return;
        test.yes |= yes;
        test.no |= no;
    };
    check(filter.checkWindows, FactWindowsYes, FactWindowsNo);
    check(filter.checkLinux, FactLinuxYes, FactLinuxNo);
    check(filter.checkMac, FactMacYes, FactMacNo);
    test.codeOnly = filter.categoryRow == CategoryRowCodeOnly;
    // Rows outside 2 to 37 (a list with nothing selected, say) set no category condition.
    if (filter.categoryRow >= CategoryRowFirst && filter.categoryRow < CategoryRowCount) {
        test.categoryRow = filter.categoryRow;
    }
    if (filter.contributor) {
        // Names are registered once each, so the name's place stands for it;
        // a name the library does not hold matches no record.
        test.anyContributor = false;
        if (!filter.contributor->empty()) {
            const std::vector<std::string>& names = library.Contributions.ContributorNames();
            const auto found = std::find(names.begin(), names.end(), *filter.contributor);
            if (found == names.end()) return {};
            test.contributor = static_cast<std::uint32_t>(found - names.begin());
        }
    }

    // Each shown record goes to the top of the list as it is taken oldest to
    // newest, so walking newest to oldest gives the rows top first.
    // Every index is written and only those that pass are kept, so that a
    // filter passing every other record costs no mispredicted branches.
    const std::vector<ContributionFacts>& facts = library.Contributions.Facts();
    std::vector<int> rows(static_cast<std::size_t>(considered));
    std::size_t kept = 0;
    for (std::int32_t index = recordCount - 1; index >= recordCount - considered; --index) {
        rows[kept] = index;
        kept += test.Passes(facts[static_cast<std::size_t>(index)]) ? 1 : 0;
    }
    rows.resize(kept);
    return rows;
}

RowIcon ContributionRowIcon(const Contribution& record) {
    const std::string_view extension = FileExtension(record.file);
    if (extension == "zip") return RowIcon::Zip;
    if (extension == "chm") return RowIcon::Chm;
    if (extension == "pdf") return RowIcon::Pdf;
    if (extension == "zq" || extension == "zqi") return RowIcon::Code;
    if (record.category == LinkCategoryCode) return RowIcon::Link;
    return RowIcon::None;
}

std::vector<std::string> ContributionRowColumns(const Contribution& record) {
    std::vector<std::string> columns;
    for (int column = 0; column < 5; ++column) columns.push_back(ContributionRowColumn(record, column));
    return columns;
}

std::string ContributionRowColumn(const Contribution& record, int column) {
    switch (column) {
        case 0: return record.date ? FormatContributionDate(*record.date) : std::string();
        case 1: return std::string(record.category == LinkCategoryCode ? std::string_view() : record.zqversion);
        case 2: return std::string(record.sdescription);
        case 3: return std::string(record.contributor);
        case 4: return std::string(record.categorylabel);
        default: return {};
    }
}

std::vector<std::string> CategoryListRows(const ContributionLibrary& library) {
    std::vector<std::string> rows;
    rows.reserve(CategoryRowCount);
    rows.push_back(CountedRow(ListingTexts::CategoryAll(), library.ContributionCount()));
    rows.push_back(CountedRow(ListingTexts::CategoryCodeOnly(), library.CodeOnlyCount));
    for (std::size_t row = CategoryRowFirst; row < CategoryRowCount; ++row) {
        // The names come from the table, as the category list copies them in
        // before it shows them.
        rows.push_back(CountedRow(CategoryTable[row - CategoryRowFirst].name, library.categories[row].count));
    }
    return rows;
}

}  // namespace zqc
