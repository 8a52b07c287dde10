/*
 * Builds the title line by plain joining, with no translation or trimming.
 */
#include "ui/viewer/viewer_texts.h"

namespace zqc {

std::string ViewerTexts::ViewerTitle(std::string_view file, std::string_view shortDescription) {
    std::string title(file);
    title += " - ";
    title += shortDescription;
    return title;
}

}  // namespace zqc
