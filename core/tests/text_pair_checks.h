#pragma once
// Checks shared by the tests of every window's texts.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/language.h"
#include "core/text_pair.h"

namespace zqc::test {

struct NamedText {
    const char* name;
    TextPair text;
};

/// Sets the process-wide language for one scope and puts the old value back.
class LanguageScope {
public:
    explicit LanguageScope(std::int32_t language) : saved_(CurrentLanguage()) {
        SetCurrentLanguage(language);
    }
    ~LanguageScope() { SetCurrentLanguage(saved_); }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

private:
    std::int32_t saved_;
};

/// A byte above 0x7F must be a Windows-1252 letter: UTF-8 written into the
/// source shows up as continuation bytes 0x80 to 0xBF, which are none.
inline bool IsSingleByteText(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && (byte < 0xC0 || byte == 0xD7 || byte == 0xF7)) return false;
    }
    return true;
}

/// Every text reads as something in French (1) and in English (2), and is
/// made of single-byte letters.
inline void ExpectCompleteInBothLanguages(std::initializer_list<NamedText> texts) {
    for (const std::int32_t language : {LanguageFrench, LanguageEnglish}) {
        const LanguageScope scope(language);
        for (const auto& [name, text] : texts) {
            const std::string shown = text();
            EXPECT_FALSE(shown.empty()) << name << " in language " << language;
            EXPECT_TRUE(IsSingleByteText(shown)) << name << " in language " << language;
        }
    }
}

struct ExpectedText {
    const char* name;
    TextPair text;
    std::string_view french;
    std::string_view english;
};

/// Each text reads exactly as expected in French (1) and in English (2).
inline void ExpectTexts(std::initializer_list<ExpectedText> texts) {
    for (const auto& expected : texts) {
        {
            const LanguageScope scope(LanguageFrench);
            EXPECT_EQ(expected.text(), expected.french) << expected.name;
        }
        {
            const LanguageScope scope(LanguageEnglish);
            EXPECT_EQ(expected.text(), expected.english) << expected.name;
        }
    }
}

}  // namespace zqc::test
