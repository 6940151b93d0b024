#pragma once
// The process's environment as the window's start reads and sets it for SDL and Xlib.
#include <cstdlib>
#include <optional>
#include <string>

namespace ravelton::platform {

// The variable's value, or nullptr when it is unset or empty.
inline const char* NonEmptyEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// One variable set to a value (nullptr: removed) for as long as this lives, then put back as it
// was. Only while no other thread reads the environment.
class EnvironmentOverride {
public:
    EnvironmentOverride(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        Set(value);
    }
    ~EnvironmentOverride() { Set(saved_ ? saved_->c_str() : nullptr); }
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    void Set(const char* value) {
        if (value) setenv(name_.c_str(), value, 1);
        else unsetenv(name_.c_str());
    }

    std::string name_;
    std::optional<std::string> saved_;
};

}  // namespace ravelton::platform
