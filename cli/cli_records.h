#pragma once
// zqc-cli's views of one contribution: the lines of show and the fields that
// every command prints.

#include <optional>
#include <string>
#include <vector>

#include "protocol/contribution.h"

namespace zqc::cli {

/// The date as ISO 8601 UTC ("2020-09-13T12:26:40Z"): the stamp read as
/// FormatContributionDate reads it, with no time-zone correction.
std::string IsoDate(std::int32_t stamp);

/// The operating systems whose flag reads 1, by the names --os takes.
std::vector<std::string> SystemNames(const Contribution& record);

/// The record of library whose xmlfile or hostfile is name (Windows-1252).
std::optional<Contribution> FindContribution(const ContributionLibrary& library, const std::string& name);

/// Every field of record but its password, one "Name: value" line each in
/// the language in force, the long description last; values as EscapeField
/// writes them, so that each stays on its line. UTF-8.
std::string ShowText(const Contribution& record);

/// record as one line of JSON (no line break), UTF-8: every field but the
/// password, the date as ISO 8601 UTC and as the stamp, the systems as an array.
std::string ContributionJson(const Contribution& record);

/// The category list's rows as JSON lines, one object each (row, code, name,
/// count), names in the language in force, UTF-8.
std::string CategoriesJson(const ContributionLibrary& library);

}  // namespace zqc::cli
