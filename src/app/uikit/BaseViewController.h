#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class Object;
}  // namespace ui
class KVTCustomAlertView;

// The base of the older screens (camera, edit, gallery, settings, web pages): the pink
// bar with a white title, a close button on request (back when pushed, a cross when
// presented), portrait only, transitions of the main storyboard and one-button alerts.
class BaseViewController : public ui::ViewController {
  public:
    BaseViewController();

    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(long orientation) const;
    unsigned supportedInterfaceOrientations() const override;
    // Only the navigation item's title: the white title label shows a title the screen
    // holds by other means.
    void setTitle(const std::optional<std::string>& title) override;

    void setCloseButton();
    virtual void tapCloseBtn(const std::shared_ptr<ui::Object>& sender);

    void transScreen(const std::string& identifier, bool withNavi);
    void transScreen(const std::string& identifier, bool withNavi, bool withHiddenTabBar);
    // The title shrinks to fit the button's width down to `minimumFontSize`.
    void fixButtonTitle(ui::Button& button, float withMinimumFontSize);
    void showCustomAlert(const std::string& message);
    void showCustomAlert(const std::string& message, bool withBlackMask,
                         std::function<void(KVTCustomAlertView&)> pressHandler);

    bool transNavi() const { return transNavi_; }
    void setTransNavi(bool transNavi) { transNavi_ = transNavi; }
    bool hiddenTabBar() const { return hiddenTabBar_; }
    void setHiddenTabBar(bool hidden) { hiddenTabBar_ = hidden; }
    std::shared_ptr<ui::Button> backButton() const { return backButton_; }
    void setBackButton(const std::shared_ptr<ui::Button>& button) { backButton_ = button; }

  private:
    bool transNavi_ = false;
    bool hiddenTabBar_ = false;
    std::shared_ptr<ui::Button> backButton_;
};
