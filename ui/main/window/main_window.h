#pragma once
// MainWindow: the toolbar, the filters, the contribution list, the details of
// the selected contribution and the stay-on-top switch.

#include <wx/frame.h>

#include <string>

class wxBitmapButton;
class wxCheckBox;
class wxChoice;
class wxListBox;
class wxPanel;
class wxScrolledWindow;
class wxStaticText;

namespace zqc {

struct Session;
class BusyWindow;
class ContributionListView;

/// Fixed ids of the main window's gadgets, named as the gadgets are.
enum MainWindowId : int {
    ButtonNew = wxID_HIGHEST + 100,
    ButtonView,
    ButtonEdit,
    ButtonDelete,
    ButtonCopy,
    ButtonDownload,
    ButtonPreferences,
    LabelOS,
    OSBox,
    CheckWindows,
    CheckLinux,
    CheckMac,
    LabelContributors,
    ComboContributor,
    LabelCategories,
    ListCategories,
    ButtonReload,
    LabelLast,
    ListContributions,
    DetailsArea,
    CheckStayOnTop,
    LabelStayOnTop,
    DetailsTitle,
    DetailsLink,
    DetailsText,
};

class MainWindow final : public wxFrame {
public:
    /// OpenMainWindow: builds the window and its gadgets at the remembered
    /// place and size of session.preferences, stay-on-top on, and shows it.
    explicit MainWindow(Session& session);
    ~MainWindow() override;

    /// Re-labels the window in the language now in force.
    void ApplyLanguage();
    /// Lays the gadgets out for the current inner size.
    void ResizeMainWindow();

    void FillCategoryList();
    void FillContributorCombo();
    /// Refills ListContributions with the records that pass the filters.
    void FillContributionList(int categoryRow);
    /// Requests the list, refills the lists; a message when the server is unreachable.
    void LoadContributionList();

    void SelectContribution();
    void ShowDetails();
    void SetBusy(bool busy);

    /// Selects the top row of ListContributions when there is one (which runs
    /// SelectContribution and ShowDetails) and gives the list the focus.
    void SelectTopContribution();

    /// Places, labels and shows or hides the busy indicator.
    void ShowBusyWindow(bool hide, const std::string& text);

    /// Stores the geometry and ends the program (the close event's handler).
    void CloseMainWindow();

    Session& session() { return session_; }

private:
    // Actions of the toolbar that arrive with their windows; each is entered
    // with the busy state set and must end it.
    void OpenEditorWindowNew();
    void OpenViewerWindow();
    void OpenEditorWindowEdit();
    void RemoveContribution();
    void StartFetchDownload();
    void StartFetchCopy();
    void OpenPreferencesWindow();

    void BindEvents();

    Session& session_;
};

}  // namespace zqc
