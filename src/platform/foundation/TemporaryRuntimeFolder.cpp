#include "platform/foundation/TemporaryRuntimeFolder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/foundation/FileManager.h"

namespace foundation {
namespace fs = std::filesystem;

namespace {

std::mutex gTemporaryMutex;
fs::path gTemporaryRoot = "/tmp";
// What the last line said (the folder used, or the failure), so that it is said once.
std::string gReportedLine;

// A real folder of the user's (not a link), then narrowed to the user's alone when wider.
bool isUsersFolder(const fs::path& folder) {
    FileManager::narrowOwnFolder(folder);
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 07777) == 0700;
}

// Whether `name` is `stem` followed by the six letters and digits mkdtemp puts in.
bool isMadeName(const std::string& name, const std::string& stem) {
    constexpr std::size_t kMadeLetters = 6;
    if (name.size() != stem.size() + kMadeLetters || name.compare(0, stem.size(), stem) != 0)
        return false;
    for (std::size_t i = stem.size(); i < name.size(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    }
    return true;
}

// The first by name of the user's folders made under `root` in place of the usual one.
fs::path firstMadeFolder(const fs::path& root, const std::string& stem) {
    DIR* folder = ::opendir(root.c_str());
    if (!folder)
        return {};
    std::string first;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (isMadeName(name, stem) && (first.empty() || name < first) && isUsersFolder(root / name))
            first = name;
    }
    ::closedir(folder);
    return first.empty() ? fs::path() : root / first;
}

void reportOnce(const std::string& line) {
    if (line == gReportedLine)
        return;
    gReportedLine = line;
    std::fprintf(stderr, "lirvane: %s\n", line.c_str());
}

}  // namespace

fs::path TemporaryRuntimeFolder::replaceRootForTesting(fs::path root) {
    std::lock_guard lock(gTemporaryMutex);
    std::swap(gTemporaryRoot, root);
    gReportedLine.clear();
    return root;
}

fs::path TemporaryRuntimeFolder::path() {
    std::lock_guard lock(gTemporaryMutex);
    const std::string name = "lirvane-" + std::to_string(::geteuid());
    const fs::path usual = gTemporaryRoot / name;
    if (isUsersFolder(usual))
        return usual;
    // Once the name was another user's, the folder made instead stays the user's folder, even
    // after the name is free again: a program that began with it still uses it.
    const std::string stem = name + "-";
    fs::path chosen = firstMadeFolder(gTemporaryRoot, stem);
    if (chosen.empty()) {
        if (::mkdir(usual.c_str(), 0700) == 0)
            ::chmod(usual.c_str(), 0700);  // whatever the umask
        if (isUsersFolder(usual))
            return usual;
        std::string fresh = (gTemporaryRoot / (stem + "XXXXXX")).string();
        if (!::mkdtemp(fresh.data())) {
            const int why = errno;
            reportOnce(usual.string() +
                       " is not a folder of this user's alone, and no other could be made in " +
                       gTemporaryRoot.string() + " (" + std::strerror(why) +
                       "): the browser cannot be opened for a sign-in or a link");
            return {};
        }
        ::chmod(fresh.c_str(), 0700);
        // Another program of the user's may have made one at the same moment: the first by name
        // is everyone's, and an empty one made in vain goes.
        chosen = firstMadeFolder(gTemporaryRoot, stem);
        if (chosen != fs::path(fresh))
            ::rmdir(fresh.c_str());
        if (chosen.empty())
            return {};
    }
    reportOnce("the runtime files of this user's programs are in " + chosen.string() + ": " +
               usual.string() +
               " was not a folder of this user's alone (another user made it first)");
    return chosen;
}

}  // namespace foundation
