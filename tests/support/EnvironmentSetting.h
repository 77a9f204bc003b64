#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/foundation/Config.h"

namespace testsupport {

// An environment variable set for as long as the setting lives, then put back as it was. The
// program's threads read settings from the environment, so the change waits for their reads.
// Libraries read it on their own threads too, without that lock (the network library reads its
// proxy settings at each connection): make a setting before the program sends anything, and
// let it go once the program's fixture is torn down.
class EnvironmentSetting {
  public:
    EnvironmentSetting(const char* name, const std::string& value) : name_(name) {
        foundation::Config::shared().changeEnvironment([&] {
            if (const char* was = std::getenv(name))
                was_ = was;
            ::setenv(name, value.c_str(), 1);
        });
    }
    ~EnvironmentSetting() {
        foundation::Config::shared().changeEnvironment([&] {
            if (was_)
                ::setenv(name_, was_->c_str(), 1);
            else
                ::unsetenv(name_);
        });
    }
    EnvironmentSetting(const EnvironmentSetting&) = delete;
    EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

  private:
    const char* name_;
    std::optional<std::string> was_;
};

}  // namespace testsupport
