/*
 * Turns contribution records and the category table into the text zqc-cli prints, either labelled
 * lines for reading or JSON for other programs. Record fields are held in Windows-1252 and leave
 * here as UTF-8, through EscapeField or Cp1252ToUtf8. The listing and the JSON of a record share
 * the same date and system-name helpers, so both show the same values. The functions keep no state
 * between calls and leave the library they read unchanged.
 */
#include "cli/cli_records.h"

#include <chrono>
#include <cstdio>

#include "cli/cli.h"
#include "cli/cli_usage.h"
#include "core/text.h"
#include "protocol/list.h"
#include "listing/listing_texts.h"

#include <nlohmann/json.hpp>

namespace zqc::cli {

// Splits the stamp into a calendar day and the time since its midnight: 1300000000 is day 15046
// plus 25600 seconds, which gives 2011-03-13T07:06:40Z.
std::string IsoDate(std::int32_t stamp) {
    using namespace std::chrono;
    const sys_seconds when{seconds{stamp}};
    // floor rounds towards the past, so a stamp before 1970 keeps a time of day that is not
    // negative: -1 becomes 1969-12-31 at 23:59:59.
    const sys_days day = floor<days>(when);
    const year_month_day date{day};
    const hh_mm_ss time{when - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

// The order windows, linux, mac is fixed here and shows in both the listing and the JSON. A flag
// that reads as another number than 1 leaves its system out.
std::vector<std::string> SystemNames(const Contribution& record) {
    std::vector<std::string> names;
    if (ParseLeadingInt32(record.tagwindow) == 1) names.emplace_back("windows");
    if (ParseLeadingInt32(record.taglinux) == 1) names.emplace_back("linux");
    if (ParseLeadingInt32(record.tagmac) == 1) names.emplace_back("mac");
    return names;
}

// Compares bytes, so name must already be in Windows-1252. The first match in list order wins, and
// the caller gets a copy that does not depend on the library's lifetime.
std::optional<Contribution> FindContribution(const ContributionLibrary& library, const std::string& name) {
    for (const Contribution& record : library.Contributions) {
        if (record.xmlfile == name || record.hostfile == name) return record;
    }
    return std::nullopt;
}

std::string ShowText(const Contribution& record) {
    std::string systems;
    // The separator goes in front of each name but the first: windows and mac give "windows, mac",
    // and no system gives an empty value.
    for (const std::string& name : SystemNames(record)) systems += (systems.empty() ? "" : ", ") + name;
    const std::string shown = record.date ? FormatContributionDate(*record.date) : std::string();
    const std::string iso = record.date ? IsoDate(*record.date) : std::string();
    // The order of this array is the order of the printed lines. A missing value still prints its
    // label. The ISO date and the systems need no escaping, since they are built above from plain
    // ASCII.
    const struct {
        std::string name;
        std::string value;  // UTF-8, escaped
    } lines[] = {
        {"XMLFILE", EscapeField(record.xmlfile)},
        {"HOSTFILE", EscapeField(record.hostfile)},
        {"Description", EscapeField(record.sdescription)},
        {"Date", EscapeField(shown)},
        {Localized("Date (UTC)", "Date (UTC)"), iso},
        {Localized("Version Zorqa", "Zorqa version"), EscapeField(record.zqversion)},
        {Localized("Cat\xE9gorie", "Category"), EscapeField(record.categorylabel.empty() ? record.category
                                                                                         : record.categorylabel)},
        {Localized("Contributeur", "Contributor"), EscapeField(record.contributor)},
        {Localized("Syst\xE8mes", "Systems"), systems},
        {Localized("Lien", "Link"), EscapeField(record.zqpostlink)},
        {Localized("Mots-cl\xE9s", "Tags"), EscapeField(record.tags)},
        {Localized("Fichier", "File"), EscapeField(record.file)},
        {Localized("Description longue", "Long description"), EscapeField(record.ldescription)},
    };
    std::string text;
    for (const auto& line : lines) text += line.name + ": " + line.value + "\n";
    return text;
}

// Keys come out in the order they are set and stay the same in both languages. Each text is
// converted first because dump throws on a string that is not valid UTF-8.
std::string ContributionJson(const Contribution& record) {
    const auto text = [](std::string_view field) { return Cp1252ToUtf8(field); };
    nlohmann::ordered_json object;
    object["xmlfile"] = text(record.xmlfile);
    object["xmlsubv"] = text(record.xmlsubv);
    object["hostfile"] = text(record.hostfile);
    object["download"] = text(record.download);
    object["file"] = text(record.file);
    if (record.date) {
        object["date"] = IsoDate(*record.date);
        object["stamp"] = *record.date;
    } else {
        // A record without a date keeps both keys, set to null, so that a reader finds the same
        // keys in each object.
        object["date"] = nullptr;
        object["stamp"] = nullptr;
    }
    object["contributor"] = text(record.contributor);
    object["zqversion"] = text(record.zqversion);
    object["osx"] = text(record.osx);
    object["sdescription"] = text(record.sdescription);
    object["ldescription"] = text(record.ldescription);
    object["category"] = text(record.category);
    object["categorylabel"] = text(record.categorylabel);
    object["tags"] = text(record.tags);
    object["systems"] = SystemNames(record);
    object["zqpostlink"] = text(record.zqpostlink);
    return object.dump();
}

std::string CategoriesJson(const ContributionLibrary& library) {
    std::string lines;
    for (int row = 0; row < CategoryRowCount; ++row) {
        nlohmann::ordered_json object;
        object["row"] = row;
        // Rows before CategoryRowFirst are totals with no category code, so their code is null and
        // their counts come from the library as a whole.
        if (row < CategoryRowFirst) {
            object["code"] = nullptr;
            object["name"] = Cp1252ToUtf8(row == CategoryRowAll ? ListingTexts::CategoryAll() : ListingTexts::CategoryCodeOnly());
            object["count"] = row == CategoryRowAll ? library.ContributionCount() : library.CodeOnlyCount;
        } else {
            // The two tables are indexed differently: CategoryTable starts at the first real
            // category, while library.categories is indexed by the row itself. Using one index for
            // both would pair names with the wrong counts.
            const CategoryTableRow& entry = CategoryTable[static_cast<std::size_t>(row - CategoryRowFirst)];
            object["code"] = Cp1252ToUtf8(entry.code);
            object["name"] = Cp1252ToUtf8(entry.name);
            object["count"] = library.categories[static_cast<std::size_t>(row)].count;
        }
        lines += object.dump() + "\n";
    }
    return lines;
}

}  // namespace zqc::cli
