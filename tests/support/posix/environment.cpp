/*
 * Applies one environment change through setenv or unsetenv, overwriting an existing value when
 * one is given.
 */
#include <cstdlib>

#include "tests/support/scoped_environment.h"

namespace zqc::test {

void SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

}  // namespace zqc::test
