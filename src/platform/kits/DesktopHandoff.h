#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kits {

// Hands URLs to the desktop: opening a web page, a mail draft or another application's
// scheme, and asking whether some application handles a scheme. The program asks the
// desktop (xdg-open and xdg-mime, started with an argument vector, never a shell); tests
// install a hook, so that nothing is launched.
class DesktopHandoff {
  public:
    // Answers in place of the desktop: `open` false asks "can open", true opens.
    using Hook = std::function<bool(const std::string& url, bool open)>;

    static DesktopHandoff& shared();

    // False for a URL that is refused (see isAcceptable) or that nothing handles.
    bool canOpenURL(const std::string& url);
    bool openURL(const std::string& url);

    void setHook(Hook hook);

    // A URL may be handed over when it has a scheme (a letter, then letters, digits, "+",
    // "-" or "."), holds no spaces or control characters, and is not a local file or
    // script ("file:", "javascript:", "data:").
    static bool isAcceptable(const std::string& url);
    static std::optional<std::string> scheme(const std::string& url);

  private:
    Hook hook_;
};

}  // namespace kits
