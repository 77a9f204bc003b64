#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace ui {

class ActivityIndicatorView;
class ImageView;
class Label;
class Window;

// None lets touches through; the others swallow them while the overlay is busy: Clear
// without dimming, Black dims evenly, Gradient dims towards the edges. A success or error
// note lets touches through whatever its mask.
enum class ProgressOverlayMaskType { None, Clear, Black, Gradient };
enum class ProgressOverlayKind { Busy, Success, Error };

// The application's one progress overlay: a box in the middle of the key window, over
// everything (presented screens too), showing a spinner, or a success or error mark
// with a text. Success and error close by themselves after a time that grows with the
// text. It lives on across screen changes until dismissed.
class ProgressOverlay : public View {
  public:
    static void show();
    static void showWithMaskType(ProgressOverlayMaskType maskType);
    static void showWithStatus(const std::string& status,
                               ProgressOverlayMaskType maskType = ProgressOverlayMaskType::None);
    static void showSuccessWithStatus(const std::string& status);
    static void showErrorWithStatus(const std::string& status);
    static void dismiss();
    static bool isVisible();

    // The marks shown by the success and error displays (white on clear, 28 points).
    static graphics::Image successImage();
    static graphics::Image errorImage();
    // How long a success or error display stays: longer for longer texts.
    static double displayDurationForString(const std::string& text);

    // The one instance (made on first use).
    static std::shared_ptr<ProgressOverlay> sharedView();

    ProgressOverlayMaskType maskType() const { return maskType_; }
    ProgressOverlayKind kind() const { return kind_; }
    std::optional<std::string> status() const;
    std::shared_ptr<View> hudView() const { return hud_; }
    std::shared_ptr<ActivityIndicatorView> spinner() const { return spinner_; }
    std::shared_ptr<ImageView> imageView() const { return image_; }

    bool pointInside(Point point, const Event* withEvent = nullptr) override;
    void layoutSubviews() override;

    ~ProgressOverlay() override;

  private:
    ProgressOverlay();
    friend struct ProgressOverlayMaker;

    void present(ProgressOverlayKind kind, const std::optional<std::string>& status,
                 ProgressOverlayMaskType maskType);
    void hide();
    void cancelTimer();

    ProgressOverlayMaskType maskType_ = ProgressOverlayMaskType::None;
    ProgressOverlayKind kind_ = ProgressOverlayKind::Busy;
    bool visible_ = false;
    std::uint64_t timer_ = 0;
    std::shared_ptr<View> hud_;
    std::shared_ptr<ActivityIndicatorView> spinner_;
    std::shared_ptr<ImageView> image_;
    std::shared_ptr<Label> label_;
};

}  // namespace ui
