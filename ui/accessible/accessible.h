#pragma once
// What a screen reader is told about gadgets whose toolkit says too little:
// a name for those that show no text of their own (an image button, a check
// box whose text is a separate label), a link drawn by wx as a link.

#include <wx/string.h>

#include <functional>

class wxWindow;

namespace zqc {

/// The name a screen reader gives gadget; an empty name leaves the toolkit's own.
void SetAccessibleName(wxWindow& gadget, const wxString& name);

/// Shows gadget, a link that wx draws itself, as a link named address whose
/// one action ("click") runs open, later, from the event loop, while the
/// gadget still exists. Call right after creating the gadget.
void ExposeAsLink(wxWindow& gadget, const wxString& address, std::function<void()> open);

}  // namespace zqc
