#include "platform/kits/DesktopEntry.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"

namespace kits {

bool DesktopEntry::needsQuoting(const std::string& argument) {
    // The characters the desktop entry format reserves: an argument holding one of them (or
    // none at all) is quoted. Quoting nothing else keeps the line usable by launchers that
    // only split it at spaces, as xdg-open does without a desktop environment.
    if (argument.empty())
        return true;
    for (char c : argument) {
        if (std::string_view(" \t\n\"'\\><~|&;$*?#()`").find(c) != std::string_view::npos)
            return true;
    }
    return false;
}

std::string DesktopEntry::execArgument(const std::string& argument) {
    // Inside double quotes, '"', '`', '$' and '\' are escaped with a backslash; '%' is
    // doubled (a field code otherwise), quoted or not. The value as a whole is a string of
    // the entry, in which a backslash is escaped again.
    const bool quote = needsQuoting(argument);
    std::string word = quote ? "\"" : "";
    for (char c : argument) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            word += '\\';
        if (c == '%')
            word += '%';
        word += c;
    }
    if (quote)
        word += '"';
    std::string value;
    for (char c : word) {
        if (c == '\\')
            value += "\\\\";
        else if (c == '\n')
            value += "\\n";
        else
            value += c;
    }
    return value;
}

std::string DesktopEntry::text(const std::filesystem::path& program,
                               const std::filesystem::path& home,
                               const std::vector<std::string>& schemes) {
    std::string types;
    for (const auto& scheme : schemes)
        types += "x-scheme-handler/" + scheme + ";";
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name=Lirvane\n"
           "Comment=Camera and photo sharing\n"
           "Exec=" +
           execArgument(program.string()) + " --home " + execArgument(home.string()) +
           " %u\n"
           "Icon=" +
           std::string(kIconName) +
           "\n"
           "Terminal=false\n"
           "Categories=Graphics;Photography;\n"
           "MimeType=" +
           types + "\n";
}

std::vector<std::string> DesktopEntry::handledSchemes() {
    std::vector<std::string> schemes{"lirvane"};
    const std::string appID = foundation::Config::shared().string("facebook.appID", "");
    // Only an identifier that makes a plain scheme name: the setting is written into the
    // entry's MimeType line.
    const bool plain =
        !appID.empty() && appID.size() <= 64 && std::all_of(appID.begin(), appID.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        });
    if (plain)
        schemes.push_back("fb" + appID);
    return schemes;
}

std::filesystem::path DesktopEntry::applicationsFolder() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        return std::filesystem::path(data) / "applications";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::filesystem::path(home) / ".local/share/applications";
    return {};
}

namespace {

// Makes `folder` and its missing parents 0700 (the XDG base directory rule), and takes the
// write bit of group and others off the folder itself when an earlier run left it wider:
// whoever may write there, or in a folder above it, may replace the entry, whose Exec line the
// desktop runs for every address of the scheme.
bool makeEntryFolder(const std::filesystem::path& folder, std::string* why) {
    std::vector<std::filesystem::path> missing;
    for (auto at = folder; !at.empty(); at = at.parent_path()) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) == 0)
            break;
        missing.push_back(at);
        if (at == at.parent_path())
            break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
            *why = "cannot make " + it->string() + ": " + std::strerror(errno);
            return false;
        }
        ::chmod(it->c_str(), 0700);
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        *why = folder.string() + " is not a folder";
        return false;
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        if (info.st_uid != ::geteuid() ||
            ::chmod(folder.c_str(), info.st_mode & 07755 & ~(S_IWGRP | S_IWOTH)) != 0) {
            *why = folder.string() + " is writable by other users, and cannot be narrowed";
            return false;
        }
    }
    return true;
}

// Writes `text` into a new file beside `path`, 0644, and moves it over `path`.
bool writeEntryFile(const std::filesystem::path& path, const std::string& text, std::string* why) {
    const auto aside = path.parent_path() / (path.filename().string() + ".part");
    ::unlink(aside.c_str());
    const int fd =
        ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        *why = "cannot write " + aside.string() + ": " + std::strerror(errno);
        return false;
    }
    bool written = ::fchmod(fd, 0644) == 0;
    std::size_t done = 0;
    while (written && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        if (written)
            done += static_cast<std::size_t>(n);
    }
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(aside.c_str(), path.c_str()) != 0) {
        *why = "cannot write " + path.string() + ": " + std::strerror(errno);
        ::unlink(aside.c_str());
        return false;
    }
    return true;
}

// The pixel size a PNG file's header gives (its IHDR chunk, which comes first); none when the
// bytes do not begin as a PNG does.
std::optional<std::pair<std::uint32_t, std::uint32_t>> pngSize(const std::string& bytes) {
    constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    if (bytes.size() < 24 || std::string_view(bytes).substr(0, 16) != kSignature)
        return std::nullopt;
    const auto word = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    return std::make_pair(word(16), word(20));
}

}  // namespace

std::vector<int> DesktopEntry::installIcons(const std::filesystem::path& iconsFolder,
                                            std::string* error) {
    // An icon larger than this is none the desktops ask for.
    constexpr std::uint32_t kLargestIcon = 1024;
    constexpr std::size_t kLargestIconFile = 4 << 20;
    std::vector<int> sizes;
    std::string why;
    for (const auto& file : foundation::Bundle::main().iconFiles()) {
        std::ifstream in(file, std::ios::binary);
        std::string bytes(kLargestIconFile + 1, '\0');
        in.read(bytes.data(), std::streamsize(bytes.size()));
        bytes.resize(std::size_t(in.gcount()));
        const auto size = pngSize(bytes);
        if (!size || bytes.size() > kLargestIconFile || size->first != size->second ||
            size->first == 0 || size->first > kLargestIcon)
            continue;
        const auto side = std::to_string(size->first);
        const auto apps = iconsFolder / "hicolor" / (side + "x" + side) / "apps";
        if (!makeEntryFolder(apps, &why) ||
            !writeEntryFile(apps / (std::string(kIconName) + ".png"), bytes, &why)) {
            if (error)
                *error = why;
            return {};
        }
        sizes.push_back(int(size->first));
    }
    // Desktops that keep what they found in the theme look again when its folder changed.
    if (!sizes.empty())
        ::utimensat(AT_FDCWD, (iconsFolder / "hicolor").c_str(), nullptr, 0);
    return sizes;
}

std::filesystem::path DesktopEntry::choicesFile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return std::filesystem::path(config) / "mimeapps.list";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::filesystem::path(home) / ".config" / "mimeapps.list";
    return {};
}

bool DesktopEntry::isTheChoiceFor(const std::filesystem::path& list,
                                  const std::vector<std::string>& types) {
    if (list.empty())
        return false;
    std::ifstream in(list);
    std::vector<std::string> chosen;
    bool defaults = false;
    std::string line;
    // A list of a reasonable size: a longer one is read again by xdg-mime itself.
    for (int lines = 0; lines < 10000 && std::getline(in, line); ++lines) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            defaults = line == "[Default Applications]";
            continue;
        }
        const auto equals = line.find('=');
        if (!defaults || equals == std::string::npos)
            continue;
        // The first entry named is the choice.
        const std::string handlers = line.substr(equals + 1);
        if (handlers.substr(0, handlers.find(';')) == kFileName)
            chosen.push_back(line.substr(0, equals));
        else
            std::erase(chosen, line.substr(0, equals));
    }
    return !types.empty() && std::all_of(types.begin(), types.end(), [&](const std::string& type) {
        return std::find(chosen.begin(), chosen.end(), type) != chosen.end();
    });
}

std::filesystem::path DesktopEntry::install(const std::filesystem::path& program,
                                            const std::filesystem::path& home,
                                            const std::filesystem::path& folder, bool makeDefault,
                                            std::string* error,
                                            const std::vector<std::string>& schemes) {
    std::string why;
    auto fail = [error, &why]() {
        if (error)
            *error = why;
        return std::filesystem::path();
    };
    if (folder.empty()) {
        why = "there is no applications folder (set HOME or XDG_DATA_HOME)";
        return fail();
    }
    std::error_code ec;
    const auto path = folder / kFileName;
    if (!makeEntryFolder(folder, &why) ||
        !writeEntryFile(path,
                        text(std::filesystem::absolute(program, ec),
                             std::filesystem::absolute(home, ec), schemes),
                        &why))
        return fail();
    // Without its icons the entry still works: desktops show their own in their place.
    installIcons(folder.parent_path() / "icons", nullptr);
    // The desktop's choice of handler for the type; without xdg-mime the entry still
    // declares it, and desktops that read entries directly find it. The list it writes is
    // as much the desktop's as the entry, so it is not left writable by others either, and a
    // folder it makes on the way (~/.config) is the user's alone.
    std::string name = kFileName;
    std::vector<std::string> types;
    for (const auto& scheme : schemes)
        types.push_back("x-scheme-handler/" + scheme);
    if (!makeDefault || isTheChoiceFor(choicesFile(), types))
        return path;
    char verb[] = "default";
    char tool[] = "xdg-mime";
    std::vector<char*> argv{tool, verb, name.data()};
    for (auto& type : types)
        argv.push_back(type.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const mode_t mask = ::umask(077);
    ::umask(mask | 077);
    const bool started = posix_spawnp(&child, tool, nullptr, nullptr, argv.data(), environ) == 0;
    ::umask(mask);
    if (started) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    return path;
}

}  // namespace kits
