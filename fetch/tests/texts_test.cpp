/*
 * Pins the download and copy messages byte for byte in French and English, along with the empty
 * text for a language value outside those two. The expected accents are single bytes such as 0xE9,
 * not UTF-8.
 */
#include "fetch/fetch_texts.h"

#include <gtest/gtest.h>

#include "core/tests/text_pair_checks.h"

namespace zqc {
namespace {

using test::LanguageScope;

TEST(FetchTexts, DownloadMessageNamesTheFullPath) {
    // A hex escape swallows every hex digit after it, so the literal is split before the "c" of
    // "chargements"; the "l" after the first 0xE9 needs no split.
    const std::string path = "D:\\T\xE9l\xE9" "chargements\\Demo.zq";
    {
        const LanguageScope scope(LanguageFrench);
        EXPECT_EQ(FetchTexts::DownloadFinished(path),
                  "T\xE9l\xE9" "chargement du fichier " + path + " termin\xE9" "e");
    }
    {
        const LanguageScope scope(LanguageEnglish);
        EXPECT_EQ(FetchTexts::DownloadFinished(path), "finished downloading the file " + path);
    }
}

TEST(FetchTexts, DownloadMessageOfAnEmptyFileNameNamesTheDirectory) {
    const LanguageScope scope(LanguageEnglish);
    EXPECT_EQ(FetchTexts::DownloadFinished("/home/u/"), "finished downloading the file /home/u/");
}

TEST(FetchTexts, DownloadMessageFollowsLangForOtherValues) {
    const LanguageScope scope(7);
    EXPECT_EQ(FetchTexts::DownloadFinished("/home/u/Demo.zq"), "");
}

TEST(FetchTexts, CopyMessageReadsInTheLanguageInForce) {
    test::ExpectTexts({
        {"CopyFinished", FetchTexts::CopyFinished, "Copie en m\xE9moire termin\xE9" "e",
         "Memory copy is complete"},
    });
}

}  // namespace
}  // namespace zqc
