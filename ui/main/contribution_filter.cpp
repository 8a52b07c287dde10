/*
 * Picks which contributions of the library are listed, newest first, and builds the texts and
 * icons of their rows and of the category list. FilterContributions limits the records by number,
 * then puts each through the system, contributor and category conditions, and returns indexes into
 * the library rather than copies. The row functions then work from a single record. Nothing is
 * kept between calls, so indexes hold only while the library's records keep their order.
 */
#include "ui/main/contribution_filter.h"

#include <algorithm>
#include <string_view>

#include "core/text.h"
#include "ui/main/main_texts.h"

namespace zqc {

namespace {

// A record is for a system when its flag reads 1 and against it when it reads
// 0; any other number says neither.
bool PassesSystems(const Contribution& record, const ContributionFilter& filter) {
    bool marked = false;
    bool excluded = false;
    const auto check = [&](bool checked, const std::string& tag) {
        if (!checked) return;
        const std::int32_t flag = ParseLeadingInt32(tag);
        if (flag == 1) marked = true;
        if (flag == 0) excluded = true;
    };
    check(filter.checkWindows, record.tagwindow);
    check(filter.checkLinux, record.taglinux);
    check(filter.checkMac, record.tagmac);
    // With no system ticked nothing could set marked, and the last line would turn every record
    // away.
    if (!filter.checkWindows && !filter.checkLinux && !filter.checkMac) return true;
    // One 0 outweighs any 1: with Windows and Linux ticked, flags 1 and 0 fail, 1 and 2 pass, and
    // 2 and 2 fail for want of a 1.
    return marked && !excluded;
}

bool Passes(const Contribution& record, const ContributionFilter& filter, const std::string* categoryName) {
    if (!PassesSystems(record, filter)) return false;
    if (filter.contributor && record.contributor != *filter.contributor) return false;
    if (filter.categoryRow == CategoryRowCodeOnly && !IsZorqaSource(record.file)) return false;
    if (categoryName != nullptr && record.categorylabel != *categoryName) return false;
    return true;
}

std::string CountedRow(std::string_view text, std::int32_t count) {
    std::string row(text);
    row += " (";
    row += std::to_string(count);
    row += ')';
    return row;
}

}  // namespace

// A postShow of 0 means no limit and a negative one shows nothing; with 10 records, 3 gives 3 and
// 50 gives 10.
std::int32_t ConsideredCount(std::int32_t recordCount, std::int32_t postShow) {
    const std::int32_t records = std::max(recordCount, std::int32_t{0});
    if (postShow == 0) return records;
    if (postShow < 0) return 0;
    return std::min(postShow, records);
}

std::vector<int> FilterContributions(const ContributionLibrary& library, const ContributionFilter& filter) {
    const std::int32_t recordCount = library.ContributionCount();
    const std::int32_t considered = ConsideredCount(recordCount, filter.postShow);

    // Rows outside 2 to 37 (a list with nothing selected, say) set no category condition.
    const std::string* categoryName = nullptr;
    if (filter.categoryRow >= CategoryRowFirst && filter.categoryRow < CategoryRowCount) {
        categoryName = &library.categories[static_cast<std::size_t>(filter.categoryRow)].name;
    }

    // Each shown record goes to the top of the list as it is taken oldest to
    // newest, so walking newest to oldest gives the rows top first.
    std::vector<int> rows;
    // With 10 records and a limit of 3 this visits 9, 8 and 7. The limit counts records looked at,
    // not rows found, so the filter can leave fewer than 3. As considered never exceeds a positive
    // recordCount, index stays at 0 or above.
    for (std::int32_t index = recordCount - 1; index >= recordCount - considered; --index) {
        if (Passes(library.Contributions[static_cast<std::size_t>(index)], filter, categoryName)) {
            rows.push_back(index);
        }
    }
    return rows;
}

RowIcon ContributionRowIcon(const Contribution& record) {
    const std::string_view extension = FileExtension(record.file);
    if (extension == "zip") return RowIcon::Zip;
    if (extension == "chm") return RowIcon::Chm;
    if (extension == "pdf") return RowIcon::Pdf;
    if (extension == "zq" || extension == "zqi") return RowIcon::Code;
    // Tested after the extensions, so a link record whose file ends in pdf gets the Pdf icon.
    if (record.category == LinkCategoryCode) return RowIcon::Link;
    return RowIcon::None;
}

std::vector<std::string> ContributionRowColumns(const Contribution& record) {
    std::vector<std::string> columns;
    for (int column = 0; column < 5; ++column) columns.emplace_back(ContributionRowColumn(record, column));
    return columns;
}

// The view points into the record's own text, so it must not outlive the record.
std::string_view ContributionRowColumn(const Contribution& record, int column) {
    switch (column) {
        case 0: return record.date;
        case 1: return record.category == LinkCategoryCode ? std::string_view() : std::string_view(record.zqversion);
        case 2: return record.sdescription;
        case 3: return record.contributor;
        case 4: return record.categorylabel;
        default: return {};
    }
}

std::vector<std::string> CategoryListRows(const ContributionLibrary& library) {
    std::vector<std::string> rows;
    rows.reserve(CategoryRowCount);
    rows.push_back(CountedRow(MainTexts::CategoryAll(), library.ContributionCount()));
    rows.push_back(CountedRow(MainTexts::CategoryCodeOnly(), library.CodeOnlyCount));
    // Row 2 takes its name from CategoryTable[0] but its count from categories[2];
    // FilterContributions indexes categories by the same row number, so the order here must match.
    for (std::size_t row = CategoryRowFirst; row < CategoryRowCount; ++row) {
        // The names come from the table, as the category list copies them in
        // before it shows them.
        rows.push_back(CountedRow(CategoryTable[row - CategoryRowFirst].name, library.categories[row].count));
    }
    return rows;
}

}  // namespace zqc
