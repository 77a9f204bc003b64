#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Shared.h"
#include "platform/graphics/Image.h"

namespace ui {

// The general pasteboard: one text or one image at a time, in memory. Other
// applications that are handed its name ("line://msg/image/<name>") read it from here.
class Pasteboard {
  public:
    static constexpr const char* kGeneralName = "lirvane.pasteboard.general";

    static Pasteboard& generalPasteboard();

    const std::string& name() const { return name_; }
    // Grows by one with every change.
    long changeCount() const { return changeCount_; }

    std::optional<std::string> string() const;
    void setString(const std::optional<std::string>& text);
    std::optional<graphics::Image> image() const { return image_; }
    void setImage(const std::optional<graphics::Image>& image);

    // The desktop's clipboard, when a window shows the application: text put here goes
    // there too, and text another program put there is what string() reads (until an
    // image is put here). Unset (both empty) the pasteboard keeps to itself.
    struct DesktopClipboard {
        std::function<std::optional<std::string>()> read;
        std::function<void(const std::string&)> write;
    };
    void setDesktopClipboard(DesktopClipboard clipboard);

  private:
    friend class foundation::Shared<Pasteboard>;
    Pasteboard() = default;

    std::string name_ = kGeneralName;
    long changeCount_ = 0;
    std::optional<std::string> string_;
    std::optional<graphics::Image> image_;
    DesktopClipboard desktop_;
};

}  // namespace ui
