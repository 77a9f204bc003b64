#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"

namespace ui {

class ImageView;
class Label;

enum class ButtonType {
    Custom = 0,
    System = 1,
    DetailDisclosure = 2,
    InfoLight = 3,
    InfoDark = 4,
    ContactAdd = 5,
    RoundedRect = System
};

// A control with a title, an image and a background image per state. A state with no
// value of its own shows the normal state's.
class Button : public Control {
  public:
    Button();
    explicit Button(const Rect& frame);
    static std::shared_ptr<Button> buttonWithType(ButtonType type);

    ButtonType buttonType() const { return type_; }

    void setTitle(const std::optional<std::string>& title, unsigned forState);
    std::optional<std::string> titleForState(unsigned state) const;
    void setAttributedTitle(const std::optional<graphics::AttributedString>& title,
                            unsigned forState);
    std::optional<graphics::AttributedString> attributedTitleForState(unsigned state) const;
    void setTitleColor(const std::optional<graphics::Color>& color, unsigned forState);
    std::optional<graphics::Color> titleColorForState(unsigned state) const;
    void setTitleShadowColor(const std::optional<graphics::Color>& color, unsigned forState);
    std::optional<graphics::Color> titleShadowColorForState(unsigned state) const;
    void setImage(const graphics::Image& image, unsigned forState);
    graphics::Image imageForState(unsigned state) const;
    void setBackgroundImage(const graphics::Image& image, unsigned forState);
    graphics::Image backgroundImageForState(unsigned state) const;

    std::optional<std::string> currentTitle() const { return titleForState(state()); }
    std::optional<graphics::Color> currentTitleColor() const { return titleColorForState(state()); }
    graphics::Image currentImage() const { return imageForState(state()); }
    graphics::Image currentBackgroundImage() const { return backgroundImageForState(state()); }

    // Made with the button; the title font and shrink-to-fit are set on the label.
    std::shared_ptr<Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<ImageView> imageView() const { return imageView_; }

    EdgeInsets contentEdgeInsets() const { return contentEdgeInsets_; }
    void setContentEdgeInsets(const EdgeInsets& insets) {
        contentEdgeInsets_ = insets;
        setNeedsLayout();
    }
    EdgeInsets titleEdgeInsets() const { return titleEdgeInsets_; }
    void setTitleEdgeInsets(const EdgeInsets& insets) {
        titleEdgeInsets_ = insets;
        setNeedsLayout();
    }
    EdgeInsets imageEdgeInsets() const { return imageEdgeInsets_; }
    void setImageEdgeInsets(const EdgeInsets& insets) {
        imageEdgeInsets_ = insets;
        setNeedsLayout();
    }
    bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool on) { adjustsImageWhenHighlighted_ = on; }
    bool adjustsImageWhenDisabled() const { return adjustsImageWhenDisabled_; }
    void setAdjustsImageWhenDisabled(bool on) { adjustsImageWhenDisabled_ = on; }
    bool showsTouchWhenHighlighted() const { return showsTouchWhenHighlighted_; }
    void setShowsTouchWhenHighlighted(bool on) { showsTouchWhenHighlighted_ = on; }

    // Where title and image go within a content rectangle: side by side, image first, the
    // pair aligned per the content alignment; each is then aligned in the content rectangle
    // less its own insets, so centred content moves by half the difference of opposite
    // insets and left-aligned content by the left inset.
    Rect contentRectForBounds(const Rect& bounds) const;
    Rect titleRectForContentRect(const Rect& contentRect) const;
    Rect imageRectForContentRect(const Rect& contentRect) const;

    void layoutSubviews() override;
    Size sizeThatFits(Size size) override;
    // The label set, else the current title.
    std::optional<std::string> accessibilityLabel() const override;

  protected:
    void stateDidChange() override;

  private:
    template <class V>
    static std::optional<V> lookup(const std::map<unsigned, V>& values, unsigned state);
    void updateContent();
    Size titleSize() const;
    // The sizes image and title take in a content rectangle: the image its own (shrunk only
    // to fit), the title what the image leaves.
    struct PairSizes {
        Size image{0, 0};
        Size title{0, 0};
    };
    PairSizes pairSizesForContentRect(const Rect& contentRect) const;

    ButtonType type_ = ButtonType::Custom;
    std::map<unsigned, std::optional<std::string>> titles_;
    std::map<unsigned, std::optional<graphics::AttributedString>> attributedTitles_;
    std::map<unsigned, graphics::Color> titleColors_;
    std::map<unsigned, graphics::Color> titleShadowColors_;
    std::map<unsigned, graphics::Image> images_;
    std::map<unsigned, graphics::Image> backgroundImages_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    EdgeInsets contentEdgeInsets_;
    EdgeInsets titleEdgeInsets_;
    EdgeInsets imageEdgeInsets_;
    bool adjustsImageWhenHighlighted_ = true;
    bool adjustsImageWhenDisabled_ = true;
    bool showsTouchWhenHighlighted_ = false;
};

}  // namespace ui
