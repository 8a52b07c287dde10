#include "ui/common/requester_title.h"

#include "core/text_pair.h"

namespace zqc {

namespace {

// What Windows calls its open-file requester.
constexpr TextPair OpenTitle{"Ouvrir", "Open"};

}  // namespace

std::string OpenRequesterTitle(const std::string& asked) { return asked.empty() ? OpenTitle() : asked; }

}  // namespace zqc
