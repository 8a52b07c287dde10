#pragma once
// What a screen reader is told about gadgets whose toolkit says too little:
// a name for those that show no text of their own (an image button, a check
// box whose text is a separate label), a link drawn by wx as a link, the
// rows of a report list drawn by wx as a table.

#include <wx/string.h>

#include <functional>
#include <memory>

class wxListCtrl;
class wxWindow;

namespace zqc {

/// The name a screen reader gives gadget; an empty name leaves the toolkit's own.
void SetAccessibleName(wxWindow& gadget, const wxString& name);

/// Shows gadget, a link that wx draws itself, as a link named address whose
/// one action ("click") runs open, later, from the event loop, while the
/// gadget still exists. Call right after creating the gadget.
void ExposeAsLink(wxWindow& gadget, const wxString& address, std::function<void()> open);

/// The colour of a solid focus ring: black inside a flat image button, which
/// shows the white window behind it; the button's own text colour inside one
/// that the look draws (a dark look's buttons are dark).
enum class FocusRing { Black, TextColour };

/// Gives gadget, a button or a gadget with buttons inside (a drop-down list),
/// a focus ring that stands out from the button around it (the toolkit's own
/// is faint on GTK).
void ShowFocusClearly(wxWindow& gadget, FocusRing ring = FocusRing::Black);

/// Gives gadget, a button, a check box, a drop-down list or a multi-line
/// field drawn in the desktop's look, a focus indicator that stands out where
/// the look's own is faint (GTK's dotted ring at 30 % of the text colour) or
/// missing (GTK's multi-line field): a solid ring where the look draws its
/// own, the multi-line field's border in the look's focus colour, as a
/// one-line field's is. Nothing moves or changes size.
void ShowLookFocusClearly(wxWindow& gadget);

/// The focus rectangles that wx draws itself (the focused row of its report
/// list, its links) drawn solid and dark.
/// Once per program, once the toolkit runs.
void DrawFocusRectsClearly();

/// A report list as a screen reader reads it: a table of its rows, with the
/// row count, the column headers, each cell's text and the selected row. The
/// texts are the list's own (GetItemText, what it draws).
class ListAccessible {
public:
    virtual ~ListAccessible() = default;
    /// Every row may have changed (a refill); none is selected.
    virtual void RowsReplaced() = 0;
    /// The selected row may have changed: the reader is told of the new one.
    virtual void SelectionChanged() = 0;
    /// The table's name (what its label says).
    virtual void SetName(const wxString& name) = 0;
};

/// Exposes list, a report list, to screen readers (where the toolkit's own list
/// says nothing of its rows); pictureName names a row's picture, select
/// selects a row as a click does. The result must go before the list; null
/// where the list cannot be exposed (a toolkit whose list is not wx's own).
std::unique_ptr<ListAccessible> ExposeReportList(wxListCtrl& list, std::function<wxString(long row)> pictureName,
                                                 std::function<void(long row)> select);

}  // namespace zqc
