#pragma once
// Which contributions the main list shows, and what each row and each row of
// the category list reads; no window needed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/contribution.h"

namespace zqc {

/// The state of the filters when the list is refilled.
struct ContributionFilter {
    bool checkWindows = false;
    bool checkLinux = false;
    bool checkMac = false;
    std::optional<std::string> contributor;  ///< empty: row 0 (every contributor) or none
    int categoryRow = CategoryRowAll;        ///< 0 all, 1 code only, 2 to 37 a category
    std::int32_t postShow = 50;              ///< the PostShow preference; 0 all
};

/// K: how many of the most recent records are considered (N records, P = PostShow).
std::int32_t ConsideredCount(std::int32_t recordCount, std::int32_t postShow);

/// Indexes in library.Contributions of the records to list, top row first
/// (newest first), after the four tests on the K most recent records.
std::vector<int> FilterContributions(const ContributionLibrary& library, const ContributionFilter& filter);

enum class RowIcon { None, Zip, Chm, Pdf, Code, Link };

/// The icon of a list row, chosen by the exact lower-case extension of file.
RowIcon ContributionRowIcon(const Contribution& record);

/// The five column texts of a list row: date (as FormatContributionDate shows
/// it; empty without one), zqversion (empty for the link category), sdescription, contributor,
/// categorylabel.
std::vector<std::string> ContributionRowColumns(const Contribution& record);

/// One of those five texts (column 0 to 4); empty for any other column.
std::string ContributionRowColumn(const Contribution& record, int column);

/// The 38 rows of the category list in the current language: "Alls (N)",
/// "Code Only  (N)", then each category name with its count.
std::vector<std::string> CategoryListRows(const ContributionLibrary& library);

}  // namespace zqc
