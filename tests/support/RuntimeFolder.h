#pragma once

// A runtime folder of the test's own ($XDG_RUNTIME_DIR, 0700), for the tests of what the
// user's running programs share there (hand-off sockets, the sign-ins they wait on), so that
// nothing meets another test's or a real program's; the previous value comes back at the end.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/Config.h"

namespace testsupport {

class RuntimeFolder {
  public:
    explicit RuntimeFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
        std::filesystem::create_directories(folder_);
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        foundation::Config::shared().changeEnvironment([&] {
            if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"))
                saved_ = runtime;
            ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
        });
    }
    ~RuntimeFolder() {
        foundation::Config::shared().changeEnvironment([&] {
            if (saved_)
                ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
            else
                ::unsetenv("XDG_RUNTIME_DIR");
        });
    }
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;

    const std::filesystem::path& path() const { return folder_; }

  private:
    std::filesystem::path folder_;
    std::optional<std::string> saved_;
};

}  // namespace testsupport
