#include <cstdlib>

#include "tests/support/scoped_environment.h"

namespace zqc::test {

void SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
    // The C runtime's copy, which getenv reads; it passes the change on to the
    // process environment. An empty value removes the variable.
    ::_putenv_s(name.c_str(), value ? value->c_str() : "");
}

}  // namespace zqc::test
