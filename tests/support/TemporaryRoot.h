#pragma once

// A machine temporary folder of the test's own in place of /tmp, sticky and open to everyone as
// /tmp is, for the user's runtime folder of a session whose desktop gives none
// (foundation::TemporaryRuntimeFolder), and what another user may plant there under the user's
// usual name before the user's first program starts. /tmp comes back at the end.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/TemporaryRuntimeFolder.h"

namespace testsupport {

class TemporaryRoot {
  public:
    explicit TemporaryRoot(std::filesystem::path folder)
        : folder_(made(std::move(folder))),
          previous_(foundation::TemporaryRuntimeFolder::replaceRootForTesting(folder_)) {}
    ~TemporaryRoot() { foundation::TemporaryRuntimeFolder::replaceRootForTesting(previous_); }
    TemporaryRoot(const TemporaryRoot&) = delete;
    TemporaryRoot& operator=(const TemporaryRoot&) = delete;

    const std::filesystem::path& path() const { return folder_; }
    // The name the user's programs take first: "lirvane-<uid>".
    std::filesystem::path usual() const {
        return folder_ / ("lirvane-" + std::to_string(::geteuid()));
    }

    // What another user may put under the usual name first. `owner` is the planter's uid, which
    // only a test run as root can give.
    enum class Form { Folder, OpenFolder, LinkToAFolderOfTheUsers, DanglingLink, FIFO, File };
    static constexpr uid_t kOtherUser = 65534;
    struct Planted {
        const char* what;
        Form form;
        bool needsRoot;
    };
    static std::vector<Planted> plantedForms() {
        return {
            {"another user's folder", Form::Folder, true},
            {"another user's folder open to everyone", Form::OpenFolder, true},
            {"a link to a private folder of the user's", Form::LinkToAFolderOfTheUsers, false},
            {"a link to nothing", Form::DanglingLink, false},
            {"a FIFO", Form::FIFO, false},
            {"a file", Form::File, false},
        };
    }
    // Plants `planted` under the usual name; `elsewhere` is a place of the test's for what a
    // link leads to. False when it could not be planted (as another user, without root).
    bool plant(const Planted& planted, const std::filesystem::path& elsewhere) const {
        const auto at = usual();
        const Form form = planted.form;
        std::error_code ec;
        switch (form) {
            case Form::Folder:
            case Form::OpenFolder:
                std::filesystem::create_directory(at, ec);
                ::chmod(at.c_str(), form == Form::Folder ? 0700 : 0777);
                break;
            case Form::LinkToAFolderOfTheUsers:
                std::filesystem::create_directories(elsewhere, ec);
                ::chmod(elsewhere.c_str(), 0700);
                std::filesystem::create_directory_symlink(elsewhere, at, ec);
                break;
            case Form::DanglingLink:
                std::filesystem::create_directory_symlink(elsewhere / "nothing", at, ec);
                break;
            case Form::FIFO:
                if (::mkfifo(at.c_str(), 0666) != 0)
                    return false;
                break;
            case Form::File:
                if (FILE* file = std::fopen(at.c_str(), "w"))
                    std::fclose(file);
                break;
        }
        if (ec)
            return false;
        // Planted by another user: theirs, when the test may give it away.
        return ::lchown(at.c_str(), kOtherUser, kOtherUser) == 0 || !planted.needsRoot;
    }

  private:
    static std::filesystem::path made(std::filesystem::path folder) {
        std::filesystem::create_directories(folder);
        ::chmod(folder.c_str(), 01777);
        return folder;
    }

    std::filesystem::path folder_;
    std::filesystem::path previous_;
};

}  // namespace testsupport
