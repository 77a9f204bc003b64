#pragma once

#include <memory>
#include <vector>

#include "app/uikit/GuidanceViewController.h"

// Type 5: the edit screen: the finish button, the tools and the filter strip.
class NewFilterGuidanceViewController : public GuidanceViewController {
  public:
    void viewDidLoad() override;
    std::vector<std::shared_ptr<AAMCommand>> openingAnimationCommands() override;
    std::vector<std::shared_ptr<AAMCommand>> closingAnimationCommands() override;
    // Sizes the finish hint to the (localized) finish text, 4 points from the right edge.
    void layoutFinishHint();

    // Outlets of the scene.
    std::shared_ptr<ui::View> bgView, guidanceView;
    std::shared_ptr<ui::ImageView> finishButtonView;
    std::shared_ptr<ui::Label> finishButtonLabel, finishInfoLabel, frameInfoLabel, blurInfoLabel,
        colorInfoLabel, brightInfoLabel, filterInfoLabel;

  protected:
    void buildScene(ui::View& root) override;
};
