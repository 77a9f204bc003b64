#pragma once

#include <string>

// The application's configuration as the features read it; tests give their own values.
class ConfigurationPort {
  public:
    virtual ~ConfigurationPort() = default;
    virtual std::string string(const std::string& key, const std::string& fallback) = 0;
};
