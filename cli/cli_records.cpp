#include "cli/cli_records.h"

#include <chrono>
#include <cstdio>

#include "cli/cli.h"
#include "cli/cli_usage.h"
#include "core/text.h"
#include "protocol/list.h"

namespace zqc::cli {

std::string IsoDate(std::int32_t stamp) {
    using namespace std::chrono;
    const sys_seconds when{seconds{stamp}};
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

std::vector<std::string> SystemNames(const Contribution& record) {
    std::vector<std::string> names;
    if (ParseLeadingInt32(record.tagwindow) == 1) names.emplace_back("windows");
    if (ParseLeadingInt32(record.taglinux) == 1) names.emplace_back("linux");
    if (ParseLeadingInt32(record.tagmac) == 1) names.emplace_back("mac");
    return names;
}

std::optional<Contribution> FindContribution(const ContributionLibrary& library, const std::string& name) {
    for (const Contribution& record : library.Contributions) {
        if (record.xmlfile == name || record.hostfile == name) return record;
    }
    return std::nullopt;
}

std::string ShowText(const Contribution& record) {
    std::string systems;
    for (const std::string& name : SystemNames(record)) systems += (systems.empty() ? "" : ", ") + name;
    const std::string shown = record.date ? FormatContributionDate(*record.date) : std::string();
    const std::string iso = record.date ? IsoDate(*record.date) : std::string();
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

}  // namespace zqc::cli
