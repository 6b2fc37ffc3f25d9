#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// An environment variable set (or unset, for null) for a test's time, and
// as it was after.
class VariableSetTo {
  public:
    VariableSetTo(std::string name, const char* value) : name_(std::move(name)) {
        if (const char* was = std::getenv(name_.c_str())) was_ = was;
        set(value);
    }
    ~VariableSetTo() { set(was_ ? was_->c_str() : nullptr); }
    VariableSetTo(const VariableSetTo&) = delete;
    VariableSetTo& operator=(const VariableSetTo&) = delete;

  private:
    void set(const char* value) {
        if (value != nullptr) {
            setenv(name_.c_str(), value, 1);
        } else {
            unsetenv(name_.c_str());
        }
    }

    std::string name_;
    std::optional<std::string> was_;
};
