#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kits {

// The XDG desktop entry that tells the desktop the program opens "lirvane:" addresses: it
// declares the x-scheme-handler/lirvane type and runs the program on its sandbox with the
// address, so that a sign-in callback or a link in a browser reaches the program already
// running there through its hand-off.
class DesktopEntry {
  public:
    static constexpr const char* kFileName = "lirvane.desktop";
    static constexpr const char* kSchemeType = "x-scheme-handler/lirvane";
    // The name the entry's icon goes by in the desktop's icon theme.
    static constexpr const char* kIconName = "lirvane";

    // The entry's text for `program` (an absolute path) on the sandbox `home`, declaring the
    // types x-scheme-handler/<scheme> of `schemes`.
    static std::string text(const std::filesystem::path& program, const std::filesystem::path& home,
                            const std::vector<std::string>& schemes = {"lirvane"});
    // The schemes the program opens: "lirvane", and "fb<facebook.appID>" when an application
    // is configured, which the browser opens at the end of a Facebook sign-in.
    static std::vector<std::string> handledSchemes();
    // One argument of an Exec line, escaped as the desktop entry format asks, and quoted only
    // when it holds a character the format reserves: xdg-open without a desktop
    // environment splits the line at spaces and keeps quotes as they are.
    static std::string execArgument(const std::string& argument);
    static bool needsQuoting(const std::string& argument);
    // Whether the desktop's list of chosen handlers `list` (a mimeapps.list) already names the
    // entry first for every one of `types`.
    static bool isTheChoiceFor(const std::filesystem::path& list,
                               const std::vector<std::string>& types);
    // The user's list of chosen handlers: $XDG_CONFIG_HOME/mimeapps.list, else
    // ~/.config/mimeapps.list; empty without either.
    static std::filesystem::path choicesFile();
    // The applications folder of the user: $XDG_DATA_HOME/applications, else
    // ~/.local/share/applications; empty without either.
    static std::filesystem::path applicationsFolder();
    // Writes the entry into `folder` (made when missing with its missing parents, 0700, and never
    // left writable by others: whoever may write there may change what the desktop runs) as a
    // 0644 file and, with
    // `makeDefault`, makes it the desktop's choice for the type when xdg-mime is there and it is
    // not the choice already (xdg-mime takes a loaded machine a second). The application's
    // icons go beside it, into the icons folder of the same data folder (installIcons). The
    // written file; empty with `error` set on failure.
    static std::filesystem::path install(const std::filesystem::path& program,
                                         const std::filesystem::path& home,
                                         const std::filesystem::path& folder, bool makeDefault,
                                         std::string* error,
                                         const std::vector<std::string>& schemes = {"lirvane"});

    // Copies the application's icon files (foundation::Bundle::iconFiles) into the icon theme
    // every desktop falls back to, under `iconsFolder` (the data folder's "icons"), where
    // desktops look for the entry's icon: hicolor/<width>x<height>/apps/<kIconName>.png, 0644,
    // folders made as the entry's are. The sizes written; none with `error` set when one
    // cannot be written.
    static std::vector<int> installIcons(const std::filesystem::path& iconsFolder,
                                         std::string* error);
};

}  // namespace kits
