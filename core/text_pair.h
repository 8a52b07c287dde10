#pragma once
// A text of the interface in its two languages, picked when it is shown.

#include <string>
#include <string_view>

#include "core/language.h"

namespace zqc {

/// A French text and its English form, French first as Lang takes them.
struct TextPair {
    std::string_view french;
    std::string_view english;

    /// The text in the language in force at this call (Lang); nothing is kept.
    std::string operator()() const { return Lang(french, english); }
};

}  // namespace zqc
