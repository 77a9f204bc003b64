#pragma once

#include <filesystem>
#include <string>

namespace kits {

// The crash reporter: started once, custom keys, the user's identifier and name, and log
// lines. Log lines are appended to Library/Caches/CrashReporter/log.txt (the log a crash
// report would carry) and recorded under "crashReporter".
class CrashReporter {
  public:
    static CrashReporter& shared();

    // Starts the reporter and, with it, the ad kit, in that order.
    void startWithAdKit();
    void start();
    bool isStarted() const { return started_; }

    void setBoolValue(bool value, const std::string& key);
    void setUserIdentifier(const std::string& identifier);
    void setUserName(const std::string& name);
    void log(const std::string& line);

    static std::filesystem::path logPath();

  private:
    bool started_ = false;
};

}  // namespace kits
