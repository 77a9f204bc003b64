/*
 * Gives the blur guide its scene, pictures and animations by overriding the hooks of
 * GuidanceViewController.
 */
#pragma once

#include <memory>
#include <vector>

#include "app/uikit/GuidanceViewController.h"

// Type 3: the blur panel, two captions.
class BlurGuidanceViewController : public GuidanceViewController {
  public:
    void viewDidLoad() override;
    std::vector<std::shared_ptr<AAMCommand>> openingAnimationCommands() override;
    std::vector<std::shared_ptr<AAMCommand>> closingAnimationCommands() override;

    // Outlets of the scene.
    std::shared_ptr<ui::View> _bgView;
    std::shared_ptr<ui::ImageView> _commentView0, _commentView1;

  protected:
    // Fills the outlets above, which viewDidLoad() and the opening commands then use.
    void buildScene(ui::View& root) override;
};
