/*
 * Checks the toolbar, title suffix and details layout decisions without creating a window. Each
 * test walks a table of cases, builds a fresh record or passes a fixed one, and compares the
 * returned values. The trace set at the start of each pass names the case that failed, since the
 * expectations inside the loops share the same lines.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/tests/text_pair_checks.h"
#include "tests/support/list_records.h"
#include "ui/main/main_texts.h"
#include "ui/main/selection.h"

namespace zqc {
namespace {

TEST(SelectionButtonStatesTest, ViewAndCopyFollowTheExtension) {
    struct Case {
        const char* extension;
        bool enabled;
    };
    // ZIPX guards against matching by prefix: it begins like ZIP but must still be viewable. The
    // empty string stands for a file without extension.
    const Case cases[] = {{"ZIP", false}, {"PDF", false}, {"CHM", false}, {"", false},
                          {"ZQ", true},   {"TXT", true},  {"ZQI", true},  {"ZIPX", true}};
    // The empty record does not belong to user u, which shows that viewing and copying do not
    // depend on ownership.
    const Contribution record;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        const SelectionButtons buttons = SelectionButtonStates(c.extension, record, "u", "p");
        EXPECT_EQ(buttons.viewAndCopyEnabled, c.enabled);
        const TextPair expected = c.enabled ? MainTexts::ButtonCopyTipCopyable : MainTexts::ButtonCopyTipNotCopyable;
        // Both languages are compared field by field, so the result does not depend on the
        // language in force.
        EXPECT_EQ(buttons.copyTip.french, expected.french);
        EXPECT_EQ(buttons.copyTip.english, expected.english);
    }
}

TEST(SelectionButtonStatesTest, EditAndDeleteNeedExactOwnership) {
    struct Case {
        const char* contributor;
        const char* password;
        const char* user;
        const char* userPassword;
        bool owned;
    };
    // Each refused row differs from the owned first row in one thing: the case of a letter, a
    // missing password or a trailing space. Two empty strings are equal too, so empty fields match
    // an empty user and password.
    const Case cases[] = {
        {"alice", "secret", "alice", "secret", true},
        {"alice", "secret", "Alice", "secret", false},
        {"alice", "secret", "alice", "Secret", false},
        {"alice", "secret", "alice", "", false},
        {"", "", "", "", true},
        {"alice", "", "alice", "", true},
        {"alice ", "secret", "alice", "secret", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.contributor << "/" << c.password << " vs " << c.user << "/"
                                        << c.userPassword);
        Contribution record;
        record.contributor = c.contributor;
        record.password = c.password;
        EXPECT_EQ(SelectionButtonStates("ZQ", record, c.user, c.userPassword).editAndDeleteEnabled, c.owned);
    }
}

TEST(OSSuffixTest, NamesTheSystemsWhoseFlagIsExactlyOne) {
    struct Case {
        const char* windows;
        const char* linux;
        const char* mac;
        const char* suffix;
    };
    // The row with " 1", "1 " and "+1" would pass if the flags were read as numbers; as text none
    // of them equals "1", so there is no suffix, not even empty brackets.
    const Case cases[] = {
        {"1", "1", "1", " (Window - Linux - Mac)"},
        {"1", "0", "1", " (Window - Mac)"},
        {"0", "1", "0", " (Linux)"},
        {"0", "0", "0", ""},
        {" 1", "1 ", "+1", ""},
        {"", "", "", ""},
    };
    // OSSuffix takes its names in the language in force, so one is set for the whole table.
    test::LanguageScope french(LanguageFrench);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.windows << "' '" << c.linux << "' '" << c.mac << "'");
        SelectedContribution selected;
        selected.tagwindow = c.windows;
        selected.taglinux = c.linux;
        selected.tagmac = c.mac;
        EXPECT_EQ(OSSuffix(selected), c.suffix);
    }
}

TEST(DetailsLayoutTest, TextMovesUpWithoutLinkAndGrowsPerLineFeed) {
    struct Case {
        const char* link;
        const char* description;
        bool linkShown;
        int top;
        int height;
    };
    // Heights are 23 per line feed plus 20: none gives 20, two give 66, four give 112. The
    // carriage returns in the last case add nothing, and a link of just "x" shows that its form is
    // not checked.
    const Case cases[] = {
        {"", "one line", false, 46, 20}, {"http://x", "one line", true, 68, 20},
        {"", "a\nb\nc", false, 46, 66},  {"x", "\n\n\n\n", true, 68, 112},
        {"", "", false, 46, 20},         {"", "carriage\r\nreturns\r\n", false, 46, 66},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.link << "' '" << c.description << "'");
        SelectedContribution selected;
        selected.zqpostlink = c.link;
        selected.ldescription = c.description;
        const DetailsLayout layout = DetailsLayoutFor(selected);
        EXPECT_EQ(layout.linkShown, c.linkShown);
        EXPECT_EQ(layout.textTop, c.top);
        EXPECT_EQ(layout.textHeight, c.height);
    }
}

}  // namespace
}  // namespace zqc
