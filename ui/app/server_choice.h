#pragma once
// Which contribution server the program talks to, and what it says when the
// setting is not a server.

#include <optional>
#include <string>

#include "protocol/server_config.h"

namespace zqc {

/// The server in force, with the setting it came from.
struct ServerChoice {
    ServerConfig server;   ///< localhost (port 80) when the setting was bad
    ServerSetting setting; ///< the setting as taken, Windows-1252
    bool settingIsBad = false;
};

/// The setting in force (--server, else ZQC_SERVER, else PreferenceServer,
/// else localhost) read as "host" or "host:port". The command-line and
/// variable texts are UTF-8; preferencesServer is the file's Windows-1252
/// value. Empty texts count as not given. A bad setting falls back to
/// localhost on port 80, the setting of a first start.
ServerChoice ChooseServer(const std::optional<std::string>& commandLine, const std::optional<std::string>& variable,
                          const std::string& preferencesServer);

/// The message for a bad setting, in the language in force (Windows-1252).
std::string BadServerSettingText(const ServerSetting& setting);

}  // namespace zqc
