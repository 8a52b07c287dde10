#pragma once
// Contribution records, the category table and the contributor names.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zqc {

/// One contribution as the server lists it; categorylabel is worked out locally.
struct Contribution {
    std::string xmlfile;
    std::string xmlsubv;
    std::string hostfile;
    std::string download;
    std::string file;
    std::string date;
    std::string contributor;
    std::string password;
    std::string zqversion;
    std::string osx;
    std::string sdescription;
    std::string ldescription;
    std::string category;
    std::string categorylabel;
    std::string tags;
    std::string tagwindow;
    std::string taglinux;
    std::string tagmac;
    std::string zqpostlink;
};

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

/// Everything the last list load produced; one instance per run.
struct ContributionLibrary {
    std::vector<Contribution> Contributions;  ///< sorted by hostfile, oldest first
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
