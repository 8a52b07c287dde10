/*
 * Turns a selected contribution into plain values for the main window: which toolbar buttons
 * apply, the system names for the title, and where the details gadgets go. The three functions
 * share no state and touch no gadget, so they can be called in any order.
 */
#include "ui/main/selection.h"

#include <algorithm>

#include "ui/main/main_texts.h"

namespace zqc {

SelectionButtons SelectionButtonStates(std::string_view selectedExtension, const Contribution& record,
                                       std::string_view user, std::string_view password) {
    SelectionButtons buttons;
    // The match is exact and on the whole extension, so it must arrive in upper case and without a
    // dot; ZIPX counts as text.
    const bool notText = selectedExtension.empty() || selectedExtension == "ZIP" || selectedExtension == "PDF" ||
                         selectedExtension == "CHM";
    buttons.viewAndCopyEnabled = !notText;
    buttons.copyTip = notText ? MainTexts::ButtonCopyTipNotCopyable : MainTexts::ButtonCopyTipCopyable;
    buttons.editAndDeleteEnabled = record.contributor == user && record.password == password;
    return buttons;
}

std::string OSSuffix(const SelectedContribution& selected) {
    std::string names;
    const auto add = [&names](const std::string& flag, const TextPair& name) {
        if (flag != "1") return;
        if (!names.empty()) names += " - ";
        names += name();
    };
    add(selected.tagwindow, MainTexts::DetailsWindows);
    add(selected.taglinux, MainTexts::DetailsLinux);
    add(selected.tagmac, MainTexts::DetailsMac);
    return names.empty() ? std::string() : " (" + names + ")";
}

DetailsLayout DetailsLayoutFor(const SelectedContribution& selected) {
    DetailsLayout layout;
    layout.linkShown = !selected.zqpostlink.empty();
    layout.textTop = layout.linkShown ? 68 : 46;
    // Only line feeds count, so a CR LF pair adds one: "a\nb\nc" has two and gives 2 * 23 + 20 =
    // 66. The cap takes over from 43,478 line feeds.
    const auto lineFeeds = std::count(selected.ldescription.begin(), selected.ldescription.end(), '\n');
    // A description with an absurd number of line feeds must not overflow the height.
    layout.textHeight = static_cast<int>(std::min<long long>(static_cast<long long>(lineFeeds) * 23 + 20, 1'000'000));
    return layout;
}

}  // namespace zqc
