#pragma once
// How a user action ended, with the text that tells it.

#include <string>

namespace zqc {

enum class OutcomeKind {
    Done,          ///< the server took it all
    Started,       ///< a worker carries on and tells its own end
    BadInput,      ///< refused before anything was sent
    NotConnected,  ///< no connection could be made; nothing reached the server
    Refused,       ///< the server answered with a refusal; nothing was stored
    NoAnswer,      ///< sent, but no answer came in time: it may or may not have been stored
    Failed,        ///< something here failed; nothing reached the server
    PartlyDone,    ///< the record was stored but its file was not
};

struct Outcome {
    OutcomeKind kind = OutcomeKind::Done;
    std::string title;   ///< the message box's; empty when there is nothing to tell
    std::string text;    ///< Windows-1252; may hold a second line
    std::string reason;  ///< PartlyDone: the first line alone, what went wrong with the file
    bool notConnected = false;  ///< PartlyDone: the file found no connection

    /// The front end keeps the user's form: nothing it holds has been stored for sure.
    bool KeepsForm() const {
        return kind == OutcomeKind::BadInput || kind == OutcomeKind::NotConnected || kind == OutcomeKind::Refused ||
               kind == OutcomeKind::NoAnswer || kind == OutcomeKind::Failed;
    }
};

}  // namespace zqc
