#pragma once
// zqc-cli search: the contributions whose texts hold every word of a query,
// with letter case and accents set aside.

#include <string>
#include <string_view>
#include <vector>

#include "protocol/contribution.h"

namespace zqc::cli {

/// text (Windows-1252) with letter case and accents set aside: letters in
/// lower case without their marks, Æ, Œ and ß as "ae", "oe" and "ss"; what is
/// no letter stays as it is.
std::string FoldForSearch(std::string_view text);

/// The words of query (Windows-1252), split at blanks, tabs and line breaks, folded.
std::vector<std::string> SearchWords(std::string_view query);

/// Keeps of indexes (of library.Contributions) those whose short description,
/// long description, tags, contributor or category name hold every one of
/// words (folded, as SearchWords gives them), in their order. No word keeps all.
std::vector<int> SearchContributions(const ContributionLibrary& library, const std::vector<int>& indexes,
                                     const std::vector<std::string>& words);

}  // namespace zqc::cli
