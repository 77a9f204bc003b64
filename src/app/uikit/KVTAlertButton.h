#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"

class KVTAlertButtonDelegate;
class KVTCustomAlertView;

// A button of KVTCustomAlertView: normal (type 0) or cancel (type 1), each type with its
// own title font and colour and background picture. The button takes its background
// picture's natural size; the alert then sets its width. Appearance values set for the
// whole class reach a button through the same setters when it enters a window.
class KVTAlertButton : public ui::Button {
  public:
    using PressHandler = std::function<void(KVTCustomAlertView& alertView)>;

    static constexpr const char* kDefaultBackgroundNormal = "lrv_alert_default_btn_normal.png";
    static constexpr const char* kDefaultBackgroundCancel = "lrv_alert_default_btn_cancel.png";

    // A button with a bold system font of 12 and a white title.
    static std::shared_ptr<KVTAlertButton> buttonWithType(ui::ButtonType type);

    unsigned long alertButtonType() const { return alertButtonType_; }
    void setAlertButtonType(unsigned long type) { alertButtonType_ = type; }
    std::shared_ptr<KVTAlertButtonDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<KVTAlertButtonDelegate>& delegate) {
        delegate_ = delegate;
    }
    const PressHandler& pressHandler() const { return pressHandler_; }
    void setPressHandler(PressHandler handler) { pressHandler_ = std::move(handler); }

    // Sets each present value of the dictionary under its key ("alertButtonType").
    void setAttribute(const nlohmann::json& attributes);
    // Background picture, then the title font and colour of the button's type. A cancel
    // button without a colour, its own or its class's, gets a gray title.
    void setup();
    // The background picture of the button's type, resizable with the insets, as the
    // normal state's background; the button takes its size and tells its delegate.
    void setButtonImage();

    const std::optional<graphics::Font>& buttonFontNormal() const { return fontNormal_; }
    void setButtonFontNormal(const graphics::Font& font);
    const std::optional<graphics::Font>& buttonFontCancel() const { return fontCancel_; }
    void setButtonFontCancel(const graphics::Font& font);
    const std::optional<graphics::Color>& buttonFontColorNormal() const { return colorNormal_; }
    void setButtonFontColorNormal(const graphics::Color& color);
    const std::optional<graphics::Color>& buttonFontColorCancel() const { return colorCancel_; }
    void setButtonFontColorCancel(const graphics::Color& color);
    const std::optional<std::string>& buttonBackgroundImageNameNormal() const {
        return imageNameNormal_;
    }
    void setButtonBackgroundImageNameNormal(const std::optional<std::string>& name);
    const std::optional<std::string>& buttonBackgroundImageNameCancel() const {
        return imageNameCancel_;
    }
    void setButtonBackgroundImageNameCancel(const std::optional<std::string>& name);
    const graphics::EdgeInsets& imageResizableInsets() const { return imageInsets_; }
    void setImageResizableInsets(const graphics::EdgeInsets& insets);

  private:
    bool isCancel() const { return alertButtonType_ == 1; }

    unsigned long alertButtonType_ = 0;
    std::weak_ptr<KVTAlertButtonDelegate> delegate_;
    PressHandler pressHandler_;
    std::optional<graphics::Font> fontNormal_;
    std::optional<graphics::Font> fontCancel_;
    std::optional<graphics::Color> colorNormal_;
    std::optional<graphics::Color> colorCancel_;
    std::optional<std::string> imageNameNormal_;
    std::optional<std::string> imageNameCancel_;
    graphics::EdgeInsets imageInsets_;
};
