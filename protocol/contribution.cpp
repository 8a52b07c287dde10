#include "protocol/contribution.h"

#include <algorithm>

#include "core/text.h"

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

void CopyCategoryTable(Categories& categories) {
    for (std::size_t i = 0; i < CategoryTable.size(); ++i) {
        Category& entry = categories[CategoryRowFirst + i];
        entry.code = CategoryTable[i].code;
        entry.name = CategoryTable[i].name;
    }
}

int FindCategory(const Categories& categories, std::string_view code) {
    for (int row = CategoryRowFirst; row < CategoryRowCount; ++row) {
        if (categories[static_cast<std::size_t>(row)].code == code) return row;
    }
    return -1;
}

void RegisterContributor(Contributors& contributors, std::string_view name) {
    if (name.empty()) return;
    if (std::find(contributors.begin(), contributors.end(), name) != contributors.end()) return;
    contributors.emplace_back(name);
}

void ResetCounts(ContributionLibrary& library) {
    // Entry 0 is left alone: the load sets it from the number of records.
    for (std::size_t row = CategoryRowCodeOnly; row < library.categories.size(); ++row) {
        library.categories[row].count = 0;
    }
    library.CodeOnlyCount = 0;
}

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
