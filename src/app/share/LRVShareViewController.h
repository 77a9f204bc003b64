#pragma once

#include <memory>

#include "app/uikit/BaseViewController.h"
#include "platform/graphics/Image.h"

namespace ui {
class ImageView;
}

// The share screen, as far as the edit screen hands it the finished photo: the scene
// "ShareStoryboard" / "LRVShareViewController" showing the photo it was given. Posting
// and sharing belong to the sharing subsystem.
class LRVShareViewController : public BaseViewController {
  public:
    static constexpr const char* kStoryboardName = "ShareStoryboard";
    static constexpr const char* kIdentifier = "LRVShareViewController";

    static void registerStoryboard();
    // A new share screen from its scene.
    static std::shared_ptr<LRVShareViewController> selectedShareViewController();

    void viewDidLoad() override;

    const graphics::Image& editImage() const { return editImage_; }
    void setEditImage(const graphics::Image& image);

  private:
    graphics::Image editImage_;
    std::shared_ptr<ui::ImageView> imageView_;
};
