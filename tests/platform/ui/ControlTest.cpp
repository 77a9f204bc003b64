/*
 * Exercises the controls by sending events directly and by feeding touches to a window, then
 * checks which actions ran and what state or layout resulted. Touch tests put the control in a
 * window first, because the window finds the control under the point and delivers the touch to it.
 * Handlers mostly bump local counters or fill local vectors captured by reference, so those locals
 * must outlive the last event sent. Image sizes are given in pixels with a scale, while frames are
 * in points: 40 pixels at scale 2 take up 20 points.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"

using namespace ui;

namespace {

class ControlTest : public uitest::UiFixture {};

// Counts the calls of its actions. Both tapped and tappedWithSender raise taps, so a test that
// registers the two expects two taps from one event; lastSender is a strong reference that keeps
// the button alive until it is reset.
class Target : public ViewController {
  public:
    int taps = 0;
    int downs = 0;
    std::shared_ptr<Button> lastSender;
    void tapped() { ++taps; }
    void touchedDown() { ++downs; }
    void tappedWithSender(std::shared_ptr<Button> sender) {
        ++taps;
        lastSender = sender;
    }
};

TEST_F(ControlTest, TheSameTargetAndActionAddedTwiceFiresOnce) {
    auto target = std::make_shared<Target>();
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->addTarget(target, &Target::tapped, ControlEventTouchUpInside);
    // A registration is identified by target, action and event together, so this repeat adds
    // nothing and one event still gives one tap.
    button->addTarget(target, &Target::tapped, ControlEventTouchUpInside);
    button->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(target->taps, 1);
    // A second action of the same target is its own registration.
    button->addTarget(target, &Target::touchedDown, ControlEventTouchUpInside);
    button->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(target->taps, 2);
    EXPECT_EQ(target->downs, 1);
    // Remove, then add again: exactly one (what a reused cell does).
    button->removeTarget(target.get(), ControlEventTouchUpInside);
    button->addTarget(target, &Target::tapped, ControlEventTouchUpInside);
    button->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(target->taps, 3);
    EXPECT_EQ(target->downs, 1);
}

TEST_F(ControlTest, TargetsAreWeakAndSendersArrive) {
    auto button = std::make_shared<Button>(Rect(0, 0, 10, 10));
    auto target = std::make_shared<Target>();
    // A raw pointer is accepted here, yet the button still notices when the target dies, as the
    // end of this test shows.
    button->addTarget(target.get(), &Target::tappedWithSender, ControlEventTouchUpInside);
    button->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(target->lastSender, button);
    target->lastSender.reset();
    std::weak_ptr<Target> weak = target;
    target.reset();
    // Had the button held a strong reference, the target would survive the reset above.
    EXPECT_TRUE(weak.expired());
    button->sendActionsForControlEvents(ControlEventTouchUpInside);  // nothing to call, no crash
    // The dead target's registration no longer counts, so the number is zero and not one.
    EXPECT_EQ(button->numberOfActionsForControlEvents(ControlEventTouchUpInside), 0u);
}

class DerivedTarget : public Target {};

TEST_F(ControlTest, ActionsOfABaseClassWork) {
    auto target = std::make_shared<DerivedTarget>();
    auto button = std::make_shared<Button>();
    // The action belongs to Target while the object is a DerivedTarget. This call passes a raw
    // pointer and the next a shared one, so both ways of adding are covered for inherited actions.
    button->addTarget(target.get(), &Target::tapped, ControlEventTouchUpInside);
    button->addTarget(target, &Target::tappedWithSender, ControlEventTouchUpInside);
    button->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(target->taps, 2);
    EXPECT_EQ(target->lastSender, button);
}

TEST_F(ControlTest, HandlersCanBeReplaced) {
    auto button = std::make_shared<Button>();
    int first = 0, second = 0;
    button->addEventHandler([&](Control&) { ++first; }, ControlEventTouchUpInside);
    // Drops the first handler before the second is added; without it both would run and first
    // would be 1.
    button->removeEventHandlersForControlEvents(ControlEventTouchUpInside);
    button->addEventHandler([&](Control&) { ++second; }, ControlEventTouchUpInside);
    button->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(ControlTest, TouchUpInsideOnlyWhenTheTouchEndsInside) {
    auto window = std::make_shared<Window>();
    auto button = std::make_shared<Button>(Rect(10, 10, 100, 44));
    window->addSubview(button);
    std::vector<std::string> events;
    // Builds a handler that logs its name. The name is captured by value because it is a parameter
    // that ends with this call, whereas events lives for the whole test.
    auto record = [&](const char* name) {
        return [&events, name](Control&) { events.push_back(name); };
    };
    button->addEventHandler(record("down"), ControlEventTouchDown);
    button->addEventHandler(record("inside"), ControlEventTouchUpInside);
    button->addEventHandler(record("outside"), ControlEventTouchUpOutside);
    button->addEventHandler(record("exit"), ControlEventTouchDragExit);

    window->touch(TouchPhase::Began, {20, 20});
    EXPECT_TRUE(button->isHighlighted());
    window->touch(TouchPhase::Ended, {20, 20});
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(events, (std::vector<std::string>{"down", "inside"}));

    events.clear();
    window->touch(TouchPhase::Began, {20, 20});
    // The button spans 10 to 110 across and 10 to 54 down, so this point is far outside: the
    // highlight goes and the exit event is sent before the finger lifts.
    window->touch(TouchPhase::Moved, {200, 200});
    EXPECT_FALSE(button->isHighlighted());
    window->touch(TouchPhase::Ended, {200, 200});
    EXPECT_EQ(events, (std::vector<std::string>{"down", "exit", "outside"}));

    events.clear();
    window->touch(TouchPhase::Began, {20, 20});
    // A cancelled touch ends at a point inside the button and still sends neither the inside nor
    // the outside event.
    window->touch(TouchPhase::Cancelled, {20, 20});
    EXPECT_EQ(events, (std::vector<std::string>{"down"}));

    // A disabled button sends nothing.
    events.clear();
    button->setEnabled(false);
    window->tap({20, 20});
    EXPECT_TRUE(events.empty());
}

TEST_F(ControlTest, ATapOnAHiddenOrNonInteractiveButtonGoesToTheOneBeneath) {
    auto window = std::make_shared<Window>();
    auto beneath = std::make_shared<Button>(Rect(0, 0, 100, 100));
    auto top = std::make_shared<Button>(Rect(0, 0, 100, 100));
    window->addSubview(beneath);
    // Added last, so it lies in front and takes the first tap although both buttons fill the same
    // rectangle.
    window->addSubview(top);
    int beneathTaps = 0, topTaps = 0;
    beneath->addEventHandler([&](Control&) { ++beneathTaps; }, ControlEventTouchUpInside);
    top->addEventHandler([&](Control&) { ++topTaps; }, ControlEventTouchUpInside);
    window->tap({50, 50});
    EXPECT_EQ(topTaps, 1);
    top->setHidden(true);
    window->tap({50, 50});
    // Shown again so that the third tap tests the interaction flag alone. The two taps that pass
    // through make beneathTaps 2 while topTaps stays 1.
    top->setHidden(false);
    top->setUserInteractionEnabled(false);
    window->tap({50, 50});
    EXPECT_EQ(topTaps, 1);
    EXPECT_EQ(beneathTaps, 2);
}

TEST_F(ControlTest, ExclusiveTouchLetsOneControlReactAtATime) {
    auto window = std::make_shared<Window>();
    auto a = std::make_shared<Button>(Rect(0, 0, 50, 50));
    auto b = std::make_shared<Button>(Rect(100, 0, 50, 50));
    a->setExclusiveTouch(true);
    b->setExclusiveTouch(true);
    window->addSubview(a);
    window->addSubview(b);
    int taps = 0;
    a->addEventHandler([&](Control&) { ++taps; }, ControlEventTouchUpInside);
    b->addEventHandler([&](Control&) { ++taps; }, ControlEventTouchUpInside);
    // The last argument tells the fingers apart. Finger 0 holds a, so finger 1 gets no reaction
    // from b, neither a highlight now nor a tap when it lifts; the single tap counted is a's.
    window->touch(TouchPhase::Began, {10, 10}, 0);
    window->touch(TouchPhase::Began, {110, 10}, 1);
    EXPECT_FALSE(b->isHighlighted());
    window->touch(TouchPhase::Ended, {110, 10}, 1);
    window->touch(TouchPhase::Ended, {10, 10}, 0);
    EXPECT_EQ(taps, 1);
}

TEST_F(ControlTest, ButtonValuesFallBackToTheNormalState) {
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setTitle("Follow", ControlStateNormal);
    button->setTitle("Following", ControlStateSelected);
    button->setTitleColor(graphics::Color::red(), ControlStateNormal);
    EXPECT_EQ(button->currentTitle(), "Follow");
    EXPECT_EQ(button->titleLabel()->text(), "Follow");
    // No title was set for the highlighted state, so the normal one is returned.
    EXPECT_EQ(button->titleForState(ControlStateHighlighted), "Follow");
    button->setSelected(true);
    EXPECT_EQ(button->currentTitle(), "Following");
    EXPECT_EQ(button->titleLabel()->text(), "Following");
    // The combined state has no title of its own. It falls back to the selected title, not
    // straight to the normal one.
    EXPECT_EQ(button->titleForState(ControlStateSelected | ControlStateHighlighted), "Following");
    // Only the normal colour was set, and the button is selected by now, so this too is a
    // fallback.
    EXPECT_EQ(button->currentTitleColor(), graphics::Color::red());
    EXPECT_TRUE(button->currentImage().empty());
    graphics::Image icon(20, 10, 2.0);
    button->setImage(icon, ControlStateNormal);
    // The image reports its width in pixels: 20, not the 10 points it covers at scale 2.
    EXPECT_EQ(button->imageView()->image().width(), 20);
    EXPECT_FALSE(button->imageView()->isHidden());
}

TEST_F(ControlTest, ButtonSizesToItsContent) {
    auto button = std::make_shared<Button>();
    graphics::Image background(60, 40, 2.0);  // 30 × 20 points
    button->setBackgroundImage(background, ControlStateNormal);
    button->sizeToFit();
    EXPECT_EQ(button->frame().size, (Size{30, 20}));
    button->setContentEdgeInsets({5, 5, 5, 5});
    // 80 pixels at scale 2 are 40 points; with insets of 5 on each side that makes 50 × 50, which
    // outgrows the 30 × 20 background.
    graphics::Image icon(80, 80, 2.0);
    button->setImage(icon, ControlStateNormal);
    button->sizeToFit();
    EXPECT_EQ(button->frame().size, (Size{50, 50}));
    button->layoutIfNeeded();
    EXPECT_EQ(button->imageView()->frame(), Rect(5, 5, 40, 40));
}

TEST_F(ControlTest, TitleInsetsMoveTheTitleAndAreCountedOnce) {
    auto button = std::make_shared<Button>(Rect(0, 0, 200, 30));
    button->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
    button->setTitle("Limited", ControlStateNormal);
    button->setImage(graphics::Image(20, 20, 2.0), ControlStateNormal);  // 10 points
    // The natural size of the text is measured before any insets are set, and the expected widths
    // below are built from it, so the test does not depend on the font's metrics.
    const Size text = button->titleLabel()->sizeThatFits(Size{0, 0});
    button->setTitleEdgeInsets({2, 3, 0, 0});
    button->setContentEdgeInsets({0, 2, 0, 2});
    // Room for the title and its insets: the whole text, moved by them.
    button->setFrame({0, 0, 2 + 10 + 3 + text.width + 2, 30});
    button->layoutIfNeeded();
    const Rect title = button->titleLabel()->frame();
    EXPECT_DOUBLE_EQ(title.x(), 2 + 10 + 3);
    EXPECT_DOUBLE_EQ(title.width(), text.width);
    EXPECT_DOUBLE_EQ(title.height(), text.height);
    // Less room takes it from the title.
    button->setFrame({0, 0, 2 + 10 + text.width + 2, 30});
    button->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(button->titleLabel()->frame().width(), text.width - 3);
}

TEST_F(ControlTest, SwitchSliderAndPageControlFollowTouches) {
    auto window = std::make_shared<Window>();
    auto sw = std::make_shared<Switch>(Rect(0, 0, 0, 0));
    window->addSubview(sw);
    int changes = 0;
    sw->addEventHandler([&](Control&) { ++changes; }, ControlEventValueChanged);
    // The switch was given an empty rectangle, yet the tap lands: it takes a size of its own.
    window->tap({10, 10});
    EXPECT_TRUE(sw->isOn());
    EXPECT_EQ(changes, 1);
    sw->setOn(false, false);  // setting in code sends nothing
    EXPECT_EQ(changes, 1);

    auto slider = std::make_shared<Slider>(Rect(0, 100, 228, 31));
    slider->setMinimumValue(0);
    slider->setMaximumValue(10);
    window->addSubview(slider);
    std::vector<double> values;
    // The handler receives the base type. The cast holds because this handler is registered on the
    // slider alone.
    slider->addEventHandler([&](Control& c) { values.push_back(static_cast<Slider&>(c).value()); },
                            ControlEventValueChanged);
    window->touch(TouchPhase::Began, {14, 110});
    // The thumb's centre travels from 14 to 214, 200 points for values 0 to 10, so x = 114 gives
    // (114 - 14) / 200 × 10 = 5.
    window->touch(TouchPhase::Moved, {114, 110});
    window->touch(TouchPhase::Ended, {214, 110});
    // Touching down at the start changes nothing; the move to the middle does; lifting
    // the finger elsewhere does not move the thumb.
    EXPECT_EQ(values, std::vector<double>{5.0});
    EXPECT_NEAR(slider->value(), 5.0, 1e-9);
    slider->setValue(42);
    // Values set in code are clamped to the range, here to the maximum.
    EXPECT_EQ(slider->value(), 10);

    auto pages = std::make_shared<PageControl>(Rect(0, 200, 100, 37));
    pages->setNumberOfPages(3);
    window->addSubview(pages);
    // A tap in the right part goes one page forward, not to the page under the finger. The two
    // taps on the left then go back to page 0, and the second of them stays there rather than
    // going below zero.
    window->tap({90, 210});
    EXPECT_EQ(pages->currentPage(), 1);
    window->tap({10, 210});
    window->tap({10, 210});
    EXPECT_EQ(pages->currentPage(), 0);
}

TEST_F(ControlTest, SegmentedControlInAToolbar) {
    auto window = std::make_shared<Window>();
    auto segments =
        std::make_shared<SegmentedControl>(std::vector<std::string>{"Day", "Week", "Month"});
    segments->setSelectedSegmentIndex(0);
    std::vector<long> changes;
    segments->addEventHandler(
        [&](Control& c) {
            changes.push_back(static_cast<SegmentedControl&>(c).selectedSegmentIndex());
        },
        ControlEventValueChanged);
    auto toolbar = std::make_shared<Toolbar>(Rect(0, 524, 320, 44));
    auto flexible = std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace);
    auto flexible2 = std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace);
    toolbar->setItems({flexible, std::make_shared<BarButtonItem>(segments), flexible2});
    window->addSubview(toolbar);
    window->layoutIfNeeded();
    // Three segments of 60 points make 180. The two flexible spaces share the remaining 140
    // equally, which puts the control at x = 70.
    EXPECT_NEAR(segments->frame().origin.x, (320 - 180) / 2.0, 1e-9);  // centred by the spaces
    // Converting to a null view gives window coordinates, which tap expects. In the control's own
    // coordinates 150 falls in the third segment, 120 to 180.
    Point third = segments->convertPointToView(Point{150, 10}, nullptr);
    window->tap(third);
    EXPECT_EQ(changes, std::vector<long>{2});
    window->tap(third);  // already selected
    EXPECT_EQ(changes.size(), 1u);
    segments->setSelectedSegmentIndex(1);
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_EQ(segments->titleForSegmentAtIndex(1), "Week");
    // Week was selected at index 1. With Day gone it sits at index 0, and the selection follows
    // the segment rather than the number.
    segments->removeSegmentAtIndex(0);
    EXPECT_EQ(segments->selectedSegmentIndex(), 0);
}

TEST_F(ControlTest, ActivityIndicatorShowsOnlyWhileAnimating) {
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_NE(spinner->layer().animationForKey("spin"), nullptr);
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    spinner->setHidesWhenStopped(false);
    // Turning the option off takes effect at once on a spinner that has already stopped.
    EXPECT_FALSE(spinner->isHidden());
}

TEST_F(ControlTest, ActivityIndicatorTurnsWhileAnimatingInAWindowOnly) {
    auto window = std::make_shared<Window>(Rect(0, 0, 320, 568));
    window->setHidden(false);
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    // Out of a window it does no work.
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isTurning());
    advance(1);
    EXPECT_EQ(spinner->step(), 0);

    window->addSubview(spinner);
    EXPECT_TRUE(spinner->isTurning());
    const graphics::Image first = uitest::drawnByItself(*spinner, 2);
    // The flag is cleared first, so that finding it set after one step proves that the step asked
    // for the redraw.
    spinner->clearNeedsDisplay();
    advance(ActivityIndicatorView::kStepSeconds);
    EXPECT_EQ(spinner->step(), 1);
    EXPECT_TRUE(spinner->needsDisplay());
    const graphics::Image second = uitest::drawnByItself(*spinner, 2);
    EXPECT_NE(first.pixels(), second.pixels()) << "the spokes did not move";
    // One step has been taken already, so kSpokes - 1 more complete the turn: the counter wraps to
    // 0 and the picture matches the first one pixel for pixel.
    advance(ActivityIndicatorView::kStepSeconds * (ActivityIndicatorView::kSpokes - 1));
    EXPECT_EQ(spinner->step(), 0);  // once round
    EXPECT_EQ(uitest::drawnByItself(*spinner, 2).pixels(), first.pixels());

    // Hidden, it turns without asking to be drawn.
    spinner->setHidden(true);
    spinner->clearNeedsDisplay();
    advance(ActivityIndicatorView::kStepSeconds);
    EXPECT_FALSE(spinner->needsDisplay());
    spinner->setHidden(false);

    // Leaving the window pauses the turning but does not stop the animation, so adding the spinner
    // back resumes it without another startAnimating.
    spinner->removeFromSuperview();
    EXPECT_FALSE(spinner->isTurning());
    window->addSubview(spinner);
    EXPECT_TRUE(spinner->isTurning());
    spinner->stopAnimating();
    EXPECT_FALSE(spinner->isTurning());
    // Stopping must also leave no timer behind in the main run loop, or it would go on firing for
    // nothing.
    EXPECT_EQ(foundation::RunLoop::main().pendingTimerCount(), 0u);
}

TEST_F(ControlTest, ImageViewPlacesTheImageByContentMode) {
    auto view = std::make_shared<ImageView>(Rect(0, 0, 100, 50));
    view->setImage(graphics::Image(40, 40, 2.0));  // 20 × 20 points
    // The image is 20 × 20 points in a 100 × 50 view. Fit scales by 50 / 20 = 2.5 to 50 × 50 and
    // centres it at x = 25; fill scales by 100 / 20 = 5 to 100 × 100, so y is (50 - 100) / 2 =
    // -25, overflowing above and below.
    struct Case {
        ContentMode mode;
        Rect rect;
    } cases[] = {
        {ContentMode::ScaleToFill, Rect(0, 0, 100, 50)},
        {ContentMode::ScaleAspectFit, Rect(25, 0, 50, 50)},
        {ContentMode::ScaleAspectFill, Rect(0, -25, 100, 100)},
        {ContentMode::Center, Rect(40, 15, 20, 20)},
        {ContentMode::TopLeft, Rect(0, 0, 20, 20)},
    };
    for (auto& c : cases) {
        view->setContentMode(c.mode);
        EXPECT_EQ(view->imageRect(), c.rect) << static_cast<int>(c.mode);
    }
    auto sized = std::make_shared<ImageView>(graphics::Image(40, 20, 2.0));
    EXPECT_EQ(sized->frame().size, (Size{20, 10}));
}

TEST_F(ControlTest, LabelShrinksToFitDownToTheMinimumScale) {
    auto label = std::make_shared<Label>(Rect(0, 0, 60, 20));
    label->setFont(graphics::Font::systemFont(17));
    label->setText("A rather long title");
    EXPECT_DOUBLE_EQ(label->fittingFontSize(), 17);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.5);
    // The text is still too wide for 60 points, so the size stops at the floor, 17 × 0.5 = 8.5.
    // Given 1000 points it returns to 17: the font is only ever shrunk, and the original size is
    // kept.
    EXPECT_DOUBLE_EQ(label->fittingFontSize(), 8.5);
    label->setFrame(Rect(0, 0, 1000, 20));
    EXPECT_DOUBLE_EQ(label->fittingFontSize(), 17);
    // Several lines wrap within the width.
    auto multi = std::make_shared<Label>(Rect(0, 0, 80, 0));
    // Zero means no limit on the number of lines.
    multi->setNumberOfLines(0);
    multi->setFont(graphics::Font::systemFont(14));
    multi->setText("one two three four five six seven");
    auto one = multi->sizeThatFits({80, 0});
    multi->setNumberOfLines(1);
    auto single = multi->sizeThatFits({80, 0});
    EXPECT_GT(one.height, single.height);
    EXPECT_LE(one.width, 80);
}

}  // namespace
