#pragma once
// One in-process run of zqc-cli for the tests: its status and what it wrote.

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace zqc::cli {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

/// RunCli of args with input as standard input; environment.input is put back to none.
inline CliRun RunWithInput(const std::vector<std::string>& args, CliEnvironment& environment,
                           const std::string& input) {
    std::istringstream in(input);
    environment.input = &in;
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunCli(args, out, err, environment);
    environment.input = nullptr;
    return {status, out.str(), err.str()};
}

}  // namespace zqc::cli
