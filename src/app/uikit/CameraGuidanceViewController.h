#pragma once

#include <memory>
#include <vector>

#include "app/uikit/GuidanceViewController.h"

// Type 0: the camera screen's controls. The flash caption shows only with a torch.
class CameraGuidanceViewController : public GuidanceViewController {
  public:
    void viewDidLoad() override;
    std::vector<std::shared_ptr<AAMCommand>> openingAnimationCommands() override;
    std::vector<std::shared_ptr<AAMCommand>> closingAnimationCommands() override;

    // Outlets of the scene.
    std::shared_ptr<ui::View> _bgView;
    std::shared_ptr<ui::ImageView> _commentView, _commentView0, _commentView1, _commentView2,
        _commentView3, _commentView4, _commentView5, _imageView1;

  protected:
    void buildScene(ui::View& root) override;
};
