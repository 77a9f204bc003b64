#include "platform/kits/SchemeHandlers.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/kits/DesktopEntry.h"

namespace kits {

namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// An absolute folder from a variable, or nothing: a relative one would depend on where the
// program was started.
void addFolder(std::vector<std::filesystem::path>& folders, std::string_view base) {
    if (base.empty() || base.front() != '/')
        return;
    folders.push_back(std::filesystem::path(base) / "applications");
}

std::string readEntry(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::string text(SchemeHandlers::kMaximumEntryBytes, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(file.gcount()));
    return text;
}

}  // namespace

std::vector<std::filesystem::path> SchemeHandlers::applicationsFolders() {
    std::vector<std::filesystem::path> folders;
    // The user's own folder, where an installed entry is written.
    if (auto own = DesktopEntry::applicationsFolder(); !own.empty())
        folders.push_back(std::move(own));
    std::string_view dirs = "/usr/local/share:/usr/share";
    if (const char* given = std::getenv("XDG_DATA_DIRS"); given && *given)
        dirs = given;
    while (!dirs.empty()) {
        const auto colon = dirs.find(':');
        addFolder(folders, dirs.substr(0, colon));
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    }
    return folders;
}

bool SchemeHandlers::declares(std::string_view entryText, std::string_view scheme) {
    if (scheme.empty())
        return false;
    const std::string wanted = "x-scheme-handler/" + lowered(scheme);
    bool inEntry = false;
    bool listed = false;
    bool hidden = false;
    while (!entryText.empty()) {
        const auto end = entryText.find('\n');
        std::string_view line = trimmed(entryText.substr(0, end));
        entryText = end == std::string_view::npos ? std::string_view() : entryText.substr(end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry)
            continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string_view value = trimmed(line.substr(equals + 1));
        if (key == "Hidden") {
            hidden = value == "true";
        } else if (key == "MimeType") {
            std::string_view types = value;
            while (!types.empty()) {
                const auto semicolon = types.find(';');
                if (lowered(trimmed(types.substr(0, semicolon))) == wanted)
                    listed = true;
                types = semicolon == std::string_view::npos ? std::string_view()
                                                            : types.substr(semicolon + 1);
            }
        }
    }
    return listed && !hidden;
}

bool SchemeHandlers::isRegistered(std::string_view scheme,
                                  const std::vector<std::filesystem::path>& folders) {
    if (scheme.empty())
        return false;
    for (const auto& folder : folders) {
        std::error_code ec;
        std::filesystem::recursive_directory_iterator it(
            folder, std::filesystem::directory_options::skip_permission_denied, ec);
        std::size_t seen = 0;
        for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (++seen > kMaximumEntries)
                break;
            if (it.depth() >= 1)
                it.disable_recursion_pending();
            const auto& path = it->path();
            if (path.extension() != ".desktop" || !it->is_regular_file(ec))
                continue;
            if (declares(readEntry(path), scheme))
                return true;
        }
    }
    return false;
}

}  // namespace kits
