#pragma once

#include <memory>

#include "app/uikit/SNSBaseViewController.h"

namespace ui {
class Button;
class Label;
class View;
}  // namespace ui

// The first-screen choice: camera or home, stored at each tap in the user default read
// by the root screen at the next start.
class SettingFirstScreenViewController : public SNSBaseViewController {
  public:
    static constexpr const char* kStoryboardIdentifier = "SettingFirstScreen";
    static constexpr const char* kNavigationIdentifier = "SettingFirstScreenNavi";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void localized();

    void tapCamera(const std::shared_ptr<ui::Button>& sender);
    void tapHome(const std::shared_ptr<ui::Button>& sender);
    // Shows which choice is active.
    void cameraON(bool on);

    std::shared_ptr<ui::View> contentsView() const { return contentsView_.lock(); }
    std::shared_ptr<ui::Button> cameraButton() const { return cameraButton_.lock(); }
    std::shared_ptr<ui::Button> homeButton() const { return homeButton_.lock(); }
    std::shared_ptr<ui::Label> cameraLabel() const { return cameraLabel_.lock(); }
    std::shared_ptr<ui::Label> homeLabel() const { return homeLabel_.lock(); }
    std::shared_ptr<ui::Label> commentLabel() const { return commentLabel_.lock(); }

  private:
    std::weak_ptr<ui::View> contentsView_;
    std::weak_ptr<ui::Button> cameraButton_;
    std::weak_ptr<ui::Button> homeButton_;
    std::weak_ptr<ui::Label> cameraLabel_;
    std::weak_ptr<ui::Label> homeLabel_;
    std::weak_ptr<ui::Label> commentLabel_;
};
