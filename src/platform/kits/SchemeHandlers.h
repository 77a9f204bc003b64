#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kits {

// Which URL schemes the desktop has an application for: an application installed on the
// desktop declares the schemes it opens in its XDG desktop entry, as the types
// "x-scheme-handler/<scheme>" of its MimeType key. The entries are read from the
// applications folders of the user ($XDG_DATA_HOME, else ~/.local/share) and of the system
// ($XDG_DATA_DIRS, else /usr/local/share and /usr/share), and from their subfolders one
// level down. An entry marked Hidden is a removed one.
//
// The files are the desktop's, written by whatever installed an application: each is read
// only up to kMaximumEntryBytes, and at most kMaximumEntries are looked at in a folder.
class SchemeHandlers {
  public:
    static constexpr std::size_t kMaximumEntryBytes = 64 * 1024;
    static constexpr std::size_t kMaximumEntries = 4000;

    // The applications folders, the user's first.
    static std::vector<std::filesystem::path> applicationsFolders();
    // Whether an entry in one of `folders` declares `scheme` (compared without case).
    static bool isRegistered(std::string_view scheme,
                             const std::vector<std::filesystem::path>& folders);
    // Whether the text of one desktop entry declares `scheme`: its [Desktop Entry] group
    // lists "x-scheme-handler/<scheme>" in MimeType and is not Hidden.
    static bool declares(std::string_view entryText, std::string_view scheme);
};

}  // namespace kits
