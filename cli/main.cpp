// zqc-cli entry: gathers the environment and runs the command line.
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_credentials.h"
#include "cli/cli_preferences.h"
#include "core/password_store.h"
#include "platform/standard_output.h"
#include "platform/tcp.h"
#include "platform/user_language.h"

namespace {

// An empty variable counts as unset, as for ZQC_SERVER.
std::optional<std::string> Variable(const char* name) {
    // The value is copied into a string because the pointer belongs to the C library's
    // environment.
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

}  // namespace

// Fills the environment completely before RunCli reads it. The network is started first, ahead of
// any connection the command may make.
int main(int argc, char** argv) {
    zqc::platform::StartNetwork();
    zqc::cli::CliEnvironment environment;
    environment.serverVariable = Variable("ZQC_SERVER");
    environment.userVariable = Variable("ZQC_USER");
    environment.passwordVariable = Variable("ZQC_PASSWORD");
    environment.input = &std::cin;
    // Passed as a function, so that the password store is read when a command asks for it and not
    // at each start.
    environment.storedCredentials = [] { return zqc::cli::ReadStoredCredentials(zqc::DefaultPasswordStore()); };
    environment.binaryOutput = zqc::platform::SetStandardOutputBinary;
    zqc::cli::ReadCliPreferences(environment);
    environment.userLanguageIsFrench = zqc::platform::UserLanguageIsFrench();
    // The program's own name is left out, so args begins with the first word the user typed.
    const std::vector<std::string> args(argv + 1, argv + argc);
    return zqc::cli::RunCli(args, std::cout, std::cerr, environment);
}
