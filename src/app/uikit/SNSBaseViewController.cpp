/*
 * Gives the screens derived from it a common look, a back button and ways to move to other
 * screens, leaving the shared work to BaseScreenSupport. viewDidLoad sets the background and the
 * swipe; viewWillAppear refreshes the bar, title and back button each time. The default button and
 * the swipe both end in tapCloseBtn, so overriding that one method changes how the screen is left.
 * The remaining helpers style layers and fit a label's font.
 */
#include "app/uikit/SNSBaseViewController.h"

#include <cmath>

#include "app/support/LocaleManager.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/UIButton+ExclusiveTouchActive.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SwipeGestureRecognizer.h"

SNSBaseViewController::SNSBaseViewController() {
    ExclusiveTouchActive::activate();
}

void SNSBaseViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(graphics::Color(240 / 255.0, 240 / 255.0, 240 / 255.0, 1));
    auto swipe = std::make_shared<ui::SwipeGestureRecognizer>();
    swipe->setDirection(ui::SwipeGestureRecognizerDirectionRight);
    // A swipe to the right takes the same way out as the default back button, also on a screen
    // whose button runs an action of its own.
    swipe->addTarget(this, &SNSBaseViewController::tapCloseBtn);
    view()->addGestureRecognizer(swipe);
}

void SNSBaseViewController::viewWillAppear(bool animated) {
    if (auto navigation = navigationController()) {
        navigation->navigationBar()->setBackgroundImage(
            BaseScreenSupport::navigationBarBackgroundImage(), ui::BarMetrics::Default);
    }
    // A screen without a title keeps the title view it has.
    if (title())
        navigationItem()->setTitleView(BaseScreenSupport::navigationTitleLabel(*title()));
    // Runs at each appearance and replaces the left bar item, so a screen with its own button must
    // have customizeBackBtn_ set before it appears.
    if (!customizeBackBtn_)
        setCloseButton();
    ui::ViewController::viewWillAppear(animated);
    // True from the end of this method until viewDidDisappear starts, which clears it before
    // calling the base class.
    isLiving_ = true;
}

void SNSBaseViewController::viewDidDisappear(bool animated) {
    isLiving_ = false;
    ui::ViewController::viewDidDisappear(animated);
}

void SNSBaseViewController::viewDidUnload() {
    backButton_ = nullptr;
    ui::ViewController::viewDidUnload();
}

void SNSBaseViewController::setViewCornerRadiusAndBorderWidth(ui::View& view, float withConerRadius,
                                                              float withBorderWidth) {
    setViewCornerRadius(view, withConerRadius);
    setViewBorderWidth(view, withBorderWidth);
}

void SNSBaseViewController::setViewCornerRadius(ui::View& view, float withConerRadius) {
    view.layer().setCornerRadius(withConerRadius);
    // Without the mask, contents would still be drawn over the rounded corners.
    view.layer().setMasksToBounds(true);
}

void SNSBaseViewController::setViewBorderWidth(ui::View& view, float withBorderWidth) {
    // Setting the width also resets the colour to light gray, so setViewBorderColor has to be
    // called afterwards to last.
    view.layer().setBorderColor(graphics::Color::lightGray());
    view.layer().setBorderWidth(withBorderWidth);
}

void SNSBaseViewController::setViewBorderColor(ui::View& view, const graphics::Color& withColor) {
    view.layer().setBorderColor(withColor);
}

void SNSBaseViewController::setCloseButton() {
    backButton_ = closeUIButton();
    navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(backButton_));
}

void SNSBaseViewController::setCloseButton(std::function<void()> action) {
    // The given action takes the place of tapCloseBtn for this button; it must leave the screen
    // itself if that is wanted.
    backButton_ = BaseScreenSupport::closeButton("btn_back.png", std::move(action));
    navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(backButton_));
}

std::shared_ptr<ui::BarButtonItem> SNSBaseViewController::closeButton() {
    // Builds a fresh button and does not store it in backButton_.
    return std::make_shared<ui::BarButtonItem>(closeUIButton());
}

std::shared_ptr<ui::Button> SNSBaseViewController::closeUIButton() {
    // The screen owns the button and the button owns this closure, so a strong pointer here would
    // keep the screen alive for good.
    std::weak_ptr<SNSBaseViewController> weak = self<SNSBaseViewController>();
    return BaseScreenSupport::closeButton("btn_back.png", [weak] {
        if (auto screen = weak.lock())
            screen->tapCloseBtn(nullptr);
    });
}

void SNSBaseViewController::tapCloseBtn(const std::shared_ptr<ui::Object>&) {
    BaseScreenSupport::leave(*this, transNavi_);
}

void SNSBaseViewController::transScreenWithStoryBoardName(const std::string& storyboardName,
                                                          const std::string& withIdentifier,
                                                          bool withNaviFlag,
                                                          std::function<void()> withCompletion) {
    // The last argument is what sets this call apart from transScreenNoTopWithStoryBoardName,
    // which passes true.
    BaseScreenSupport::transScreen(*this, storyboardName, withIdentifier, withNaviFlag,
                                   std::move(withCompletion), false);
}

void SNSBaseViewController::transScreenNoTopWithStoryBoardName(
    const std::string& storyboardName, const std::string& withIdentifier, bool withNaviFlag,
    std::function<void()> withCompletion) {
    BaseScreenSupport::transScreen(*this, storyboardName, withIdentifier, withNaviFlag,
                                   std::move(withCompletion), true);
}

bool SNSBaseViewController::isLocaleEN() const {
    return LocaleManager::isLocaleEN();
}

bool SNSBaseViewController::isLocaleFR() const {
    return LocaleManager::isLocaleFR();
}

void SNSBaseViewController::showAlertWithMessage(const std::string& message) {
    BaseScreenSupport::showAlertWithMessage(message);
}

// Tries whole point sizes from the label's own downwards and returns the first at which the text,
// wrapped to the label's width, fits its height.
graphics::Font SNSBaseViewController::labelFitSizeOfFont(const ui::Label& label) const {
    double size = std::trunc(label.font().pointSize());
    // The lower limit scales the standard label size, not the label's own. A label already at or
    // below it keeps its font unchanged, fraction included.
    double bound = label.minimumScaleFactor() * graphics::Font::labelFontSize();
    if (size <= bound)
        return label.font();
    const std::string text = label.text().value_or("");
    const double width = label.bounds().width(), height = label.bounds().height();
    graphics::Font font = label.font();
    // The limit itself is not tried: from 12.7 points with a limit of 8.5, the sizes are 12, 11,
    // 10 and 9.
    for (double s = size; s > bound; s -= 1) {
        font = label.font().withSize(s);
        // The height is left unlimited so that the measured one shows how much the wrapped text
        // really needs.
        double measured =
            graphics::TextLayout::sizeOfText(text, font, {width, graphics::TextLayout::unlimited})
                .height;
        if (measured <= height)
            return font;
    }
    // Nothing fitted, so the last and smallest size tried is returned, 9 in that example, and the
    // text may still be too tall.
    return font;
}
