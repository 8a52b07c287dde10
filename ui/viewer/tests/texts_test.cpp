/*
 * Checks that the composed title line is the same in French and English, while the fixed captions
 * follow the language in force.
 */
#include "ui/viewer/viewer_texts.h"

#include <gtest/gtest.h>

#include "core/tests/text_pair_checks.h"

namespace zqc {
namespace {

TEST(ViewerTexts, TitleLineJoinsFileAndDescriptionInEitherLanguage) {
    for (const std::int32_t language : {LanguageFrench, LanguageEnglish}) {
        const test::LanguageScope scope(language);
        // \xE9 is one byte, and it must come through the join unchanged.
        EXPECT_EQ(ViewerTexts::ViewerTitle("demo.zq", "Une d\xE9mo"), "demo.zq - Une d\xE9mo");
        // Empty parts still leave the separator, so the title is never empty.
        EXPECT_EQ(ViewerTexts::ViewerTitle("", ""), " - ");
    }
}

TEST(ViewerTexts, ReadInTheLanguageInForce) {
    test::ExpectTexts({
        {"WindowTitle", ViewerTexts::WindowTitle, "Visualisation du code", "View code"},
        {"ButtonClose", ViewerTexts::ButtonClose, "Fermer", "Close"},
    });
}

}  // namespace
}  // namespace zqc
