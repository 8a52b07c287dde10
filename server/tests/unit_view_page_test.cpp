/*
 * Checks the HTML page that BuildViewPage makes from a stored file's text, by searching the
 * finished string rather than parsing it as a browser would. PageLines cuts the numbered list into
 * its items, and ListText turns those items back into plain text, so tests can compare either the
 * exact markup or what a reader would copy. Other tests read the page's own style rules to check
 * contrast and margin width, and build pages from about a mebibyte of text to bound their size.
 */
#include "server/view_page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace zqc::server {
namespace {

ViewPageText Named(std::string_view file) {
    ViewPageText text;
    text.storedName = "C1300000000.000.bin";
    text.file = file;
    return text;
}

// The items of the page's list as the page writes them, each without its tag.
std::vector<std::string> PageLines(const std::string& page) {
    // The first match is the real list: the style rules spell it ol.code, and a "<" from the title
    // or the file's text arrives as "&lt;". The same escaping makes the first "</ol>" the list's
    // own end.
    const std::string open = "<ol class=\"code\">";
    const std::size_t start = page.find(open);
    const std::size_t stop = page.find("</ol>");
    std::vector<std::string> lines;
    if (start == std::string::npos || stop == std::string::npos) return lines;
    std::string_view list(page.data() + start + open.size(), stop - start - open.size());
    while (list.starts_with("<li>")) {
        list.remove_prefix(4);
        // Items have no end tag, so each runs up to the next "<li>" or, for the last one, to the
        // end of the list, where npos makes substr take all that is left.
        const std::size_t end = list.find("<li>");
        lines.emplace_back(list.substr(0, end));
        list.remove_prefix(end == std::string_view::npos ? list.size() : end);
    }
    // Text before the first item or an unexpected tag stops the loop and is reported here; the
    // lines gathered so far are still returned.
    EXPECT_TRUE(list.empty()) << "text outside the items: " << list;
    return lines;
}

// What a browser makes of the list's text: the tags gone, the references read.
std::string ListText(const std::string& page) {
    std::string text;
    for (const std::string& line : PageLines(page)) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '<') {
                // Leaves i on the ">", and the loop's own increment then steps past it.
                i = line.find('>', i);
                continue;
            }
            bool read = false;
            // These four are the references the list's text is written with; the quote references
            // appear in the title only. Each is read once and its result is not read again, so
            // "&amp;lt;" gives "&lt;" and not "<". An "&" that starts none of them is kept as it
            // is.
            for (const auto& [reference, byte] :
                 {std::pair{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&#13;", '\r'}}) {
                if (line.compare(i, std::strlen(reference), reference) == 0) {
                    text += byte;
                    // One less than the reference's length, because the loop adds one more.
                    i += std::strlen(reference) - 1;
                    read = true;
                    break;
                }
            }
            if (!read) text += line[i];
        }
    }
    return text;
}

TEST(ViewPage, EachLineIsANumberedItemWithItsOwnLineBreak) {
    const std::string page = BuildViewPage(
        Named("<a\"b>.txt"), "<script>alert('x')</script>\r\nb & \"c\" && d\n\nlast\rline\x80\xE9\r\na&amp;b &#65; &x&");
    EXPECT_NE(page.find("<meta charset=\"windows-1252\">"), std::string::npos);
    // The title goes through EscapeHtml, which also replaces quotes, while the list leaves them as
    // they are.
    EXPECT_NE(page.find("<title>&lt;a&quot;b&gt;.txt</title>"), std::string::npos);
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    // Only LF ends a line, so the lone CR stays inside the fourth item. An "&" is escaped only
    // before a letter, a digit or "#": "b & " and "&& d" pass unchanged, while "&amp;b" becomes
    // "&amp;amp;b".
    EXPECT_EQ(PageLines(page), (std::vector<std::string>{
                                   "&lt;script&gt;alert('x')&lt;/script&gt;&#13;\n",
                                   "b & \"c\" && d\n",
                                   "\n",
                                   "last&#13;line\x80\xE9&#13;\n",
                                   "a&amp;amp;b &amp;#65; &amp;x&",  // no reference starts at its end
                               }));
    EXPECT_TRUE(PageLines(BuildViewPage(Named("e.zq"), "")).empty()) << "an empty text shows no line";
    // After a last line break, a box that gives the caret a place on the next
    // line: a selection of everything then takes that line break too.
    EXPECT_EQ(PageLines(BuildViewPage(Named("a.txt"), "one\n")),
              std::vector<std::string>{"one\n<span class=\"end\"></span>"});
    EXPECT_EQ(PageLines(BuildViewPage(Named("a.txt"), "one")), std::vector<std::string>{"one"});
}

TEST(ViewPage, SaysItsLanguageAndNamesTheFileAndItsDescription) {
    ViewPageText text = Named("cercle.zq");
    text.description = "Un cercle <\xE9l\xE9gant>";
    text.language = "fr";
    const std::string page = BuildViewPage(text, "x");
    // With a start position of 0, rfind can match only at the very beginning, so this tests a
    // prefix.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html lang=\"fr\">\n", 0), 0u);
    EXPECT_NE(page.find("<title>cercle.zq - Un cercle &lt;\xE9l\xE9gant&gt;</title>"), std::string::npos);
    // A stored file no contribution names is titled by its stored name.
    EXPECT_NE(BuildViewPage(Named(""), "x").find("<title>C1300000000.000.bin</title>"), std::string::npos);
    EXPECT_NE(BuildViewPage(Named(""), "x").find("<html lang=\"en\">"), std::string::npos);
    // The font follows the reader's size, no fixed pixels.
    EXPECT_NE(page.find("font: 100%/1.35"), std::string::npos);
    // Searches the whole page, so the file name, description and text used above must not contain
    // "px" either.
    EXPECT_EQ(page.find("px"), std::string::npos);

    struct Case {
        const char* acceptLanguage;
        const char* language;
    };
    // Only the first two characters after leading blanks count. "de-DE,fr;q=0.5" is read as "de"
    // and falls back to "en", although French comes later in the list.
    for (const Case c : {Case{"fr-FR,fr;q=0.9,en;q=0.8", "fr"}, Case{" en-US", "en"}, Case{"de-DE,fr;q=0.5", "en"},
                         Case{"", "en"}, Case{"f", "en"}, Case{"FR", "fr"}}) {
        EXPECT_EQ(PageLanguage(c.acceptLanguage), c.language) << c.acceptLanguage;
    }
}

TEST(ViewPage, ZorqaSourceHasItsTokensMarkedAndOtherFilesNone) {
    // Holds the cases that are easy to mark wrongly: a ";" inside a string, a digit inside a word
    // (x1), a keyword that only begins a word (EndIfx), an escaped quote in a "~" string, and a
    // string still open at the end of its line.
    const std::string line =
        "If x=\"a;b<\" And y ; note & <tag>\n  n = $FF + %101 + 1.5 + x1 : EndIfx : endif\r\n"
        "s = ~\"q\\\"x;\" + \"open";
    const std::vector<std::string> marked = PageLines(BuildViewPage(Named("A.ZQI"), line));
    EXPECT_EQ(marked, (std::vector<std::string>{
                          "<b>If</b> x=<s>\"a;b&lt;\"</s> <b>And</b> y <i>; note & &lt;tag&gt;</i>\n",
                          "  n = <u>$FF</u> + <u>%101</u> + <u>1.5</u> + x1 : EndIfx : <b>endif</b>&#13;\n",
                          "s = <s>~\"q\\\"x;\"</s> + <s>\"open</s>",
                      }));
    EXPECT_EQ(ListText(BuildViewPage(Named("a.zq"), line)), line) << "the marks add no text";
    EXPECT_EQ(PageLines(BuildViewPage(Named("notes.txt"), "If x ; y")), std::vector<std::string>{"If x ; y"});
    // A name without a dot has no extension, so "zq" alone is not source.
    EXPECT_EQ(PageLines(BuildViewPage(Named("zq"), "If")), std::vector<std::string>{"If"});
    EXPECT_TRUE(IsSourceName("a.zqi"));
    EXPECT_FALSE(IsSourceName("a.zq.txt"));
}

// The relative luminance of WCAG, from 0 for black to 1 for white. The colour must be written
// "#rrggbb": the channels are read at offsets 1, 3 and 5, past the "#".
double Luminance(const std::string& hex) {
    const auto channel = [&](std::size_t at) {
        const double value = std::stoi(hex.substr(at, 2), nullptr, 16) / 255.0;
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(1) + 0.7152 * channel(3) + 0.0722 * channel(5);
}

// The order of the two colours does not matter. Black on white gives 1.05 / 0.05 = 21, and equal
// colours give 1.
double Contrast(const std::string& a, const std::string& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(ViewPage, EveryColourStandsOutFromItsBackground) {
    // The name must be a source name, otherwise the page leaves out the token colours.
    const std::string page = BuildViewPage(Named("a.zq"), "x");
    // Each rule's colour is drawn on the background the same rule gives, else on white.
    std::size_t found = 0;
    // Reading by line works because the style sheet keeps each rule on one line; a rule split over
    // two would lose its background here.
    std::istringstream rules(page.substr(page.find("<style>"), page.find("</style>") - page.find("<style>")));
    for (std::string rule; std::getline(rules, rule);) {
        const std::size_t colour = rule.find(" color: #");
        if (colour == std::string::npos) continue;
        const std::size_t background = rule.find("background: #");
        const std::string under = background == std::string::npos ? "#ffffff" : rule.substr(background + 12, 7);
        // The offset 8 is the length of " color: ", as 12 above is that of "background: ", so both
        // cuts start at the "#" and take seven characters.
        EXPECT_GE(Contrast(rule.substr(colour + 8, 7), under), 4.5) << rule;
        ++found;
    }
    // Without this count the test would pass when no rule matched the search.
    EXPECT_GE(found, 6u) << "the text, the numbers and four kinds of token";
}

TEST(ViewPage, TheMarginHoldsTheLongestNumber) {
    struct Case {
        std::size_t lines;
        const char* padding;
    };
    // The width is the digits of the line count plus two: 9 lines give 1 + 2 = 3ch, 10 lines give
    // 4ch and 1000 lines give 6ch.
    for (const Case c : {Case{1, "padding: 0.3em 0.3em 0.3em 3ch"}, Case{9, "padding: 0.3em 0.3em 0.3em 3ch"},
                         Case{10, "padding: 0.3em 0.3em 0.3em 4ch"}, Case{1000, "padding: 0.3em 0.3em 0.3em 6ch"}}) {
        std::string text;
        for (std::size_t i = 0; i < c.lines; ++i) text += "x\n";
        EXPECT_NE(BuildViewPage(Named("a.zq"), text).find(c.padding), std::string::npos) << c.lines;
    }
}

TEST(ViewPage, APageIsAFewTimesItsFileAtMost) {
    // The texts that cost the most markup per byte of the file.
    const std::size_t size = 1 << 20;
    // The text may run past size by part of a piece, so the limits below are taken from its real
    // length.
    const auto repeated = [&](std::string_view piece) {
        std::string text;
        while (text.size() < size) text += piece;
        return text;
    };
    struct Case {
        const char* name;
        const char* file;
        std::string text;
        double most;
    };
    // Each limit is the markup's cost per byte of text, with room for the page's fixed parts. An
    // LF becomes "<li>" and itself, 5 bytes for 1; "&a" becomes "&amp;a", 6 for 2; "1" with its LF
    // becomes 13 bytes for 2, or 6.5.
    const Case cases[] = {
        {"line breaks only", "a.txt", std::string(size, '\n'), 5.01},
        {"less-than signs only", "a.txt", std::string(size, '<'), 4.01},
        {"ampersands before letters", "a.txt", repeated("&a"), 3.01},
        {"CR LF lines", "a.txt", repeated("\r\n"), 5.01},
        {"CRs only", "a.txt", std::string(size, '\r'), 5.01},
        {"one-digit source lines", "a.zq", repeated("1\n"), 7.01},
        {"keyword lines", "a.zq", repeated("If\n"), 5.01},
        {"source lines", "a.zq", repeated("    If x < 10 : x + 1 : EndIf ; ok\r\n"), 2.5},
    };
    for (const Case& c : cases) {
        const std::string page = BuildViewPage(Named(c.file), c.text);
        EXPECT_LE(static_cast<double>(page.size()), c.most * static_cast<double>(c.text.size())) << c.name;
        // The slack of 32 allows for a string that rounds its reservation up. If the counting pass
        // and the writing pass disagreed, the buffer would be left too large or would have to
        // grow, usually far beyond that.
        EXPECT_LE(page.capacity(), page.size() + 32) << c.name << ": built into a buffer of its exact size";
    }
}

}  // namespace
}  // namespace zqc::server
