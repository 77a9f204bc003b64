#pragma once

#include <memory>
#include <vector>

#include "app/uikit/GuidanceViewController.h"

// Type 4: the blur panel's gestures, a pinch picture and two texts.
class NewBlurGuidanceViewController : public GuidanceViewController {
  public:
    void viewDidLoad() override;
    std::vector<std::shared_ptr<AAMCommand>> openingAnimationCommands() override;
    std::vector<std::shared_ptr<AAMCommand>> closingAnimationCommands() override;

    // Outlets of the scene.
    std::shared_ptr<ui::Label> leftLabel, rightLabel;
    std::shared_ptr<ui::ImageView> guideImageView;
    std::shared_ptr<ui::View> guidanceView, bgView;

  protected:
    void buildScene(ui::View& root) override;
};
