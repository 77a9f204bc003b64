/*
 * Shows the top item of a stack of navigation items as a title, a back button and bar buttons.
 * setItems subscribes to the top item, and any change to it runs reloadItems, which discards the
 * shown views and builds new ones; layoutSubviews then places them. Setters that affect the title
 * ask for layout, while those for background, tint and shadow ask for a redraw. drawRect and
 * drawingExtent share one helper that decides whether the bar also paints behind the status bar.
 */
#include "platform/ui/NavigationBar.h"

#include <algorithm>

#include "platform/graphics/Context.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

namespace ui {

namespace {

// The colour a bar carries up under the status bar: the top edge of its background image,
// else its tint colour; none for a plain bar, a hidden status bar, or a bar that does not sit
// right under the status bar.
std::optional<graphics::Color> statusBarStripColor(const graphics::Image& backgroundImage,
                                                   const std::optional<graphics::Color>& tint,
                                                   const Rect& frame) {
    const double top = frame.origin.y;
    // The bar's top must lie above zero and no lower than the status bar's height. At zero there
    // is no gap to fill, and further down the bar does not touch the status bar.
    if (Application::sharedApplication().isStatusBarHidden() || top <= 0 ||
        top > Application::kStatusBarHeight)
        return std::nullopt;
    if (!backgroundImage.empty()) {
        // Samples the middle pixel of the top row. A fully transparent one means no strip at all,
        // even if a tint is set; otherwise alpha is scaled to 0 to 1, so 128 becomes about 0.5.
        const auto* p = backgroundImage.pixel(backgroundImage.width() / 2, 0);
        if (p[3] == 0)
            return std::nullopt;
        return graphics::Color::rgb255(p[0], p[1], p[2], p[3] / 255.0);
    }
    return tint;
}

std::shared_ptr<View> viewForItem(const std::shared_ptr<BarButtonItem>& item) {
    // A custom view is used as it is: the item's title, image, enabled state and width are not
    // applied to it.
    if (auto custom = item->customView())
        return custom;
    auto button = Button::buttonWithType(ButtonType::System);
    if (item->title())
        button->setTitle(item->title(), ControlStateNormal);
    if (!item->image().empty())
        button->setImage(item->image(), ControlStateNormal);
    button->setEnabled(item->isEnabled());
    // The button's handler must not keep the item alive; a press after the item is gone does
    // nothing.
    std::weak_ptr<BarButtonItem> weak = item;
    button->addEventHandler(
        [weak](Control&) {
            if (auto i = weak.lock())
                i->press();
        },
        ControlEventTouchUpInside);
    button->sizeToFit();
    // A positive width replaces the fitted one and leaves the height alone; zero keeps the fitted
    // size.
    if (item->width() > 0) {
        auto f = button->frame();
        f.size.width = item->width();
        button->setFrame(f);
    }
    return button;
}

}  // namespace

NavigationBar::NavigationBar() : View(Rect(0, 0, 320, kHeight)) {}

NavigationBar::NavigationBar(const Rect& frame) : View(frame) {}

NavigationBar::~NavigationBar() {
    // Items are shared and can outlive the bar, while the top one's callback holds a plain pointer
    // to it, so the callbacks must go first.
    for (auto& item : items_)
        item->setOnChange(nullptr);
}

std::shared_ptr<NavigationItem> NavigationBar::backItem() const {
    // The item just under the top: for A, B, C that is B.
    return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

void NavigationBar::setItems(const std::vector<std::shared_ptr<NavigationItem>>& items, bool) {
    // Old callbacks are cleared before the new one is installed. The other way round, an item
    // present in both lists would lose the callback it had just been given.
    for (auto& item : items_)
        item->setOnChange(nullptr);
    items_ = items;
    if (auto top = topItem()) {
        NavigationBar* bar = this;
        top->setOnChange([bar] { bar->reloadItems(); });
    }
    reloadItems();
}

void NavigationBar::reloadItems() {
    // Old views leave their superview before the references are dropped, otherwise they would stay
    // on the bar beside the new ones.
    for (auto& v : leftShown_)
        v->removeFromSuperview();
    for (auto& v : rightShown_)
        v->removeFromSuperview();
    if (titleShown_)
        titleShown_->removeFromSuperview();
    if (backButton_)
        backButton_->removeFromSuperview();
    leftShown_.clear();
    rightShown_.clear();
    titleShown_.reset();
    titleLabel_.reset();
    backButton_.reset();
    auto top = topItem();
    if (!top)
        return;
    // A title view wins over a title. titleLabel_ is set only for a plain title, which is how
    // layoutSubviews tells the two apart.
    if (top->titleView()) {
        titleShown_ = top->titleView();
    } else if (top->title()) {
        titleLabel_ = std::make_shared<Label>();
        titleLabel_->setText(top->title());
        titleLabel_->setFont(graphics::Font::boldSystemFont(17));
        titleLabel_->setTextAlignment(TextAlignment::Center);
        // Runs after the defaults above, so a custom font replaces the bold 17.
        applyTitleAttributes();
        titleLabel_->sizeToFit();
        titleShown_ = titleLabel_;
    }
    if (titleShown_)
        addSubview(titleShown_);
    for (auto& item : top->leftBarButtonItems()) {
        auto v = viewForItem(item);
        leftShown_.push_back(v);
        addSubview(v);
    }
    // The item's own left buttons take the back button's place. The size check also guarantees
    // that backItem() is not null below.
    if (top->leftBarButtonItems().empty() && !top->hidesBackButton() && items_.size() > 1) {
        auto below = backItem();
        std::optional<std::string> title = "Back";
        // The lower item names the button: first its back button's title, then its own title, and
        // "Back" if it has neither.
        if (below->backBarButtonItem() && below->backBarButtonItem()->title())
            title = below->backBarButtonItem()->title();
        else if (below->title())
            title = below->title();
        auto button = Button::buttonWithType(ButtonType::System);
        button->setTitle(title, ControlStateNormal);
        NavigationBar* bar = this;
        button->addEventHandler(
            [bar](Control&) {
                // onBack_ is looked up at the moment of the press, so a handler set after the
                // button was built still runs.
                if (bar->onBack_)
                    bar->onBack_();
            },
            ControlEventTouchUpInside);
        button->sizeToFit();
        backButton_ = button;
        addSubview(button);
    }
    for (auto& item : top->rightBarButtonItems()) {
        auto v = viewForItem(item);
        rightShown_.push_back(v);
        addSubview(v);
    }
    setNeedsLayout();
}

void NavigationBar::applyTitleAttributes() {
    if (!titleLabel_)
        return;
    // Attributes left unset do not touch the label. The size is fitted again at the end because
    // the font may have changed.
    if (titleTextAttributes_.font)
        titleLabel_->setFont(*titleTextAttributes_.font);
    if (titleTextAttributes_.color)
        titleLabel_->setTextColor(*titleTextAttributes_.color);
    if (titleTextAttributes_.shadowColor)
        titleLabel_->setShadowColor(titleTextAttributes_.shadowColor);
    if (titleTextAttributes_.shadowOffset)
        titleLabel_->setShadowOffset(*titleTextAttributes_.shadowOffset);
    titleLabel_->sizeToFit();
}

void NavigationBar::setTitleTextAttributes(const TitleTextAttributes& attributes) {
    titleTextAttributes_ = attributes;
    // Each appearance setter marks its value by name as it stores it.
    markAppearanceValueSet("titleTextAttributes");
    applyTitleAttributes();
    setNeedsLayout();
}

void NavigationBar::setTitleVerticalPositionAdjustment(double adjustment, BarMetrics) {
    titleAdjustment_ = adjustment;
    markAppearanceValueSet("titleVerticalPositionAdjustment");
    setNeedsLayout();
}

void NavigationBar::setBackgroundImage(const graphics::Image& image, BarMetrics) {
    backgroundImage_ = image;
    markAppearanceValueSet("backgroundImage");
    setNeedsDisplay();
}

void NavigationBar::setShadowImage(const graphics::Image& image) {
    shadowImage_ = image;
    markAppearanceValueSet("shadowImage");
    setNeedsDisplay();
}

void NavigationBar::setBarTintColor(const std::optional<graphics::Color>& color) {
    barTintColor_ = color;
    markAppearanceValueSet("barTintColor");
    setNeedsDisplay();
}

void NavigationBar::layoutSubviews() {
    Rect b = bounds();
    // x is the next free position from the left and right the next from the right, each keeping a
    // gap of 8. In a bar 320 wide, a back button of 60 moves x to 76, and a right button of 50
    // sits at 262 and moves right to 254.
    double x = 8;
    auto place = [&](const std::shared_ptr<View>& v, double atX) {
        Rect f = v->frame();
        f.origin.x = atX;
        f.origin.y = (b.size.height - f.size.height) / 2;
        v->setFrame(f);
    };
    if (backButton_) {
        place(backButton_, x);
        x += backButton_->frame().size.width + 8;
    }
    for (auto& v : leftShown_) {
        place(v, x);
        x += v->frame().size.width + 8;
    }
    double right = b.size.width - 8;
    // The first right item ends up outermost, and later ones go to its left.
    for (auto& v : rightShown_) {
        right -= v->frame().size.width;
        place(v, right);
        right -= 8;
    }
    if (titleShown_) {
        Rect f = titleShown_->frame();
        f.origin.x = (b.size.width - f.size.width) / 2;
        if (titleShown_ == titleLabel_) {
            // A title keeps clear of the bar's buttons: centred when it fits, else moved
            // into the room between them and cut short with an ellipsis.
            const double room = std::max(0.0, right - x);
            // Measured afresh with a practically unlimited width, so a title cut short earlier can
            // grow again when room returns. With x at 76 and right at 254, a title of 200 is cut
            // to 178 and starts at 76, while one of 100 stays centred at 110.
            f.size.width = std::min(titleLabel_->sizeThatFits({1e6, b.size.height}).width, room);
            // The inner max keeps the upper bound from falling below x when the buttons overlap,
            // since std::clamp needs its bounds in order.
            f.origin.x =
                std::clamp((b.size.width - f.size.width) / 2, x, std::max(x, right - f.size.width));
        }
        // A positive adjustment moves the title down, a title view included.
        f.origin.y = (b.size.height - f.size.height) / 2 + titleAdjustment_;
        titleShown_->setFrame(f);
    }
}

void NavigationBar::drawRect(const Rect& rect) {
    graphics::Context* context = graphics::Context::current();
    if (!context)
        return;
    const Rect area = bounds();
    // The image takes precedence over the tint; with neither, no background is painted here.
    if (!backgroundImage_.empty()) {
        context->drawImageInRect(backgroundImage_, area);
    } else if (barTintColor_) {
        context->setFillColor(*barTintColor_);
        context->fillRect(area);
    }
    // A bar that sits right under a shown status bar carries its background up behind it,
    // so the status bar's text stands on the bar's colour rather than on whatever scrolls
    // beneath. The strip is drawn outside the bar's bounds, as nothing clips a bar.
    if (const auto strip = statusBarStripColor(backgroundImage_, barTintColor_, frame())) {
        const double top = frame().origin.y;
        context->setFillColor(*strip);
        // Drawing uses the bar's own coordinates, so the strip starts at a negative y: a bar at y
        // = 20 fills from -20 to 0, which is the top of the screen area above it.
        context->fillRect({area.origin.x, area.origin.y - top, area.size.width, top});
    }
}

Rect NavigationBar::drawingExtent() const {
    const Rect area = bounds();
    // Must use the same test as drawRect, so the reported area covers the strip exactly when one
    // is drawn. A bar of 320 by 44 at y = 20 reports (0, -20, 320, 64).
    if (!statusBarStripColor(backgroundImage_, barTintColor_, frame()))
        return area;
    const double top = frame().origin.y;
    return Rect(area.x(), area.y() - top, area.width(), area.height() + top);
}

Size NavigationBar::sizeThatFits(Size size) {
    // The height is fixed whatever is offered, and a width of zero or less falls back to 320.
    return {size.width > 0 ? size.width : 320, kHeight};
}

}  // namespace ui
