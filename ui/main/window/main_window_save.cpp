// MainWindow: the editor's Save and the removal of a contribution, run by
// their workflows; the window collects the input and shows how they ended.

#include "core/common_texts.h"
#include "protocol/protocol_texts.h"
#include "ui/common/session.h"
#include "ui/common/ui_services.h"
#include "ui/editor/window/editor_window.h"
#include "ui/main/selection.h"
#include "ui/main/window/contribution_list_view.h"
#include "ui/main/window/gui_job_steps.h"
#include "ui/main/window/main_window.h"
#include "workflow/remove_contribution.h"
#include "workflow/save_contribution.h"

namespace zqc {

namespace {

// Every message told this way has only an Ok button, so the answer is dropped.
void Tell(wxWindow* parent, const std::string& title, const std::string& text) {
    Ui().ShowMessage(parent, title, text, MessageButtons::Ok);
}

workflow::SaveInput SaveInputOf(const EditorWindow& editor, const Session& session) {
    workflow::SaveInput input;
    input.mode = editor.Mode();
    input.values = editor.Values();
    const int row = editor.CategoryRow();
    if (row >= 0) input.categoryCode = std::string(CategoryTable[static_cast<std::size_t>(row)].code);
    // An edit always updates the contribution the editor was opened for,
    // whatever row is selected now.
    input.base = input.mode == EditorMode::Edit ? editor.Opened() : session.selected;
    if (input.mode == EditorMode::New) input.stamp = CurrentContributionStamp();
    input.listed = &session.library;
    return input;
}

}  // namespace

MainWindow::SaveOutcome MainWindow::SaveContribution(EditorWindow& editor) {
    GuiJobSteps steps(self_);
    const workflow::SaveResult result =
        workflow::Save(SaveInputOf(editor, session_), AccessOf(session_), CredentialsOf(session_), steps);
    const Outcome& outcome = result.outcome;
    session_.selected = result.record;

    if (outcome.KeepsForm()) {
        // Nothing surely stored: what was typed stays, to try again.
        Tell(&editor, outcome.title, outcome.text);
        if (outcome.kind == OutcomeKind::NoAnswer) {
            // The list shows whether the server stored it; the open editor
            // keeps the toolbar off.
            LoadContributionList();
            SetBusy(true);
        }
        return SaveOutcome::Stopped;
    }

    children_.ForgetEditor(editor);
    editor.Discard();
    if (outcome.kind == OutcomeKind::Started) {
        steps.SelectAfterReload(result.record.xmlfile);
        ShowDetails();
        return SaveOutcome::Uploading;
    }
    if (!outcome.text.empty()) Tell(this, outcome.title, outcome.text);
    SetBusy(false);
    LoadContributionList();
    ShowSavedContribution(result.record.xmlfile);
    return SaveOutcome::Done;
}

void MainWindow::EndJob() {
    SetBusy(false);
    // The flag is cleared before Close, so one request to close is carried out once.
    if (std::exchange(closeAfterJob_, false)) Close();
}

void MainWindow::RemoveContribution() {
    if (!contributions_->SelectedRow()) {
        Tell(this, CommonTexts::MessageTitle(), CommonTexts::SelectAContribution());
        SetBusy(false);
        return;
    }
    if (Ui().ShowMessage(this, CommonTexts::MessageTitle(), ProtocolTexts::ConfirmRemoval(), MessageButtons::YesNo) !=
        MessageAnswer::Yes) {
        SetBusy(false);
        return;
    }
    GuiJobSteps steps(self_);
    const Outcome outcome = workflow::Remove(session_.selected, AccessOf(session_), CredentialsOf(session_), steps);
    if (outcome.kind == OutcomeKind::NotConnected) {
        Tell(this, outcome.title, outcome.text);
        SetBusy(false);
        return;
    }
    SetBusy(false);
    LoadContributionList();
    if (!outcome.text.empty()) Tell(this, outcome.title, outcome.text);
}

}  // namespace zqc
