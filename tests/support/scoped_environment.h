#pragma once
// Environment variables set for one test and put back afterwards.

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zqc::test {

/// Sets name to value in the process environment that getenv reads, or removes
/// it given nullopt (posix/ or win32/environment.cpp). On Windows an empty value
/// removes the variable too.
void SetEnvironment(const std::string& name, const std::optional<std::string>& value);

/// Sets (or, given nullopt, unsets) an environment variable for the object's lifetime.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(std::string name, const std::optional<std::string>& value)
        : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        Set(value);
    }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;
    ~ScopedEnvironmentVariable() { Set(old_); }

private:
    void Set(const std::optional<std::string>& value) { SetEnvironment(name_, value); }

    std::string name_;
    std::optional<std::string> old_;
};


/// The variables that give the user's language on POSIX systems, in the order
/// they are looked at; all unset for the object's lifetime, then put back.
class ScopedLocaleEnvironment {
public:
    static constexpr std::array<const char*, 4> Names = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};

    ScopedLocaleEnvironment() {
        for (std::size_t i = 0; i < Names.size(); ++i) {
            saved_[i] = std::make_unique<ScopedEnvironmentVariable>(Names[i], std::nullopt);
        }
    }

private:
    std::array<std::unique_ptr<ScopedEnvironmentVariable>, Names.size()> saved_;
};

}  // namespace zqc::test
