/*
 * Builds the texts that need code: the version put into the title, and headers in the current
 * language.
 */
#include "ui/main/main_texts.h"

namespace zqc {

std::string MainTexts::WindowTitle(std::string_view programVersion) {
    return "Zorqa Contribution (" + std::string(programVersion) + ")";
}

std::vector<std::string> MainTexts::ColumnHeaders() {
    return {ColumnDate(), ColumnVersion(), ColumnDescription(), ColumnContributor(), ColumnCategory()};
}

}  // namespace zqc
