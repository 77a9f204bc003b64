#pragma once

#include <memory>

#include "app/uikit/BaseViewController.h"
#include "platform/graphics/Image.h"

namespace ui {
class ImageView;
}

// The edit screen. The camera screen and the camera-roll picker hand it the square
// 640 × 640 photo to edit.
class NewMainViewController : public BaseViewController {
  public:
    static constexpr const char* kStoryboardName = "EditStoryboard";
    static constexpr const char* kIdentifier = "NewMainView";

    // Registers the scene "EditStoryboard" / "NewMainView" (once).
    static void registerStoryboard();
    // A new edit screen from that scene.
    static std::shared_ptr<NewMainViewController> instantiateFromStoryboard();

    void viewDidLoad() override;

    const graphics::Image& originalImage() const { return originalImage_; }
    void setOriginalImage(const graphics::Image& image);
    // The camera screen opened it (with a shot or a photo from the system picker).
    bool fromCamera() const { return fromCamera_; }
    void setFromCamera(bool fromCamera) { fromCamera_ = fromCamera; }

    std::shared_ptr<ui::ImageView> imageView() const { return imageView_; }

  private:
    graphics::Image originalImage_;
    bool fromCamera_ = false;
    std::shared_ptr<ui::ImageView> imageView_;
};
