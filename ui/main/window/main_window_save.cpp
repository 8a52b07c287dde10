// MainWindow: saving the editor's contribution, the upload of its file on a
// worker, and the removal of a contribution.

#include <system_error>
#include <thread>

#include "core/common_texts.h"
#include "protocol/protocol_texts.h"
#include "protocol/remove.h"
#include "protocol/upload_thread.h"
#include "ui/common/session.h"
#include "ui/common/ui_services.h"
#include "ui/editor/window/editor_window.h"
#include "ui/main/window/contribution_list_view.h"
#include "ui/main/window/gui_job_steps.h"
#include "ui/main/window/main_window.h"
#include "ui/main/window/server_wait.h"

namespace zqc {

namespace {

void Tell(wxWindow* parent, const std::string& title, const std::string& text) {
    Ui().ShowMessage(parent, title, text, MessageButtons::Ok);
}

}  // namespace

MainWindow::SaveOutcome MainWindow::SaveContribution(EditorWindow& editor) {
    const EditorMode mode = editor.Mode();
    const EditorValues values = editor.Values();
    const int row = editor.CategoryRow();
    const std::string_view code =
        row >= 0 && row < static_cast<int>(CategoryTable.size()) ? CategoryTable[static_cast<std::size_t>(row)].code
                                                                 : std::string_view();
    const std::string stamp = mode == EditorMode::New ? CurrentContributionStamp() : std::string();
    // An edit always updates the contribution the editor was opened for,
    // whatever row is selected now.
    const SelectedContribution base = mode == EditorMode::Edit ? editor.Opened() : session_.selected;
    session_.selected = ContributionFromEditor(values, mode, stamp, code, base);

    if (const std::optional<TextPair> refusal = SaveCheckMessage(PrepareSave(session_.selected))) {
        Tell(&editor, CommonTexts::MessageTitle(), (*refusal)());
        return SaveOutcome::Stopped;
    }
    const bool upload = SaveStartsUpload(mode, session_.selected);
    // A file the server would refuse must not leave a contribution without it.
    if (upload) {
        const UploadFileCheck file = CheckUploadFile(values.filePath);
        if (file != UploadFileCheck::Fine) {
            Tell(&editor, ProtocolTexts::ErrorTitle(),
                 file == UploadFileCheck::TooLarge ? ProtocolTexts::FileTooLarge() : ProtocolTexts::FileUnreadable());
            return SaveOutcome::Stopped;
        }
    }

    RequestAnswer answer;
    WaitForServer(editor, [&] {
        answer = SendSaveRequest(session_.selected, session_.preferences.Password, session_.server, session_.timeouts);
    });
    if (answer.notConnected) {
        // Nothing reached the server: the form stays as typed, to try again.
        Tell(&editor, CommonTexts::MessageTitle(), ProtocolTexts::NotConnectedTo(session_.server));
        return SaveOutcome::Stopped;
    }

    SaveOutcome outcome = SaveOutcome::Done;
    if (upload && answer.Accepted()) {
        if (StartUpload(values.filePath, session_.selected.hostfile)) outcome = SaveOutcome::Uploading;
    } else {
        SetBusy(false);
        LoadContributionList();
    }
    if (editor_ == &editor) editor_ = nullptr;
    editor.Discard();
    ShowDetails();
    if (!answer.Accepted()) Tell(this, ProtocolTexts::ErrorTitle(), ProtocolTexts::SaveRefused(answer.status));
    return outcome;
}

bool MainWindow::StartUpload(const std::string& sourcePath, const std::string& hostfile) {
    UploadJob job{sourcePath, UploadCopyPath(hostfile), session_.server};
    try {
        std::thread([job = std::move(job), window = self_, timeouts = session_.timeouts] {
            GuiJobSteps steps(window);
            UploadOptions options;
            options.timeouts = timeouts;
            UploadThread(job, steps, options);
        }).detach();
        return true;
    } catch (const std::system_error&) {
        Tell(this, ProtocolTexts::ErrorTitle(), ProtocolTexts::UploadRefused(0));
        SetBusy(false);
        LoadContributionList();
        return false;
    }
}

void MainWindow::EndJob() {
    SetBusy(false);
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
    RequestAnswer answer;
    WaitForServer(*this, [&] {
        answer = SendRemoveRequest(session_.selected, session_.preferences.User, session_.preferences.Password,
                                   session_.server, session_.timeouts);
    });
    if (answer.notConnected) {
        Tell(this, CommonTexts::MessageTitle(), ProtocolTexts::NotConnectedTo(session_.server));
        SetBusy(false);
        return;
    }
    SetBusy(false);
    LoadContributionList();
    if (!answer.Accepted()) Tell(this, ProtocolTexts::ErrorTitle(), ProtocolTexts::RemovalRefused(answer.status));
}

}  // namespace zqc
