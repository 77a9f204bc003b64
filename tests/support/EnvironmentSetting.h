#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

// An environment variable set for as long as the setting lives, then put back as it was.
class EnvironmentSetting {
  public:
    EnvironmentSetting(const char* name, const std::string& value) : name_(name) {
        if (const char* was = std::getenv(name))
            was_ = was;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvironmentSetting() {
        if (was_)
            ::setenv(name_, was_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    EnvironmentSetting(const EnvironmentSetting&) = delete;
    EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

  private:
    const char* name_;
    std::optional<std::string> was_;
};

}  // namespace testsupport
