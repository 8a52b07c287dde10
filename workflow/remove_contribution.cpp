/*
 * Sends one removal request while the user waits and turns its answer into an outcome, which stays
 * at its default of Done when the server accepts.
 */
#include "workflow/remove_contribution.h"

#include "core/common_texts.h"
#include "protocol/protocol_texts.h"
#include "protocol/remove.h"

namespace zqc::workflow {

Outcome Remove(const SelectedContribution& record, const ServerAccess& server, const Credentials& credentials,
               JobSteps& steps) {
    RequestAnswer answer;
    // The exchange fills answer by reference and the code below reads it at once, so WaitForServer
    // has to finish the exchange before it returns.
    steps.WaitForServer([&] {
        answer = SendRemoveRequest(record, credentials.user, credentials.password, server.config, server.timeouts);
    });
    Outcome outcome;
    if (answer.notConnected) {
        outcome.kind = OutcomeKind::NotConnected;
        outcome.title = CommonTexts::MessageTitle();
        outcome.text = ProtocolTexts::NotConnectedTo(server.config);
    } else if (!answer.Accepted()) {
        outcome.kind = OutcomeKind::Refused;
        outcome.title = ProtocolTexts::ErrorTitle();
        outcome.text = ProtocolTexts::RemovalRefused(answer.status);
    }
    return outcome;
}

}  // namespace zqc::workflow
