#pragma once
// MainWindow: the toolbar, the filters, the contribution list, the details of
// the selected contribution and the stay-on-top switch.

#include <wx/frame.h>
#include <wx/gdicmn.h>

#include <array>
#include <functional>
#include <future>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/text_pair.h"
#include "protocol/save.h"
#include "protocol/transport.h"
#include "ui/icons/embedded_icons.h"
#include "ui/main/main_layout.h"
#include "ui/main/window/child_windows.h"
#include "ui/main/window/contribution_list_load.h"

class wxBitmapButton;
class wxCheckBox;
class wxChoice;
class wxGenericHyperlinkCtrl;
class wxListBox;
class wxPanel;
class wxScrolledWindow;
class wxStaticText;
class wxWindow;

namespace zqc {

struct ScreenRect;
struct Session;
class BusyWindow;
class ContributionListView;
class EditorWindow;
class PreferencesWindow;
class ViewerWindow;

/// The window id of MainGadget's first gadget; the others follow in its order.
constexpr int FirstMainGadgetId = wxID_HIGHEST + 100;
/// The window id of a gadget of the table.
constexpr int IdOf(MainGadget gadget) { return FirstMainGadgetId + static_cast<int>(gadget); }

class MainWindow final : public wxFrame {
public:
    /// OpenMainWindow: builds the window and its gadgets at the remembered
    /// place and size of session.preferences, stay-on-top on, and shows it.
    /// session must outlive the window.
    explicit MainWindow(Session& session);
    ~MainWindow() override;

    /// Re-labels the window in the language of session.preferences.Language,
    /// resolved; closes an open editor or preferences window first.
    void ApplyLanguage();
    /// Lays the gadgets out for the current inner size.
    void ResizeMainWindow();

    // The list load and the fills of the three lists, as ContributionListLoad does them.
    void FillCategoryList() { listLoad_.FillCategoryList(); }
    /// Called once, after the first load.
    void FillContributorCombo() { listLoad_.FillContributorCombo(); }
    /// The details stay as they are.
    void FillContributionList(int categoryRow) { listLoad_.FillContributionList(categoryRow); }
    void LoadContributionList() { listLoad_.Load(); }
    void LoadContributionList(std::future<ExchangeResult> started) { listLoad_.Load(std::move(started)); }

    /// Takes the contribution of the selected row as the selected one and sets
    /// the buttons that apply (unless busy); with no selected row nothing changes.
    void SelectContribution();
    /// Shows session().selected in the details area.
    void ShowDetails();
    /// Disables (true) or enables (false) the seven action buttons, gives the
    /// list the focus and selects again.
    void SetBusy(bool busy);

    /// Selects the top row of ListContributions when there is one (which runs
    /// SelectContribution and ShowDetails) and gives the list the focus.
    void SelectTopContribution();
    /// After a save's reload: selects and shows the row of xmlfile, or shows
    /// its listed record when the filters hide it.
    void ShowSavedContribution(const std::string& xmlfile);

    /// Places, labels and shows or hides the busy indicator.
    void ShowBusyWindow(bool hide, const std::string& text);

    /// Stores the geometry (the last normal one for a minimised or maximised
    /// window) and destroys the window (the close event's handler). A touched
    /// editor asks first whether to save (Cancel, or a save that stops, keeps
    /// everything open; a save that uploads closes once the upload has ended)
    /// unless the close cannot be refused.
    void CloseMainWindow(bool canRefuse = true);

    /// How the editor's Save ended.
    enum class SaveOutcome {
        Stopped,    ///< nothing surely stored (a check, no connection, a refusal, no answer): the editor stays open
        Done,       ///< stored, the list reloaded, the editor closed
        Uploading,  ///< created, the editor closed, the file's upload runs
    };
    /// The editor's Save (its button, or Yes to its closing question): runs
    /// the save's workflow and shows how it ended.
    SaveOutcome SaveContribution(EditorWindow& editor);

    /// The end of a worker's job (fetch or upload): SetBusy(false), then the
    /// close that waited for the job, if one did.
    void EndJob();

    /// The run's state that the window shows and changes.
    Session& session() { return session_; }

    // For tests and the benchmark.
    /// The gadget of the table with that id (the details gadgets: the current ones).
    wxWindow* Gadget(MainGadget gadget) const;
    /// The gadgets that tests and the benchmark drive directly.
    ContributionListView& contributionList() const { return *contributions_; }
    wxListBox& categoryList() const { return *categories_; }
    wxChoice& contributorCombo() const { return *contributors_; }
    wxScrolledWindow& detailsArea() const { return *details_; }
    /// Null when the selected contribution has no link.
    wxGenericHyperlinkCtrl* detailsLink() const { return detailsLink_; }
    /// The inner area that holds the gadgets (as large as the window's).
    wxPanel& content() const { return *content_; }
    /// Hands the link's text on as a click on DetailsLink does.
    void OpenDetailsLink();
    /// The busy indicator, null until first shown.
    BusyWindow* busyWindow() const { return busyWindow_; }
    /// The open code viewer, or null.
    ViewerWindow* viewer() const { return children_.viewer(); }
    /// The open contribution editor, or null.
    EditorWindow* editor() const { return children_.editor(); }
    /// The open preferences window, or null.
    PreferencesWindow* preferencesWindow() const { return children_.preferences(); }
    /// Told of each toolbar action as it starts, after SetBusy(true).
    void SetActionObserver(std::function<void(MainGadget)> observer) { actionObserver_ = std::move(observer); }

private:
    /// Opens at place, the stored one or the defaults.
    MainWindow(Session& session, const ScreenRect& place);
    /// One button of the toolbar: its gadget, picture and tip, whether it
    /// acts on the selected row, and its action.
    struct ToolbarButton {
        MainGadget gadget;
        IconId picture;
        TextPair tip;
        bool needsRow;
        void (*action)(MainWindow&);
    };
    /// The toolbar in its order: what builds, labels, binds and enables its buttons.
    static const std::array<ToolbarButton, 7>& Toolbar();
    /// Enables the buttons (the ones that need a row only with one) or disables them all.
    void EnableToolbar(bool enabled, bool rowSelected);
    void BuildGadgets();
    void BuildContributionColumns();
    void BindEvents();
    /// False once the window is on its way out.
    bool Handling() const { return !closing_ && !IsBeingDeleted(); }
    void BindRefillEvents(wxWindow& gadget, std::initializer_list<wxEventType> types);
    void OnContributionListEvent();
    void ApplyStayOnTop();
    /// The toolbar's tips, and the names a screen reader reads for the
    /// gadgets that show no text of their own, in the language in force.
    void NameGadgets();
    void OnPreferencesShortcut();
    void RememberNormalGeometry();
    /// Before the texts change: an open preferences window closes, and an
    /// open editor once AskToLeaveEditor lets it go.
    void CloseEditorAndPreferencesWindows();
    /// How an open editor met the wish to close it.
    enum class EditorLeave { Gone, Kept, Uploading };
    /// A touched editor asks whether to save it first: Yes saves (Kept when
    /// the save stops), No drops it, Cancel keeps it; an untouched one goes.
    EditorLeave AskToLeaveEditor();

    // Actions of the toolbar that arrive with their windows; each is entered
    // with the busy state set and must end it.
    void OpenEditorWindow(EditorMode mode);
    void OpenViewerWindow();
    void RemoveContribution();
    void StartFetch(MainGadget button);
    void OpenPreferencesWindow();

    Session& session_;
    wxPanel* content_ = nullptr;
    std::vector<wxWindow*> gadgets_;  // by MainGadget, table gadgets only
    wxPanel* osBox_ = nullptr;
    wxCheckBox* checkWindows_ = nullptr;
    wxCheckBox* checkLinux_ = nullptr;
    wxCheckBox* checkMac_ = nullptr;
    wxCheckBox* checkStayOnTop_ = nullptr;
    wxChoice* contributors_ = nullptr;
    wxListBox* categories_ = nullptr;
    wxBitmapButton* buttonReload_ = nullptr;
    ContributionListView* contributions_ = nullptr;
    wxScrolledWindow* details_ = nullptr;
    wxStaticText* detailsTitle_ = nullptr;
    wxGenericHyperlinkCtrl* detailsLink_ = nullptr;
    wxStaticText* detailsText_ = nullptr;
    // What the details gadgets show now: the same details again leave them be.
    struct DetailsShown {
        std::string title;
        std::string link;  // what DetailsLink shows and opens; empty when it is hidden
        std::string text;
        int textTop = 0;
        int textHeight = 0;
        bool operator==(const DetailsShown&) const = default;
    };
    std::optional<DetailsShown> detailsShown_;
    bool closing_ = false;        // the gadgets are going: their last events run nothing
    bool closeAfterJob_ = false;  // a close waits for the running upload
    std::function<void(MainGadget)> actionObserver_;
    BusyWindow* busyWindow_ = nullptr;
    ChildWindows children_;
    ContributionListLoad listLoad_;
    // Points at this window until it goes; workers hold copies and look at it
    // on the GUI thread only, so that a step arriving late finds no window.
    std::shared_ptr<MainWindow*> self_;
    wxRect normalGeometry_;  // outer top-left, inner size, while neither minimised nor maximised
};

}  // namespace zqc
