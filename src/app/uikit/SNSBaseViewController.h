#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/uikit/SNSPreviousTypes.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ViewController.h"

namespace ui {
class BarButtonItem;
class Button;
class Label;
class Object;
class View;
}  // namespace ui

// The base of the social-network screens: a light grey ground, the pink bar with a
// white title, a close button (back when pushed, transNavi YES; the screen is presented
// otherwise), a right swipe that closes like that button, and isLiving while shown.
class SNSBaseViewController : public ui::ViewController {
  public:
    SNSBaseViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidUnload() override;

    void setViewCornerRadiusAndBorderWidth(ui::View& view, float withConerRadius,
                                           float withBorderWidth);
    void setViewCornerRadius(ui::View& view, float withConerRadius);
    void setViewBorderWidth(ui::View& view, float withBorderWidth);
    void setViewBorderColor(ui::View& view, const graphics::Color& withColor);

    // The close button as the bar's left item (tapCloseBtn, or the given action).
    void setCloseButton();
    void setCloseButton(std::function<void()> action);
    std::shared_ptr<ui::BarButtonItem> closeButton();
    std::shared_ptr<ui::Button> closeUIButton();
    // Pops the screen when it was pushed, else dismisses it.
    virtual void tapCloseBtn(const std::shared_ptr<ui::Object>& sender);

    void transScreenWithStoryBoardName(const std::string& storyboardName,
                                       const std::string& withIdentifier, bool withNaviFlag,
                                       std::function<void()> withCompletion);
    void transScreenNoTopWithStoryBoardName(const std::string& storyboardName,
                                            const std::string& withIdentifier, bool withNaviFlag,
                                            std::function<void()> withCompletion);

    virtual bool isLocaleEN() const;
    virtual bool isLocaleFR() const;
    // The standard one-button alert, on the black mask.
    void showAlertWithMessage(const std::string& message);
    // The largest whole size at which the label's text fits its height, not below its
    // minimum scale.
    graphics::Font labelFitSizeOfFont(const ui::Label& label) const;

    bool isLiving() const { return isLiving_; }
    void setIsLiving(bool living) { isLiving_ = living; }
    bool transNavi() const { return transNavi_; }
    void setTransNavi(bool transNavi) { transNavi_ = transNavi; }
    bool customizeBackBtn() const { return customizeBackBtn_; }
    void setCustomizeBackBtn(bool on) { customizeBackBtn_ = on; }
    std::shared_ptr<ui::Button> backButton() const { return backButton_; }
    void setBackButton(const std::shared_ptr<ui::Button>& button) { backButton_ = button; }
    bool ignoreReload() const { return ignoreReload_; }
    void setIgnoreReload(bool on) { ignoreReload_ = on; }
    PreviousControllerType previousControllerType() const { return previousControllerType_; }
    void setPreviousControllerType(PreviousControllerType type) { previousControllerType_ = type; }
    PreviousActionType previousActionType() const { return previousActionType_; }
    void setPreviousActionType(PreviousActionType type) { previousActionType_ = type; }

  private:
    bool isLiving_ = false;
    bool transNavi_ = false;
    bool customizeBackBtn_ = false;
    std::shared_ptr<ui::Button> backButton_;
    bool ignoreReload_ = false;
    PreviousControllerType previousControllerType_ = PreviousControllerType::Timeline;
    PreviousActionType previousActionType_ = PreviousActionType::None;
};
