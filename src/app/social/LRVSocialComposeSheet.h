#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace graphics {
class Image;
}

// The system's compose sheet of a social network, shown from the topmost screen after the
// progress overlay is dismissed; once it is dismissed again, "done" completes and anything
// else cancels. No screen to show it from cancels at once.
class LRVSocialComposeSheet {
  public:
    static void present(const std::string& serviceType, const std::optional<std::string>& text,
                        const std::vector<graphics::Image>& images,
                        const std::vector<std::string>& urls, std::function<void()> completion,
                        std::function<void()> cancellation);
};
