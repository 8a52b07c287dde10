// zqc-cli entry: gathers the environment and runs the command line.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_preferences.h"
#include "platform/tcp.h"
#include "platform/user_language.h"

int main(int argc, char** argv) {
    zqc::platform::StartNetwork();
    zqc::cli::CliEnvironment environment;
    if (const char* server = std::getenv("ZQC_SERVER"); server != nullptr && *server != '\0') {
        environment.serverVariable = server;
    }
    zqc::cli::ReadCliPreferences(environment);
    environment.userLanguageIsFrench = zqc::platform::UserLanguageIsFrench();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return zqc::cli::RunCli(args, std::cout, std::cerr, environment);
}
