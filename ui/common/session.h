#pragma once
// Everything one run of the program holds: the server, the preferences, the
// last list load, the selected contribution and the application state. The
// windows share one Session, created at start-up; workers take copies.

#include "ui/common/app_state.h"
#include "core/preferences.h"
#include "platform/tcp.h"
#include "protocol/contribution.h"
#include "protocol/server_config.h"

namespace zqc {

class PasswordStore;

struct Session {
    ServerConfig server;
    platform::TcpTimeouts timeouts;
    Preferences preferences;
    ContributionLibrary library;
    SelectedContribution selected;
    AppState state;
    /// Where the password is kept; the default store when null.
    PasswordStore* passwordStore = nullptr;
};

}  // namespace zqc
