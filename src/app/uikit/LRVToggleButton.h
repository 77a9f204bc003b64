#pragma once

#include <optional>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"

// A two-state button (the base of the like and follow buttons): background picture, icon,
// title and title colour follow its state; it takes the size of the state's background
// picture and grows for a title wider than its default width. A tap flips the state
// unless ignoreAutoChange is set (the owner then flips it once its request succeeded).
class LRVToggleButton : public ui::Button {
  public:
    LRVToggleButton();
    explicit LRVToggleButton(const graphics::Rect& frame);

    void awakeFromNib() override;
    // Redraws the look of the state (and sizes the button); registers the tap once.
    virtual void setUp();
    void sizeToFitWithImage(const graphics::Image& image);
    void tapSelf();

    bool on() const { return on_; }
    virtual void setOn(bool on);
    bool ignoreAutoChange() const { return ignoreAutoChange_; }
    void setIgnoreAutoChange(bool ignore) { ignoreAutoChange_ = ignore; }

    // The look per state; subclasses answer their own.
    virtual graphics::Image onImage() const { return onImage_; }
    virtual graphics::Image offImage() const { return offImage_; }
    void setOnImage(const graphics::Image& image);
    void setOffImage(const graphics::Image& image);
    const graphics::Image& onIconImage() const { return onIconImage_; }
    void setOnIconImage(const graphics::Image& image) { onIconImage_ = image; }
    const graphics::Image& offIconImage() const { return offIconImage_; }
    void setOffIconImage(const graphics::Image& image) { offIconImage_ = image; }
    virtual std::optional<std::string> onText() const { return onText_; }
    virtual std::optional<std::string> offText() const { return offText_; }
    void setOnText(const std::optional<std::string>& text) { onText_ = text; }
    void setOffText(const std::optional<std::string>& text) { offText_ = text; }
    virtual std::optional<graphics::Color> onTextColor() const { return onTextColor_; }
    virtual std::optional<graphics::Color> offTextColor() const { return offTextColor_; }
    void setOnTextColor(const std::optional<graphics::Color>& color) { onTextColor_ = color; }
    void setOffTextColor(const std::optional<graphics::Color>& color) { offTextColor_ = color; }
    // The stored cap insets, or the content insets while those are all zero.
    graphics::EdgeInsets backgroundImageResizeInsets() const;
    void setBackgroundImageResizeInsets(const graphics::EdgeInsets& insets) {
        backgroundImageResizeInsets_ = insets;
    }

    // The title, then the button widened to a title wider than its default width, and the
    // background set again to stretch over the new size.
    void setTitle(const std::optional<std::string>& title, unsigned forState);
    // The picture made resizable with backgroundImageResizeInsets (stretching).
    void setBackgroundImage(const graphics::Image& image, unsigned forState);

    graphics::Size defaultSize() const { return defaultSize_; }

  private:
    bool on_ = false;
    bool ignoreAutoChange_ = false;
    graphics::Image onImage_;
    graphics::Image offImage_;
    graphics::Image onIconImage_;
    graphics::Image offIconImage_;
    std::optional<std::string> onText_;
    std::optional<std::string> offText_;
    std::optional<graphics::Color> onTextColor_;
    std::optional<graphics::Color> offTextColor_;
    graphics::EdgeInsets backgroundImageResizeInsets_;
    graphics::Size defaultSize_;
};
