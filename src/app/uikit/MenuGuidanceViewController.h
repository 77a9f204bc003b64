#pragma once

#include <memory>
#include <vector>

#include "app/uikit/GuidanceViewController.h"

// Type 2: the social tabs, three captions and the tabs' names.
class MenuGuidanceViewController : public GuidanceViewController {
  public:
    void viewDidLoad() override;
    std::vector<std::shared_ptr<AAMCommand>> openingAnimationCommands() override;
    std::vector<std::shared_ptr<AAMCommand>> closingAnimationCommands() override;
    void pressOkButton(const std::shared_ptr<ui::Object>& sender) override;

    // Outlets of the scene.
    std::shared_ptr<ui::View> _bgView;
    std::shared_ptr<ui::ImageView> _commentView0, _commentView1, _commentView2;
    std::shared_ptr<ui::Label> _label0, _label1, _label2;

  protected:
    void buildScene(ui::View& root) override;
};
