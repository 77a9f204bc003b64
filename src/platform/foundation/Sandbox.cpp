#include "platform/foundation/Sandbox.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "platform/foundation/FileManager.h"

namespace foundation {
namespace {
std::mutex& mutex() {
    static std::mutex m;
    return m;
}
std::optional<Sandbox::Path>& chosen() {
    static std::optional<Sandbox::Path> home;
    return home;
}
// The sandbox holds the member's photos, caches and logs: its folders are the user's alone,
// whatever the umask, and folders from an earlier, wider run are narrowed. The folders made on
// the way to it (~/.local, ~/.local/share) are the user's alone too, as the XDG base directory
// rules ask: whoever may write in ~/.local/share may swap the desktop's applications folder,
// and with it what runs for every lirvane: address.
void createDirectories(const Sandbox::Path& home) {
    std::error_code ec;
    auto narrow = [&ec](const Sandbox::Path& folder) {
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ec);
    };
    FileManager::createPrivateFolders(home);
    narrow(home);
    for (const char* sub : {"Library", "Library/Caches", "Library/Application Support",
                            "Library/Preferences", "Documents", "tmp"}) {
        std::filesystem::create_directories(home / sub, ec);
        narrow(home / sub);
    }
}
}  // namespace

Sandbox::Path Sandbox::defaultHome() {
    if (const char* env = std::getenv("LIRVANE_HOME"); env && *env)
        return env;
    return standardHome();
}

Sandbox::Path Sandbox::standardHome() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return Path(xdg) / "lirvane";
    }
    // No folder of the user's own: nothing falls back to a shared or the current folder.
    const char* userHome = std::getenv("HOME");
    if (!userHome || !*userHome)
        return {};
    return Path(userHome) / ".local/share/lirvane";
}

bool Sandbox::belongsToAnotherUser(const Path& home) {
    std::error_code ec;
    Path at = std::filesystem::absolute(home, ec);
    if (ec)
        return false;
    const Path given = at;
    for (;;) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) == 0) {
            if (at == given)
                return info.st_uid != ::geteuid();
            // The nearest folder there is above a home not yet made, which is made in it: this
            // user's, root's, or one every user may make their own in (sticky, as /tmp is).
            const bool shared = (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
            return info.st_uid != ::geteuid() && info.st_uid != 0 && !shared;
        }
        // Not even to be looked at: inside a folder of another user's alone.
        if (errno == EACCES)
            return true;
        if (!at.has_parent_path() || at.parent_path() == at)
            return false;
        at = at.parent_path();
    }
}

bool Sandbox::hasHome() {
    std::lock_guard lock(mutex());
    return chosen().has_value();
}

Sandbox::Path Sandbox::home() {
    std::lock_guard lock(mutex());
    if (!chosen()) {
        Path home = defaultHome();
        if (home.empty()) {
            throw std::runtime_error(
                "the sandbox has no home: set HOME, LIRVANE_HOME or XDG_DATA_HOME");
        }
        chosen() = home;
        createDirectories(*chosen());
    }
    return *chosen();
}

void Sandbox::setHome(const Path& home) {
    std::lock_guard lock(mutex());
    chosen() = home;
    createDirectories(home);
}

Sandbox::Path Sandbox::library() {
    return home() / "Library";
}
Sandbox::Path Sandbox::caches() {
    return home() / "Library/Caches";
}
Sandbox::Path Sandbox::applicationSupport() {
    return home() / "Library/Application Support";
}
Sandbox::Path Sandbox::preferences() {
    return home() / "Library/Preferences";
}
Sandbox::Path Sandbox::documents() {
    return home() / "Documents";
}
Sandbox::Path Sandbox::tmp() {
    return home() / "tmp";
}

}  // namespace foundation
