/*
 * Builds a message screen and fits its container to the text. loadView creates the views at fixed
 * starting frames, viewDidLoad measures the gap between text and button, and viewDidLayoutSubviews
 * resizes from those numbers, so the three must run in that order. Message and title are kept in
 * fields that updateControlsAnimated copies into the views, which lets them be set before the view
 * exists. The view tree owns the views and the class holds them weakly; the product and completion
 * are only stored here, for subclasses.
 */
#include "app/points/LRVBaseSurveyMessageViewController.h"

#include <algorithm>

#include "app/points/LRVActionButton.h"
#include "app/points/LRVHookProduct.h"
#include "app/points/LRVSurveyScreenLayout.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextView.h"

LRVBaseSurveyMessageViewController::LRVBaseSurveyMessageViewController(
    std::shared_ptr<LRVHookProduct> product, Completion completion)
    : product_(std::move(product)), completionOrNil_(std::move(completion)) {}

LRVBaseSurveyMessageViewController::~LRVBaseSurveyMessageViewController() = default;

void LRVBaseSurveyMessageViewController::loadView() {
    auto root = LRVSurveyScreenLayout::makeRootView(*this, graphics::Color::white());

    // The container's first size is the largest it gets.
    auto container = std::make_shared<ui::View>(ui::Rect{20, 64, 280, 440});
    container->setAutoresizingMask(
        ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
        ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    auto text = std::make_shared<ui::TextView>(ui::Rect{0, 0, 280, 360});
    text->setFont(graphics::Font::systemFont(14));
    text->setTextColor(graphics::Color::rgb255(48, 48, 48));
    text->setBackgroundColor(std::nullopt);
    auto button = std::make_shared<LRVActionButton>(ui::Rect{0, 380, 280, 60});
    button->addTarget(this, &LRVBaseSurveyMessageViewController::confirmButtonTouchUpInside,
                      ui::ControlEventTouchUpInside);
    container->addSubview(text);
    container->addSubview(button);
    root->addSubview(container);
    containerView_ = container;
    textView_ = text;
    confirmButton_ = button;
}

void LRVBaseSurveyMessageViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto text = textView();
    auto button = confirmButton();
    text->setEditable(false);
    // Read before a layout pass moves the frames: 380 - 360 gives a gap of 20, which later passes
    // keep.
    textViewConfirmButtonGap_ = button->frame().y() - text->frame().maxY();
    // Shows whatever was set before loading, without a fade.
    updateControlsAnimated(false);
}

void LRVBaseSurveyMessageViewController::setMessageAttributedText(
    const std::optional<graphics::AttributedString>& text,
    const std::optional<std::string>& confirmButtonTitle) {
    messageAttributedString_ = text;
    confirmButtonTitle_ = confirmButtonTitle;
    updateControlsAnimated(true);
}

void LRVBaseSurveyMessageViewController::updateControlsAnimated(bool animated) {
    ui::View* root = viewIfLoaded();
    // Until the view is loaded the values just stay in their fields; viewDidLoad calls again to
    // show them.
    if (!root)
        return;
    if (auto text = textView())
        text->setAttributedText(messageAttributedString_);
    if (auto button = confirmButton())
        button->ui::Button::setTitle(confirmButtonTitle_, ui::ControlStateNormal);
    root->setNeedsLayout();
    if (animated) {
        // Settles the new frames first, so that the fade ends on the final layout.
        root->layoutIfNeeded();
        root->layer().addAnimation(ui::Transition{}, "fade");
    }
}

void LRVBaseSurveyMessageViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    auto container = containerView();
    auto text = textView();
    auto button = confirmButton();
    if (!container || !text || !button)
        return;
    // Taken once, from the untouched container. Read again later, it would be an already shrunk
    // size, and a longer text could not grow the container back.
    if (containerMaxSize_.width <= 0 || containerMaxSize_.height <= 0)
        containerMaxSize_ = container->bounds().size;
    const ui::Rect bounds = container->bounds();
    const double needed = text->sizeThatFits({text->frame().width(), 1e9}).height;
    // Container height less text height is the fixed part: 60 for the button plus the gap of 20. A
    // text needing 100 gives 440 - 360 + 100 = 180, and the next pass finds 180 - 100 + 100, the
    // same. One needing 500 gives 580, capped at 440, which leaves the text 360.
    const double height =
        std::min(containerMaxSize_.height, bounds.height() - text->frame().height() + needed);
    container->setBounds({bounds.x(), bounds.y(), bounds.width(), height});
    const ui::Rect area = viewIfLoaded()->bounds();
    container->setCenter({area.x() + area.width() / 2, area.y() + area.height() / 2});

    // The text takes what the button and its gap leave.
    const double buttonHeight = button->frame().height();
    const double textHeight = std::max(0.0, height - buttonHeight - textViewConfirmButtonGap_);
    text->setFrame({text->frame().x(), 0, text->frame().width(), textHeight});
    button->setFrame({button->frame().x(), textHeight + textViewConfirmButtonGap_,
                      button->frame().width(), buttonHeight});
}

void LRVBaseSurveyMessageViewController::confirmButtonTouchUpInside(
    const std::shared_ptr<ui::Button>&) {
    didTapConfirmButton();
}
