#pragma once

// A runtime folder of the test's own ($XDG_RUNTIME_DIR, 0700), for the tests of what the
// user's running programs share there (hand-off sockets, the sign-ins they wait on), so that
// nothing meets another test's or a real program's; the previous value comes back at the end.

#include <filesystem>
#include <utility>

#include "support/EnvironmentSetting.h"

namespace testsupport {

class RuntimeFolder {
  public:
    explicit RuntimeFolder(std::filesystem::path folder)
        : folder_(made(std::move(folder))), setting_("XDG_RUNTIME_DIR", folder_.string()) {}
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;

    const std::filesystem::path& path() const { return folder_; }

  private:
    static std::filesystem::path made(std::filesystem::path folder) {
        std::filesystem::create_directories(folder);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        return folder;
    }

    std::filesystem::path folder_;
    EnvironmentSetting setting_;
};

}  // namespace testsupport
