#include "platform/kits/DesktopEntry.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

namespace kits {

std::string DesktopEntry::execArgument(const std::string& argument) {
    // Inside double quotes, '"', '`', '$' and '\' are escaped with a backslash; '%' is
    // doubled (a field code otherwise). The value as a whole is a string of the entry,
    // in which a backslash is escaped again.
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (char c : quoted) {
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
                               const std::filesystem::path& home) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name=Lirvane\n"
           "Comment=Camera and photo sharing\n"
           "Exec=" +
           execArgument(program.string()) + " --home " + execArgument(home.string()) +
           " %u\n"
           "Terminal=false\n"
           "Categories=Graphics;Photography;\n"
           "MimeType=" +
           kSchemeType + ";\n";
}

std::filesystem::path DesktopEntry::applicationsFolder() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        return std::filesystem::path(data) / "applications";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::filesystem::path(home) / ".local/share/applications";
    return {};
}

std::filesystem::path DesktopEntry::install(const std::filesystem::path& program,
                                            const std::filesystem::path& home,
                                            const std::filesystem::path& folder, bool makeDefault,
                                            std::string* error) {
    auto fail = [error](const std::string& what) {
        if (error)
            *error = what;
        return std::filesystem::path();
    };
    if (folder.empty())
        return fail("there is no applications folder (set HOME or XDG_DATA_HOME)");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const auto path = folder / kFileName;
    const auto aside = folder / (std::string(kFileName) + ".part");
    {
        std::ofstream out(aside, std::ios::trunc);
        out << text(std::filesystem::absolute(program, ec), std::filesystem::absolute(home, ec));
        if (!out)
            return fail("cannot write " + aside.string());
    }
    std::filesystem::rename(aside, path, ec);
    if (ec)
        return fail("cannot write " + path.string() + ": " + ec.message());
    // The desktop's choice of handler for the type; without xdg-mime the entry still
    // declares it, and desktops that read entries directly find it.
    std::string name = kFileName;
    std::string type = kSchemeType;
    char verb[] = "default";
    char tool[] = "xdg-mime";
    char* argv[] = {tool, verb, name.data(), type.data(), nullptr};
    pid_t child = 0;
    if (makeDefault && posix_spawnp(&child, tool, nullptr, nullptr, argv, environ) == 0) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    return path;
}

}  // namespace kits
