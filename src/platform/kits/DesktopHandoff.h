#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kits {

// Hands URLs to the desktop: a web page or a mail draft, opened by the desktop's own
// choice of application. Only http, https and mailto URLs are handed on; the helper
// (xdg-open) gets one argument, never through a shell, and is started without waiting for it:
// for a web page, the file of a LaunchPage that leads the browser to it (an address on a command
// line is every local user's to read); for a mailto URL, the draft (recipient, subject, body)
// only. Tests install a hook, which is given the URL itself, so that nothing is launched.
//
// Asking is wider than opening: whether the desktop can open a URL of another scheme is
// whether an application installed on it declares that scheme (SchemeHandlers), which is
// how the application learns that another application is installed. Such a URL is still
// not handed on.
class DesktopHandoff {
  public:
    // Answers in place of the desktop: `open` false asks "can open", true opens.
    using Hook = std::function<bool(const std::string& url, bool open)>;

    static DesktopHandoff& shared();

    // Web and mail URLs that are acceptable: true (or the hook's answer). Other URLs with a
    // valid scheme: whether an installed application declares the scheme.
    bool canOpenURL(const std::string& url);
    // Starts the helper on `url`; false when it is refused or the helper cannot be started.
    bool openURL(const std::string& url);

    void setHook(Hook hook);
    // The applications folders looked at for declared schemes, in place of the desktop's
    // own (SchemeHandlers::applicationsFolders); nullopt goes back to those.
    void setApplicationsFolders(std::optional<std::vector<std::filesystem::path>> folders);

    // A URL may be handed over when its scheme is http, https or mailto and it holds no
    // spaces or control characters.
    static bool isAcceptable(const std::string& url);
    static std::optional<std::string> scheme(const std::string& url);
    // What is handed to the helper: the URL, a mailto URL with its recipient, subject and
    // body only.
    static std::string handedOn(const std::string& url);

  private:
    Hook hook_;
    std::optional<std::vector<std::filesystem::path>> applicationsFolders_;
};

}  // namespace kits
