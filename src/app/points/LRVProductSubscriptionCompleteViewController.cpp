/*
 * Shows the closing screen of a product survey and reports through one completion how the member
 * left it. loadView builds the views at fixed starting frames, viewDidLoad records the gaps
 * between them and fills in the content, and viewDidLayoutSubviews stacks them again from real
 * image and text heights. The gaps must be recorded before the first layout pass, because that
 * pass overwrites the frames they come from. A product image that isn't cached arrives later and
 * triggers another layout.
 */
#include "app/points/LRVProductSubscriptionCompleteViewController.h"

#include "app/points/LRVActionButton.h"
#include "app/points/LRVHookProduct.h"
#include "app/points/LRVSurveyScreenLayout.h"
#include "app/uikit/UIBarButtonItem+LRVUtilities.h"
#include "app/uikit/UIImage+LRVUtilities.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"

using foundation::localizedString;

LRVProductSubscriptionCompleteViewController::LRVProductSubscriptionCompleteViewController(
    std::shared_ptr<LRVHookProduct> product, Completion completion, const PointsPorts& ports)
    : LRVProductSubscriptionScreen(std::move(product), std::move(completion), ports) {
    setTitle(localizedString("RIDD_SUBSCRIBECOMPLETE_TITLE"));
    // With the back button hidden, the close and confirm buttons set up below are the ways out
    // that this class handles.
    navigationItem()->setHidesBackButton(true);
}

void LRVProductSubscriptionCompleteViewController::loadView() {
    auto root = LRVSurveyScreenLayout::makeRootView(*this, graphics::Color::white());
    auto scroll = std::make_shared<ui::ScrollView>(root->bounds());
    scroll->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                ui::ViewAutoresizingFlexibleHeight);
    root->addSubview(scroll);
    // These frames are starting values for a width of 320. The horizontal positions and the spaces
    // between views matter, while the heights of the image, message and button are replaced during
    // layout.
    auto title = std::make_shared<ui::Label>(ui::Rect{20, 24, 280, 26});
    title->setFont(graphics::Font::boldSystemFont(18));
    title->setTextAlignment(graphics::TextAlignment::Center);
    auto image = std::make_shared<ui::ImageView>(ui::Rect{40, 64, 240, 240});
    image->setContentMode(ui::ContentMode::ScaleAspectFit);
    auto message = std::make_shared<ui::Label>(ui::Rect{20, 320, 280, 40});
    message->setFont(graphics::Font::systemFont(14));
    message->setTextColor(graphics::Color::rgb255(48, 48, 48));
    // Zero means no limit on lines, so a long translation can wrap and the height fitted during
    // layout can grow with it.
    message->setNumberOfLines(0);
    message->setTextAlignment(graphics::TextAlignment::Center);
    auto button = std::make_shared<LRVActionButton>(ui::Rect{25, 384, 270, 50});
    button->addTarget(this,
                      &LRVProductSubscriptionCompleteViewController::confirmButtonTouchUpInside,
                      ui::ControlEventTouchUpInside);
    for (const std::shared_ptr<ui::View>& view :
         std::initializer_list<std::shared_ptr<ui::View>>{title, image, message, button})
        scroll->addSubview(view);
    scrollView_ = scroll;
    titleLabel_ = title;
    imageView_ = image;
    messageLabel_ = message;
    confirmButton_ = button;
}

void LRVProductSubscriptionCompleteViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto me = self<LRVProductSubscriptionCompleteViewController>();
    navigationItem()->setLeftBarButtonItem(LRVUtilities::lightCloseBarButtonItemWithTarget(
        me, &LRVProductSubscriptionCompleteViewController::closeBarButtonTapped));
    auto image = imageView();
    auto message = messageLabel();
    auto button = confirmButton();
    // From the starting frames the gaps are 320 - (64 + 240) = 16 and 384 - (320 + 40) = 24.
    // Changing a frame in loadView therefore changes the spacing here too.
    originalImageAndMessageGap_ = message->frame().y() - image->frame().maxY();
    originalMessageAndButtonGap_ = button->frame().y() - message->frame().maxY();

    titleLabel()->setText(localizedString("RIDD_SUBSCRIBECOMPLETE_HEADER"));
    message->setText(localizedString("RIDD_SUBSCRIBECOMPLETE_MESSAGE"));
    const std::string confirm = localizedString("RIDD_SUBSCRIBECOMPLETE_DONEBUTTON");
    button->setTitle(confirm);
    button->setAccessibilityLabel(confirm);
    button->setIsMultiline(true);

    if (product_) {
        // A cached image is set directly, before layout, so it needs no animation; otherwise the
        // screen first appears without one.
        if (auto cached = product_->cachedDisplayImage()) {
            image->setImage(*cached);
        } else {
            // The load may outlast the screen, so the block holds it weakly and does nothing once
            // it has gone.
            std::weak_ptr<LRVProductSubscriptionCompleteViewController> weak = me;
            product_->loadDisplayImageWithCompletion(
                [weak](LRVHookProduct::ImagePtr loaded, const std::string&) {
                    auto screen = weak.lock();
                    if (!screen || !loaded)
                        return;
                    screen->imageView()->setImage(*loaded);
                    // The new image changes the height that layout computes. Marking the root and
                    // forcing its layout inside the animation makes the message and button slide
                    // to their new places instead of jumping.
                    auto* root = screen->viewIfLoaded();
                    root->setNeedsLayout();
                    ui::View::animateWithDuration(0.25, [root] { root->layoutIfNeeded(); });
                },
                nullptr);
            // Only fills the image cache.
            product_->loadThumbnailImageWithCompletion(
                [](LRVHookProduct::ImagePtr, const std::string&) {}, nullptr);
        }
    }
    // Recorded when the view loads, not when a button is tapped; without a product the seller is
    // given as 0.
    ports_.stampSeller(UsageEvent::ShopSurveySubmitted,
                       product_ ? product_->sellerSNSIdentifier() : 0);
}

void LRVProductSubscriptionCompleteViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    // The content starts below the bars.
    if (auto content = scrollView())
        content->setFrame(LRVUtilities::boundsBelowTopBars(*this));
    // Layout can run before all the views exist, so the stacking waits until each one is there.
    auto scroll = scrollView();
    auto title = titleLabel();
    auto image = imageView();
    auto message = messageLabel();
    auto button = confirmButton();
    if (!scroll || !title || !image || !message || !button)
        return;
    const ui::Rect imageFrame = image->frame();
    // An empty image gets height 0, which lifts the image view's bottom edge from 304 to 64 and
    // closes the space the picture would have taken. The width is kept, and the height is worked
    // out again on each pass, so a later image can open the space.
    const double imageHeight =
        image->image().empty()
            ? 0
            : LRVUtilities::sizeForImageViewWithFixedWidth(image->image(), imageFrame.width())
                  .height;
    image->setFrame({imageFrame.x(), imageFrame.y(), imageFrame.width(), imageHeight});
    // Work runs from top to bottom: each placement depends on the final frame of the view above,
    // so the message must have its height and position before the button is placed.
    LRVSurveyScreenLayout::fitTextHeight(*message);
    LRVSurveyScreenLayout::placeBelow(*message, *image, originalImageAndMessageGap_);
    LRVSurveyScreenLayout::placeBelow(*button, *message, originalMessageAndButtonGap_,
                                      button->heightForText());
    // The title's top margin is reused below the button. With the button ending at 434 and the
    // title at y 24, the content is 458 high.
    scroll->setContentSize({scroll->bounds().width(), button->frame().maxY() + title->frame().y()});
}

void LRVProductSubscriptionCompleteViewController::closeBarButtonTapped(ui::BarButtonItem&) {
    // A null product tells the completion that the screen was closed without confirming.
    if (completionOrNil_)
        completionOrNil_(nullptr);
}

void LRVProductSubscriptionCompleteViewController::confirmButtonTouchUpInside(
    const std::shared_ptr<ui::Button>&) {
    // Passes on the product the screen was made with. If that was null, the completion can't tell
    // this from closing.
    if (completionOrNil_)
        completionOrNil_(product_);
}
