#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>
#include "app/uikit/KVTAlertButtonDelegate.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace foundation {
class Timer;
struct Notification;
}  // namespace foundation
namespace ui {
class ImageView;
}
class KVTAlertButton;
class KVTInsetLabel;
class KVTNotSelTextView;

// The one modal alert of the application: title, message (a label, or a scrolling text
// view when it is taller than messageMaximumHeight), annotation, a custom view, top and
// bottom pictures and buttons, stacked on a background picture whose width is the
// alert's; a picture too narrow for the padding is only a tile, and the contents then set
// the width (at most the default alert's). Alerts are shown one at a time from one
// process-wide first-in-first-out queue, over a full-window overlay that takes every
// touch, with a mask: 0 clear (takes no touch), 1 black or 2 white at alpha 0.8. A
// button, a tap on the mask (when enabled) or the alert's timer closes it: the close
// animation, then the handler, then the next queued alert. Each alert closes once; a
// second close request does nothing.
//
// Appearance values set for the whole class (ui::appearance<KVTCustomAlertView>()) reach
// an alert through the setters below when it enters the window, after its parts were
// built and laid out; values set on the alert itself win.
class KVTCustomAlertView : public ui::View, public KVTAlertButtonDelegate {
  public:
    using Handler = std::function<void(KVTCustomAlertView& alertView)>;

    static constexpr const char* kDefaultBackgroundImage = "lrv_alert_default_bg.png";

    static std::shared_ptr<KVTCustomAlertView> alertViewWithTitle(
        const std::optional<std::string>& title);
    static std::shared_ptr<KVTCustomAlertView> alertViewWithTitle(
        const std::optional<std::string>& title, const std::optional<std::string>& withMessage);
    static std::shared_ptr<KVTCustomAlertView> alertViewWithTitle(
        const std::optional<std::string>& title, const std::optional<std::string>& withMessage,
        const std::optional<std::string>& withAnnotation,
        const std::shared_ptr<ui::View>& withCustomView);

    KVTCustomAlertView(std::optional<std::string> title, std::optional<std::string> message,
                       std::optional<std::string> annotation = std::nullopt,
                       std::shared_ptr<ui::View> customView = nullptr);
    ~KVTCustomAlertView() override;

    // Buttons, before showing. The handler runs after the close animation.
    void addButtonWithTitle(const std::string& title, Handler withPressHandler);
    void addCancelButtonWithTitle(const std::string& title, Handler withPressHandler);
    void addButtonWithTitle(const std::string& title, const nlohmann::json& withAttribute,
                            Handler withPressHandler);

    // Queues the alert and shows it when nothing else is on screen. From another thread
    // it waits until the main thread has done so.
    void show();
    void showWithMaskType(unsigned long maskType);
    // Removes the alert on screen (sent by the alert's own close paths) and shows the
    // next one.
    void dismiss();

    // The alert on screen and the queue (the one on screen first).
    static std::shared_ptr<KVTCustomAlertView> currentAlertView();
    static std::vector<std::shared_ptr<KVTCustomAlertView>> alertQueue();

    // Contents and options.
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(const std::optional<std::string>& title) { title_ = title; }
    const std::optional<std::string>& message() const { return message_; }
    void setMessage(const std::optional<std::string>& message) { message_ = message; }
    const std::optional<std::string>& annotation() const { return annotation_; }
    void setAnnotation(const std::optional<std::string>& a) { annotation_ = a; }
    std::shared_ptr<ui::View> customTopView() const { return customTopView_; }
    const graphics::Image& topImage() const { return topImage_; }
    void setTopImage(const graphics::Image& image) { topImage_ = image; }
    const graphics::Image& bottomImage() const { return bottomImage_; }
    void setBottomImage(const graphics::Image& image) { bottomImage_ = image; }
    const std::vector<std::shared_ptr<KVTAlertButton>>& buttons() const { return buttons_; }
    unsigned long maskType() const { return maskType_; }
    // 0: the default close animation; any other value: zoom out.
    unsigned long animationType() const { return animationType_; }
    void setAnimationType(unsigned long type);
    bool useBackgroundTapCloser() const { return useBackgroundTapCloser_; }
    void setUseBackgroundTapCloser(bool on) { useBackgroundTapCloser_ = on; }
    float closeTimeInterval() const { return closeTimeInterval_; }
    void setCloseTimeInterval(float seconds) { closeTimeInterval_ = seconds; }
    void setTimerCloseHandler(Handler handler) { timerCloseHandler_ = std::move(handler); }

    // The full-window container of the mask and the alert (made on first use), the mask
    // of the current showing, and the parts built by setup().
    std::shared_ptr<ui::View> overlayView();
    std::shared_ptr<ui::View> backGroundView() const { return backGroundView_; }
    std::shared_ptr<ui::ImageView> backgroundImageView() const { return backgroundImageView_; }
    std::shared_ptr<ui::ImageView> topImageView() const { return topImageView_; }
    std::shared_ptr<KVTInsetLabel> titleLabel() const { return titleLabel_; }
    std::shared_ptr<KVTInsetLabel> messageLabel() const { return messageLabel_; }
    std::shared_ptr<KVTNotSelTextView> messageView() const { return messageView_; }
    std::shared_ptr<KVTInsetLabel> annotationLabel() const { return annotationLabel_; }
    std::shared_ptr<ui::ImageView> bottomImageView() const { return bottomImageView_; }
    std::shared_ptr<foundation::Timer> closeTimer() const { return closeTimer_; }

    // Appearance (unset values read as the defaults where said).
    graphics::Font titleFont() const;
    void setTitleFont(const graphics::Font& font);
    graphics::Font messageFont() const;
    void setMessageFont(const graphics::Font& font);
    graphics::Font annotationFont() const;
    void setAnnotationFont(const graphics::Font& font);
    graphics::Color titleColor() const;
    void setTitleColor(const graphics::Color& color);
    graphics::Color messageColor() const;
    void setMessageColor(const graphics::Color& color);
    graphics::Color annotationColor() const;
    void setAnnotationColor(const graphics::Color& color);
    long titleAlign() const { return titleAlign_; }
    void setTitleAlign(long align);
    long messageAlign() const { return messageAlign_; }
    void setMessageAlign(long align);
    long annotationAlign() const { return annotationAlign_; }
    void setAnnotationAlign(long align);
    // 1: each label is centred when its text takes one line, else left-aligned.
    unsigned char labelAlignMode() const { return labelAlignMode_; }
    void setLabelAlignMode(unsigned char mode);
    float messageMaximumHeight() const { return messageMaximumHeight_; }
    void setMessageMaximumHeight(float height);
    // All-zero insets read as 20 on every side (and are stored back so).
    graphics::EdgeInsets padding();
    void setPadding(const graphics::EdgeInsets& padding);
    const std::optional<std::string>& backgroundImageName() const { return backgroundImageName_; }
    void setBackgroundImageName(const std::optional<std::string>& name);
    // 5 on every side while no component is above 0.
    graphics::EdgeInsets backgroundImageResizableInsets() const;
    void setBackgroundImageResizableInsets(const graphics::EdgeInsets& insets);

    // Building and laying out (run at show time; public for the appearance setters and
    // the tests).
    void setup();
    void layoutView();
    void setTextAlignments();
    std::shared_ptr<KVTInsetLabel> titleLabelWithTitle(const std::string& title);
    std::shared_ptr<KVTInsetLabel> messageLabelWithMessage(const std::string& message);
    std::shared_ptr<KVTInsetLabel> annotationLabelWithAnnotation(const std::string& annotation);
    std::shared_ptr<KVTNotSelTextView> messageViewWithMessage(const std::string& message);
    double widthOfButton(const KVTAlertButton& button) const;
    graphics::Image alertBackgroundImage() const;
    void alertButton(KVTAlertButton& alertButton, const graphics::Rect& didChangeFrame) override;

    // Closing (the targets of the buttons, the mask's tap and the timer).
    void pressButton(const std::shared_ptr<ui::Object>& sender);
    void backgroundTapHandler();
    void timerHandler();
    // Centres (and turns) the alert in the overlay, above the keyboard when it is up;
    // with a keyboard notification it moves with the keyboard's animation.
    void positionAlertView(const foundation::Notification* notification);

  private:
    void showAlert();
    void executeShowAnimationWithType(unsigned long type,
                                      std::function<void(bool)> completeHandler);
    void executeShowAnimationDefaultTypeWithCompleteHandler(std::function<void(bool)> handler);
    void executeCloseAnimationWithType(unsigned long type, std::function<void(bool)> handler);
    void executeCloseAnimationDefaultTypeWithCompleteHandler(std::function<void(bool)> handler);
    void executeCloseAnimationZoomOutTypeWithCompleteHandler(std::function<void(bool)> handler);
    void moveToPoint(graphics::Point point, double rotateAngle);
    double visibleKeyboardHeight() const;
    // Starts closing unless the alert is not on screen or already closing; runs `then`
    // after the close animation.
    bool beginClosing(const std::function<void(KVTCustomAlertView&)>& then);
    std::shared_ptr<KVTInsetLabel> labelWith(const std::string& text, const graphics::Font& font,
                                             const graphics::Color& color, long align);
    void fitLabel(KVTInsetLabel& label);
    void relayout();
    // The width the contents ask for (the longest line of each text, the pictures, the
    // buttons' titles) with the padding, at most the default alert's.
    double fittedWidth();
    // A fitted alert follows its contents after a change of font or padding.
    void fitWidthToContents();
    void layoutImage(const std::shared_ptr<ui::ImageView>& view, const graphics::Image& image,
                     double& y);

    std::optional<std::string> title_;
    std::optional<std::string> message_;
    std::optional<std::string> annotation_;
    std::shared_ptr<ui::View> customTopView_;
    graphics::Image topImage_;
    graphics::Image bottomImage_;
    std::vector<std::shared_ptr<KVTAlertButton>> buttons_;
    unsigned long maskType_ = 0;
    unsigned long animationType_ = 0;
    bool useBackgroundTapCloser_ = false;
    float closeTimeInterval_ = 0;
    Handler timerCloseHandler_;
    bool closing_ = false;
    // The background is a tile too narrow for the padding: the contents set the width.
    bool fitsContents_ = false;

    std::shared_ptr<ui::View> overlayView_;
    std::shared_ptr<ui::View> backGroundView_;
    std::shared_ptr<foundation::Timer> closeTimer_;
    std::shared_ptr<ui::ImageView> backgroundImageView_;
    std::shared_ptr<ui::ImageView> topImageView_;
    std::shared_ptr<KVTInsetLabel> titleLabel_;
    std::shared_ptr<KVTInsetLabel> messageLabel_;
    std::shared_ptr<KVTNotSelTextView> messageView_;
    std::shared_ptr<KVTInsetLabel> annotationLabel_;
    std::shared_ptr<ui::ImageView> bottomImageView_;

    std::optional<graphics::Font> titleFont_;
    std::optional<graphics::Font> messageFont_;
    std::optional<graphics::Font> annotationFont_;
    std::optional<graphics::Color> titleColor_;
    std::optional<graphics::Color> messageColor_;
    std::optional<graphics::Color> annotationColor_;
    long titleAlign_ = 0;
    long messageAlign_ = 0;
    long annotationAlign_ = 0;
    unsigned char labelAlignMode_ = 0;
    float messageMaximumHeight_ = 0;
    graphics::EdgeInsets padding_;
    std::optional<std::string> backgroundImageName_;
    graphics::EdgeInsets backgroundImageResizableInsets_;
};
