#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace foundation {
class Timer;
}
namespace ui {
class GestureRecognizer;
class ImageView;
class Label;
}  // namespace ui
class TouchDownGestureRecognizer;

// A speech-bubble tip: a stretchable bubble with an arrow, an optional icon and a wrapped
// text, placed above (types 0, 1, 2) or below (10, 11, 12) an anchor view with its arrow
// centred (0, 10), at the left (1, 11) or at the right (2, 12) over the anchor's centre.
// Other types up to 9 act as 0, above 9 as 10. It bobs while shown and fades away when
// the base view is touched, when its timer runs out or when dismissed.
class GuidancePopupView : public ui::View {
  public:
    GuidancePopupView(const graphics::Image& iconImage, std::optional<std::string> withText);
    ~GuidancePopupView() override;

    // With a timer of 3 seconds.
    void showFromView(const std::shared_ptr<ui::View>& anchor,
                      const std::shared_ptr<ui::View>& withBaseView, unsigned long type);
    // An interval of 0 or less starts no timer.
    void showFromView(const std::shared_ptr<ui::View>& anchor,
                      const std::shared_ptr<ui::View>& withBaseView, unsigned long type,
                      double timeInterval);
    void dismiss();
    void timerHandler();
    void touchDownHandler();

    const graphics::Image& iconImage() const { return iconImage_; }
    const std::optional<std::string>& text() const { return text_; }
    // Loaded on first use from the class-wide names, then kept.
    const graphics::Image& backgroundImage();
    void setBackgroundImage(const graphics::Image& image) { backgroundImage_ = image; }
    const graphics::Image& arrowImage();
    void setArrowImage(const graphics::Image& image) { arrowImage_ = image; }

    std::shared_ptr<foundation::Timer> timer() const { return _timer; }
    std::shared_ptr<ui::ImageView> backgroundView() const { return backgroundView_; }
    std::shared_ptr<ui::ImageView> arrowView() const { return arrowView_; }
    std::shared_ptr<ui::ImageView> iconView() const { return iconView_; }
    std::shared_ptr<ui::Label> textLabel() const { return textLabel_; }

    // The class-wide appearance of every tip.
    static void setApperrancePopupBackgroundImageName(const std::string& name);
    static void setApperrancePopupBackgroundArrowImageName(const std::string& name);
    static void setApperranceMarginInsets(const graphics::EdgeInsets& insets);
    static void setApperranceImageRightMargin(double margin);
    static void setApperranceTextFont(const std::optional<graphics::Font>& font);
    static void setApperranceTextColor(const std::optional<graphics::Color>& color);

  private:
    void layoutFromView(const ui::View& anchor, unsigned long type);

    graphics::Image iconImage_;
    std::optional<std::string> text_;
    graphics::Image backgroundImage_;
    graphics::Image arrowImage_;
    std::shared_ptr<ui::ImageView> backgroundView_;
    std::shared_ptr<ui::ImageView> arrowView_;
    std::shared_ptr<ui::ImageView> iconView_;
    std::shared_ptr<ui::Label> textLabel_;
    std::shared_ptr<foundation::Timer> _timer;
    std::shared_ptr<TouchDownGestureRecognizer> _touchDownGestureRecognizer;
    // Weak: the base view usually holds the tip (through its anchor's superview), and a
    // screen that closes with its tip still showing must not keep both alive.
    std::weak_ptr<ui::View> _baseView;
};
