/*
 * Carries a contribution from the editor to the server. EditorStartOf fills the form from a
 * selected record, and ContributionFromForm turns the edited form back into a record, with a new
 * identity when the mode is New. PrepareSave then checks that record and settles its link,
 * BuildSaveRequest writes it into a query, and SendSaveRequest exchanges it. PrepareSave has to
 * run before the request is built, because the building checks nothing itself.
 */
#include "protocol/save.h"

#include <chrono>
#include <cstdint>
#include <utility>

#include "core/text.h"
#include "protocol/protocol_texts.h"
#include "protocol/transport.h"

namespace zqc {

namespace {

// Strips spaces only; tabs and line breaks stay. The result is a view into the caller's text, so
// it must not outlive it. "  ab " gives first 2 and last 3, hence a length of 2.
std::string_view TrimSpaces(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The marker must not be empty: start would then never move on and the loop would not end.
std::string RemoveEvery(std::string_view text, std::string_view marker) {
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t at = text.find(marker); at != std::string_view::npos; at = text.find(marker, start)) {
        result.append(text.substr(start, at - start));
        start = at + marker.size();
    }
    result.append(text.substr(start));
    return result;
}

std::string ReplaceEvery(std::string_view text, char from, std::string_view to) {
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        if (c == from) {
            result += to;
        } else {
            result += c;
        }
    }
    return result;
}

// Every pair begins with "&", the first one too, so the query opens with "?&" as in the list
// request. The value must already be encoded.
void AppendPair(std::string& query, std::string_view key, std::string_view encodedValue) {
    query += '&';
    query += key;
    query += '=';
    query += encodedValue;
}

}  // namespace

// Counts the local wall-clock time as if it were UTC. FormatContributionDate applies no zone
// correction either, so the date shown is the one the author's clock had. 1970-01-02 01:01:01
// gives 86400 + 3600 + 60 + 1 = 90061.
std::string ContributionStamp(const platform::LocalDateTime& when) {
    using namespace std::chrono;
    const year_month_day date{year{when.year}, month{static_cast<unsigned>(when.month)},
                              day{static_cast<unsigned>(when.day)}};
    const std::int64_t days = sys_days{date}.time_since_epoch().count();
    // The hour and minute are widened first so that the whole sum is done in 64 bits.
    const std::int64_t seconds =
        days * 86400 + std::int64_t{when.hour} * 3600 + std::int64_t{when.minute} * 60 + when.second;
    return std::to_string(seconds);
}

std::string CurrentContributionStamp() { return ContributionStamp(platform::CurrentLocalDateTime()); }

// Both file names share one base made from the stamp: "90061" gives "C90061.000.xml" and
// "C90061.000.bin". Two contributions with the same stamp would get the same names.
ContributionIdentity NewContributionIdentity(std::string_view stamp) {
    const std::string base = "C" + std::string(stamp) + ".000.";
    return {base + "xml", "000", base + "bin", std::string(stamp)};
}

std::string CleanDescription(std::string_view text) { return RemoveEvery(RemoveEvery(text, "<?"), "?>"); }

namespace {

// The list's choice for text among items: none for an empty text, the item of
// the same text in any letter case, else the first.
template <typename Items, typename Text>
std::optional<std::size_t> ListChoice(const Items& items, std::string_view text, Text itemText) {
    if (text.empty()) return std::nullopt;
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (EqualsIgnoreAsciiCase(itemText(items[k]), text)) return k;
    }
    // The callers index their list with this result unchecked, so a list passed in must not be
    // empty.
    return 0;
}

}  // namespace

// An empty version or category leaves that choice at its default, while an unknown one selects the
// first entry.
EditStart EditorStartOf(const SelectedContribution& selected) {
    EditStart start;
    ContributionForm& values = start.values;
    values.user = selected.contributor;
    if (const auto version = ListChoice(ZorqaVersions, selected.zqversion, [](std::string_view v) { return v; })) {
        values.zqversion = std::string(ZorqaVersions[*version]);
    }
    // The category of a selected record is matched by name here, but the editor gets its code.
    // ContributionFromForm stores that code, so the same field holds a name before editing and a
    // code after.
    if (const auto row = ListChoice(CategoryTable, selected.category,
                                    [](const CategoryTableRow& entry) { return entry.name; })) {
        start.categoryCode = std::string(CategoryTable[*row].code);
    }
    values.sdescription = selected.sdescription;
    values.ldescription = selected.ldescription;
    values.link = selected.zqpostlink;
    values.file = selected.file;
    values.tags = selected.tags;
    values.tagWindows = ParseLeadingInt32(selected.tagwindow) != 0;
    values.tagLinux = ParseLeadingInt32(selected.taglinux) != 0;
    values.tagMac = ParseLeadingInt32(selected.tagmac) != 0;
    return start;
}

// In any mode but New, the file names, sub-version and date of base are kept, so the save still
// refers to the existing record; stamp is then unused. Fields not set here also keep the value
// they had in base.
SelectedContribution ContributionFromForm(const ContributionForm& values, EditorMode mode, std::string_view stamp,
                                            std::string_view categoryCode, SelectedContribution base) {
    if (mode == EditorMode::New) {
        ContributionIdentity identity = NewContributionIdentity(stamp);
        base.xmlfile = std::move(identity.xmlfile);
        base.xmlsubv = std::move(identity.xmlsubv);
        base.hostfile = std::move(identity.hostfile);
        base.date = std::move(identity.date);
    }
    base.download = "0";
    base.file = values.file;
    base.contributor = values.user;
    base.zqversion = values.zqversion;
    base.sdescription = CleanDescription(values.sdescription);
    base.ldescription = CleanDescription(values.ldescription);
    base.category = std::string(categoryCode);
    base.tags = values.tags;
    base.tagwindow = values.tagWindows ? "1" : "0";
    base.taglinux = values.tagLinux ? "1" : "0";
    base.tagmac = values.tagMac ? "1" : "0";
    base.zqpostlink = values.link;
    return base;
}

// Expects the category as a code, as ContributionFromForm leaves it. A link contribution needs
// only its link; any other needs a short description and a file, and a field of spaces counts as
// empty.
SaveFieldCheck CheckSaveFields(const SelectedContribution& selected) {
    if (selected.category == LinkCategoryCode) {
        return TrimSpaces(selected.zqpostlink).empty() ? SaveFieldCheck::LinkMissing : SaveFieldCheck::Complete;
    }
    if (TrimSpaces(selected.sdescription).empty() || TrimSpaces(selected.file).empty()) {
        return SaveFieldCheck::DescriptionOrFileMissing;
    }
    return SaveFieldCheck::Complete;
}

std::optional<TextPair> SaveCheckMessage(SaveFieldCheck check) {
    switch (check) {
        case SaveFieldCheck::Complete:
            return std::nullopt;
        case SaveFieldCheck::LinkMissing:
            return ProtocolTexts::LinkMissing;
        case SaveFieldCheck::DescriptionOrFileMissing:
            return ProtocolTexts::DescriptionOrFileMissing;
    }
    // Reached only by a value that is none of the enumerators.
    return std::nullopt;
}

std::string LinkToSend(std::string_view link) {
    // "http://" is what the link field starts with: an untouched field.
    if (TrimSpaces(link) == "http://") return {};
    return std::string(link);
}

SaveFieldCheck PrepareSave(SelectedContribution& selected) {
    const SaveFieldCheck check = CheckSaveFields(selected);
    // Changed only after the check has passed, so a refused record stays as it was.
    if (check == SaveFieldCheck::Complete) selected.zqpostlink = LinkToSend(selected.zqpostlink);
    return check;
}

// Writes the version pair, then one pair for each record field in table order. RecordKeys and
// SelectedFields are read with the same index, so their entries must stay aligned. An empty field
// is still sent, as a key with nothing after "=".
std::string BuildSaveRequest(const SelectedContribution& selected, std::string_view password,
                             const ServerConfig& server) {
    std::string target = std::string(CreatePath) + QueryMark;
    AppendPair(target, VersionKey, EncodeQueryValue(CreateQueryVersion));
    for (std::size_t field = 0; field < RecordFieldCount; ++field) {
        // The password slot is filled from the argument, not from the record. The view refers to
        // the caller's data and nothing is copied before the encoding.
        const std::string_view value = field == FieldPassword ? password : selected.*SelectedFields[field];
        std::string encoded = EncodeQueryValue(value);
        // An "&" left in the link would end its value at the server. The
        // encoding already turns it into %26; the replacement keeps that true
        // should the encoding ever let it through again.
        if (field == FieldZqpostlink) encoded = ReplaceEvery(encoded, '&', "%26");
        AppendPair(target, RecordKeys[field], encoded);
    }
    // The query is complete, so it goes in as the path with no further pairs.
    return BuildQueryRequest(server, target, {}, false);
}

RequestAnswer SendSaveRequest(const SelectedContribution& selected, std::string_view password,
                              const ServerConfig& server, const platform::TcpTimeouts& timeouts) {
    return ExchangeForStatus(server, BuildSaveRequest(selected, password, server), timeouts);
}

// Only a new contribution outside the link category is followed by a file upload; an edit sends
// its fields alone.
bool SaveStartsUpload(EditorMode mode, const SelectedContribution& selected) {
    return mode == EditorMode::New && selected.category != LinkCategoryCode;
}

}  // namespace zqc
