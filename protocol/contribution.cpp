#include "protocol/contribution.h"

#include <algorithm>
#include <cstring>

#include "core/text.h"
#include "protocol/list.h"

namespace zqc {

// "Tutorials" and "Templates" lead; the rest follow by name. The editor's
// combo box uses the same order, so a row's position is part of the contract.
const std::array<CategoryTableRow, 36> CategoryTable = {{
    {"C000", "Tutorials"},
    {"C902", "Templates"},
    {"C001", "2D"},
    {"C002", "3D"},
    {"C003", "API"},
    {"C004", "Audio & AudioCD"},
    {"C005", "Database"},
    {"C006", "Date & Time"},
    {"C007", "Drag & Drop"},
    {"C008", "Encoding & Decoding"},
    {"C009", "Files & Directories"},
    {"C010", "Fonts"},
    {"C033", "FTP"},
    {"C011", "Gadgets"},
    {"C012", "Games"},
    {"C013", "Graphics"},
    {"C014", "Hardware"},
    {"C015", "Help"},
    {"C016", "Include Files"},
    {"C017", "Internet"},
    {"C018", "Library"},
    {"C901", "Link"},
    {"C019", "Macros & Procedures"},
    {"C020", "Math"},
    {"C021", "Memory"},
    {"C022", "Network"},
    {"C023", "Other"},
    {"C024", "Printer"},
    {"C025", "Scintilla"},
    {"C026", "SysTray"},
    {"C027", "Thread"},
    {"C028", "Tools"},
    {"C029", "User Library"},
    {"C030", "User Library (Source)"},
    {"C031", "Window Form"},
    {"C032", "XML"},
}};

namespace {

// The member of Contribution that holds each field's text, by position; the
// date is kept as its number.
constexpr std::array<std::string_view Contribution::*, RecordFieldCount> ContributionTexts = {
    &Contribution::xmlfile,     &Contribution::xmlsubv,      &Contribution::hostfile,
    &Contribution::download,    &Contribution::file,         nullptr,
    &Contribution::contributor, &Contribution::password,     &Contribution::zqversion,
    &Contribution::osx,         &Contribution::sdescription, &Contribution::ldescription,
    &Contribution::category,    &Contribution::tags,         &Contribution::tagwindow,
    &Contribution::taglinux,    &Contribution::tagmac,       &Contribution::zqpostlink,
};

// The marker offset, not a zero size, means "use raw", so a field whose unescaped form is empty
// still replaces its raw text. The result points into unescaped or raw and is valid only as long
// as that text is.
std::string_view UnescapedOr(const std::string& unescaped, const UnescapedSpan& span, std::string_view raw) {
    if (span.offset == UnescapedSpan::NotUnescaped) return raw;
    return std::string_view(unescaped).substr(span.offset, span.size);
}

}  // namespace

Contribution ContributionRecords::operator[](std::size_t index) const {
    const StoredRecord& stored = storage_.records[index];
    // The fields in answer order; those the piece lacks stay empty.
    std::array<std::string_view, RecordFieldCount> fields{};
    std::size_t present = 0;
    const char* cursor = storage_.text.data() + stored.start;
    const char* const end = cursor + stored.size;
    while (present < fields.size()) {
        const void* found = std::memchr(cursor, FieldSeparator, static_cast<std::size_t>(end - cursor));
        const char* stop = found != nullptr ? static_cast<const char*>(found) : end;
        fields[present++] = std::string_view(cursor, static_cast<std::size_t>(stop - cursor));
        if (found == nullptr) break;
        cursor = stop + 1;
    }

    Contribution record;
    for (std::size_t field = 0; field < RecordFieldCount; ++field) {
        if (field != FieldDate) record.*ContributionTexts[field] = fields[field];
    }
    if (present > FieldDate) record.date = stored.date;
    if (stored.unescaped != StoredRecord::NoUnescapedFields) {
        const UnescapedFields& copies = storage_.unescapedFields[stored.unescaped];
        record.contributor = UnescapedOr(storage_.unescaped, copies.contributor, record.contributor);
        record.password = UnescapedOr(storage_.unescaped, copies.password, record.password);
        record.tags = UnescapedOr(storage_.unescaped, copies.tags, record.tags);
    }
    const int row = storage_.facts[index].categoryRow;
    if (row >= 0) record.categorylabel = storage_.labels[static_cast<std::size_t>(row)];
    return record;
}

void CopyCategoryTable(Categories& categories) {
    for (std::size_t i = 0; i < CategoryTable.size(); ++i) {
        Category& entry = categories[CategoryRowFirst + i];
        entry.code = CategoryTable[i].code;
        entry.name = CategoryTable[i].name;
    }
}

// Returns a row of categories, not an index into CategoryTable: "C902", second in the table, is
// found at CategoryRowFirst + 1. The match is case-sensitive, and -1 means not found.
int FindCategory(const Categories& categories, std::string_view code) {
    for (int row = CategoryRowFirst; row < CategoryRowCount; ++row) {
        if (categories[static_cast<std::size_t>(row)].code == code) return row;
    }
    return -1;
}

// Names stay in order of first appearance; two that differ only in case are both kept.
void RegisterContributor(Contributors& contributors, std::string_view name) {
    if (name.empty()) return;
    if (std::find(contributors.begin(), contributors.end(), name) != contributors.end()) return;
    contributors.emplace_back(name);
}

// Codes and names survive, so the table need not be copied again before a recount.
void ResetCounts(ContributionLibrary& library) {
    // Entry 0 is left alone: the load sets it from the number of records.
    for (std::size_t row = CategoryRowCodeOnly; row < library.categories.size(); ++row) {
        library.categories[row].count = 0;
    }
    library.CodeOnlyCount = 0;
}

// "a.tar.gz" gives "gz", and a quote ends the extension. The separator test runs before that cut,
// so a slash after the quote also gives an empty result.
std::string_view FileExtension(std::string_view file) {
    const std::size_t dot = file.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string_view extension = file.substr(dot + 1);
    // A separator after the dot means the dot belongs to a directory name.
    if (extension.find_first_of("/\\") != std::string_view::npos) return {};
    const std::size_t quote = extension.find('"');
    if (quote != std::string_view::npos) extension = extension.substr(0, quote);
    return extension;
}

bool IsZorqaSource(std::string_view file) {
    const std::string_view extension = FileExtension(file);
    return EqualsIgnoreAsciiCase(extension, "ZQ") || EqualsIgnoreAsciiCase(extension, "ZQI");
}

}  // namespace zqc
