#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Json.h"

namespace foundation {

// Settings: hosts, keys and client secrets. Read from config.json in the sandbox, then
// overridden by the environment (key "service.baseURL" ↔ LIRVANE_SERVICE_BASEURL), then
// by values set in the process (tests, command-line options). Code gives the default.
class Config {
  public:
    static Config& shared();

    std::string string(const std::string& key, const std::string& fallback) const;
    std::optional<std::string> optionalString(const std::string& key) const;
    double number(const std::string& key, double fallback) const;
    bool boolean(const std::string& key, bool fallback) const;
    Json value(const std::string& key) const;  // null when unset

    // An in-process setting that wins over the file and the environment.
    void set(const std::string& key, Json value);
    // Forgets in-process settings and reads config.json again.
    void reload();
    // Moves the setting `key` out of the environment into the process (below in-process
    // settings, until the next reload): a secret the program's starter hands it there goes no
    // further, to the programs it starts (a browser, the desktop's helpers).
    void takeFromEnvironment(const std::string& key);
    // Runs `change` (setenv, unsetenv) while no setting is read: the environment is one list
    // that getenv on another thread may be walking while setenv moves it.
    void changeEnvironment(const std::function<void()>& change);

    static std::string environmentName(const std::string& key);

  private:
    Config();
    mutable std::mutex mutex_;
    Json file_ = Json::object();
    Json overrides_ = Json::object();
    Json taken_ = Json::object();
};

}  // namespace foundation
