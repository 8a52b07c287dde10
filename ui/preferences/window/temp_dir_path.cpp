#include "ui/preferences/window/temp_dir_path.h"

namespace zqc {

namespace {

bool EndsWithSeparator(std::string_view directory, std::string_view separators) {
    return !directory.empty() && separators.find(directory.back()) != std::string_view::npos;
}

// "/", "\" and a drive root such as "C:\": without the separator they would
// name another place (the current directory of the drive).
bool IsRoot(std::string_view directory) {
    return directory.size() == 1 || (directory.size() == 3 && directory[1] == ':');
}

}  // namespace

std::string RequesterStartDirectory(std::string_view directory, std::string_view separators) {
    if (EndsWithSeparator(directory, separators) && !IsRoot(directory)) directory.remove_suffix(1);
    return std::string(directory);
}

std::string WithTrailingSeparator(std::string_view directory, char separator, std::string_view separators) {
    std::string result(directory);
    if (!EndsWithSeparator(directory, separators)) result += separator;
    return result;
}

}  // namespace zqc
