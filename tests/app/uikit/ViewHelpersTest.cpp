/*
 * Exercises the small helpers around the UI classes: cell reuse, controller hierarchies, buttons,
 * labels, image views, web loading and turned drawing contexts. A test builds its own views or
 * controllers, calls helpers on them and reads the outcome back from those objects. Helpers that
 * finish later need time moved on with advance or a wait with runUntil before the result is read.
 * Recorder classes collect the calls that taps cause, so order and arguments are compared in one
 * go. Where a size depends on a font, the expected value is measured in the test and not written
 * as a number.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UikitTestSupport.h"
#include "app/uikit/LRVLightNavigationController.h"
#include "app/uikit/PressActionTarget.h"
#include "app/uikit/UIBarButtonItem+LRVUtilities.h"
#include "app/uikit/UIButton+BgImageResizable.h"
#include "app/uikit/UIButton+Helper.h"
#include "app/uikit/UIButton+LRVUtilities.h"
#include "app/uikit/UICollectionView+LRVUtilities.h"
#include "app/uikit/UIImageView+Helper.h"
#include "app/uikit/UILabel+Helper.h"
#include "app/uikit/UILabel+LRVUtilities.h"
#include "app/uikit/UITableView+LRVUtilities.h"
#include "app/uikit/UIView+Helper.h"
#include "app/uikit/UIView+LRVUtilities.h"
#include "app/uikit/UIViewController+Helper.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "app/uikit/UIViewController+antiDoubleTap.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TabBarController.h"

// The class name itself is under test: the cell helpers build the reuse identifier from it, so
// renaming the class breaks the expected "TimelineCell" and "TimelineCellBig".
class TimelineCell : public ui::TableViewCell {
  public:
    using ui::TableViewCell::TableViewCell;
};
class PhotoCell : public ui::CollectionViewCell {
  public:
    using ui::CollectionViewCell::CollectionViewCell;
};
// Must have the same name as the nib registered in the first test, because the helpers find a
// class's nib by the class name.
class NibCell : public ui::TableViewCell {
  public:
    using ui::TableViewCell::TableViewCell;
};

namespace {

// The base supplies what the tests use without declaring it: window, advance to move time on and
// runUntil to wait for a condition.
class ViewHelpersTest : public uikittest::WindowFixture {};

// Follows the reuse identifier, which is the class name plus an optional suffix, from registration
// to dequeuing. A missing registration must still yield a cell.
TEST_F(ViewHelpersTest, CellsAreRegisteredAndDequeuedByTheirClassName) {
    ui::TableView table(ui::Rect(0, 0, 300, 400), ui::TableViewStyle::Plain);
    LRVUtilities::registerTableViewCellClass<TimelineCell>(table, "Big");
    auto cell = LRVUtilities::dequeueReusableCellWithClass<TimelineCell>(table, "Big");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->reuseIdentifier(), "TimelineCellBig");
    auto unregistered = LRVUtilities::dequeueReusableCellWithClass<TimelineCell>(table);
    ASSERT_NE(unregistered, nullptr) << "a new cell of the class when nothing is registered";
    EXPECT_EQ(unregistered->reuseIdentifier(), "TimelineCell");

    int made = 0;
    // The factory counts its runs, which helps to tell a cell loaded from the nib from one made
    // directly from the class.
    ui::Nib::registerNib("NibCell", [&made] {
        ++made;
        return std::vector<std::shared_ptr<ui::Object>>{std::make_shared<NibCell>()};
    });
    EXPECT_TRUE(LRVUtilities::nibWithNameExists("NibCell"));
    EXPECT_EQ(LRVUtilities::cachedNibWithName("NibCell"),
              LRVUtilities::cachedNibWithName("NibCell"));
    LRVUtilities::registerTableViewCellClass<NibCell>(table);
    auto fromNib = LRVUtilities::dequeueReusableCellWithClass<NibCell>(table);
    ASSERT_NE(fromNib, nullptr);
    // One run in all: checking that the nib exists, looking it up twice, registering it and
    // dequeuing a cell must not load it more than once.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(LRVUtilities::viewFromNib<NibCell>() != nullptr, true);
    // TimelineCell has no nib, and here the answer is null, whereas dequeuing falls back to making
    // a cell from the class.
    EXPECT_EQ(LRVUtilities::viewFromNib<TimelineCell>(), nullptr);

    ui::CollectionView collection(ui::Rect(0, 0, 300, 300),
                                  std::make_shared<ui::CollectionViewFlowLayout>());
    LRVUtilities::registerCollectionViewCellClass<PhotoCell>(collection);
    EXPECT_NE(LRVUtilities::dequeueReusableCellWithClass<PhotoCell>(
                  collection, ui::IndexPath::indexPathForItem(0, 0)),
              nullptr);
    // Nothing was registered under "Small", so this covers the same fallback for collection views.
    EXPECT_NE(LRVUtilities::dequeueReusableCellWithClass<PhotoCell>(
                  collection, "Small", ui::IndexPath::indexPathForItem(0, 0)),
              nullptr);
}

// A measuring cell is looked up by table and identifier, made on first use and handed back
// afterwards. It takes the table's width because the height of wrapped text depends on the width
// available.
TEST_F(ViewHelpersTest, MeasuringCellsAreKeptPerTableAndAsWideAsIt) {
    ui::TableView table(ui::Rect(0, 0, 280, 400), ui::TableViewStyle::Plain);
    LRVUtilities::registerTableViewCellClass<TimelineCell>(table);
    auto first = LRVUtilities::cellForQueryingHeightWithClass<TimelineCell>(table);
    auto again = LRVUtilities::cellForQueryingHeightWithClass<TimelineCell>(table);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, again);
    EXPECT_EQ(first->frame().width(), 280);
    LRVUtilities::cellForQueryingHeightWithClass<TimelineCell>(table, "Big");
    // Three requests leave two cells: the repeated plain request added none, while the "Big"
    // suffix counts as an identifier of its own.
    EXPECT_EQ(LRVUtilities::cellHeightQueryingCacheCount(table), 2u);
}

// The hierarchy is deep in both directions: a tab bar over two navigation stacks, a modal stack
// presented from the tabs and a further screen presented from that. The completion must come once
// although several dismissals and pops are involved.
TEST_F(ViewHelpersTest, UnrollingDismissesDeepestFirstPopsEveryStackAndCompletesOnce) {
    auto tabs = std::make_shared<ui::TabBarController>();
    auto first = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    auto second =
        std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    tabs->setViewControllers({first, second});
    window->setRootViewController(tabs);
    // The deep stack sits in the selected tab, the one the topmost search follows once nothing is
    // presented any more.
    tabs->setSelectedIndex(1);
    second->pushViewController(std::make_shared<ui::ViewController>(), false);
    second->pushViewController(std::make_shared<ui::ViewController>(), false);
    auto modal = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    modal->pushViewController(std::make_shared<ui::ViewController>(), false);
    tabs->presentViewController(modal, false);
    auto deeper = std::make_shared<ui::ViewController>();
    modal->presentViewController(deeper, false);
    advance(1);
    // Presented controllers win over the selected tab: the search goes from tabs to modal to
    // deeper, past the screens pushed on second.
    EXPECT_EQ(LRVUtilities::topmostViewControllerInHierarchy(tabs), deeper);

    int completions = 0;
    LRVUtilities::unrollViewControllerHierarchyWithCompletion(tabs, [&] { ++completions; });
    EXPECT_TRUE(runUntil([&] { return completions > 0; }));
    // Stopping at the first completion would miss a second one, so more time passes before the
    // count is compared.
    advance(1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tabs->presentedViewController(), nullptr);
    EXPECT_EQ(modal->presentedViewController(), nullptr);
    // Two screens were pushed on the root, so 3 controllers shrink to 1. The modal stack goes from
    // 2 to 1 even though it is also dismissed.
    EXPECT_EQ(second->viewControllers().size(), 1u);
    EXPECT_EQ(modal->viewControllers().size(), 1u);
    EXPECT_EQ(LRVUtilities::topmostViewControllerInHierarchy(tabs), second->topViewController());

    // With nothing to dismiss or pop the completion still comes later, so code after the call runs
    // before it in this case too.
    int plain = 0;
    LRVUtilities::unrollViewControllerHierarchyWithCompletion(
        std::make_shared<ui::ViewController>(), [&] { ++plain; });
    EXPECT_EQ(plain, 0) << "on the main queue, not inside the call";
    EXPECT_TRUE(runUntil([&] { return plain == 1; }));
    // A null completion must be accepted. There is no result to check, so the call only has to
    // return.
    LRVUtilities::unrollViewControllerHierarchyWithCompletion(
        std::make_shared<ui::ViewController>(), nullptr);
}

// The helper goes by whether the screen is on a navigation stack now, so one that was never pushed
// counts as popped too.
TEST_F(ViewHelpersTest, APoppedScreenKnowsIt) {
    auto screen = std::make_shared<ui::ViewController>();
    EXPECT_TRUE(LRVUtilities::isPoppedFromNavigationController(*screen));
    auto navigation =
        std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    navigation->pushViewController(screen, false);
    EXPECT_FALSE(LRVUtilities::isPoppedFromNavigationController(*screen));
    // The child is not on the stack itself, but it counts as present through its parent, which is.
    auto child = std::make_shared<ui::ViewController>();
    screen->addChildViewController(child);
    EXPECT_FALSE(LRVUtilities::isPoppedFromNavigationController(*child));
}

// Reads the state just before and just after the limit: at 0.99 s touches are still ignored, at
// 0.99 + 0.02 = 1.01 s they are back.
TEST_F(ViewHelpersTest, KillingTapsForASecondIgnoresThemThenGivesThemBack) {
    auto screen = std::make_shared<ui::ViewController>();
    screen->view();
    antiDoubleTap::killViewUIEnabledWithDelay(screen, 1);
    EXPECT_FALSE(screen->view()->isUserInteractionEnabled());
    advance(0.99);
    EXPECT_FALSE(screen->view()->isUserInteractionEnabled());
    advance(0.02);
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled());
    std::weak_ptr<ui::ViewController> weak = screen;
    antiDoubleTap::killViewUIEnabledWithDelay(screen, 1);
    // Drops the last strong reference while the delay is running, so the pending work must cope
    // with a screen that is gone when its time comes.
    screen.reset();
    advance(1.1);
    EXPECT_TRUE(weak.expired()) << "the delay does not keep the screen";
}

// A screen that records the bar items' actions of each form.
class ItemScreen : public ui::ViewController {
  public:
    // The three methods have the three shapes a bar item action may take. Each leaves its own
    // text, so the list shows which form ran, in what order and with which arguments.
    void none() { calls.push_back("none"); }
    void withItem(ui::BarButtonItem& item) {
        calls.push_back("item " + std::to_string(item.tag()));
    }
    // The event may be null, so only its presence is recorded and it is not dereferenced.
    void withEvent(ui::BarButtonItem& item, const ui::Event* event) {
        calls.push_back(std::string("item and event ") + (event ? "set" : "none"));
    }
    std::vector<std::string> calls;
};

// The taps go to the button inside each item, and the item has to turn them into a call with as
// many arguments as the method takes.
TEST_F(ViewHelpersTest, BarItemsCallActionsOfNoOneOrTwoArguments) {
    auto screen = std::make_shared<ItemScreen>();
    auto image = graphics::Image::named("00_header_btn_back");
    auto zero = LRVUtilities::barButtonItemWithImage(image, screen, &ItemScreen::none);
    auto one = LRVUtilities::barButtonItemWithImage(image, screen, &ItemScreen::withItem);
    // The tag shows that the action receives the item it belongs to: 7 comes out as "item 7".
    one->setTag(7);
    auto two = LRVUtilities::lightCloseBarButtonItemWithTarget(screen, &ItemScreen::withEvent);
    for (auto& item : {zero, one, two}) {
        auto button = std::dynamic_pointer_cast<ui::Button>(item->customView());
        ASSERT_NE(button, nullptr);
        button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    }
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"none", "item 7", "item and event none"}));
    // The custom view takes the image's full size, unlike installButtonNamed, which halves the
    // picture's.
    EXPECT_EQ(zero->customView()->frame().size, image.size());
    auto back = LRVUtilities::lightBackBarButtonItemWithTarget(screen, &ItemScreen::none);
    std::weak_ptr<ItemScreen> weak = screen;
    screen.reset();
    // The press comes after the target is gone and must then do nothing. All four items are still
    // alive here, so a strong reference in one of them would keep the screen from expiring.
    back->press();
    EXPECT_TRUE(weak.expired()) << "items hold their target weakly";
}

// Serves both as the view the buttons are installed in and as the target of their actions, and
// keeps the selectors in the order of the taps.
class PressRecorder : public ui::View, public PressActionTarget {
  public:
    void performPressAction(const std::string& selector, ui::Button&) override {
        selectors.push_back(selector);
    }
    std::vector<std::string> selectors;
};

// The selector is "press" + name + ":" with the name's case kept, so "Ok" gives "pressOk:" and
// "btn_back" gives "pressbtn_back:".
TEST_F(ViewHelpersTest, FactoryButtonsSendPressActionsNamedAfterThem) {
    auto view = std::make_shared<PressRecorder>();
    // The size comes before the origin in this call: {40, 20}, {5, 6} becomes the frame (5, 6, 40,
    // 20).
    auto ok = Helper::installAlphaButtonName(*view, "Ok", {40, 20}, {5, 6});
    EXPECT_EQ(ok->frame(), ui::Rect(5, 6, 40, 20));
    ok->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    auto pictured = Helper::installButtonNamed(*view, "btn_back", {0, 0});
    auto picture = graphics::Image::named("btn_back");
    // Dividing by 2.0 keeps the half point of an odd pixel count: 45 pixels would give 22.5.
    EXPECT_EQ(pictured->frame().size, (ui::Size{picture.width() / 2.0, picture.height() / 2.0}));
    pictured->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // Without a picture the button is 50 x 50 and shows the file name as its title, and its action
    // still carries that name.
    auto missing = Helper::buttonWithImageFileName("NoPicture", view);
    EXPECT_EQ(missing->frame().size, (ui::Size{50, 50}));
    EXPECT_EQ(missing->titleForState(0), std::optional<std::string>("NoPicture"));
    missing->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(view->selectors,
              (std::vector<std::string>{"pressOk:", "pressbtn_back:", "pressNoPicture:"}));
}

// Setting the title resizes the button around a part that stays put. The frame runs from x = 100
// to 200, so alignment 0 keeps the left edge, 1 the centre at 150 and 2 the right edge. The width
// becomes the text width plus the insets 10 + 10. A text 90 wide would give a width of 110 and an
// x of 100, 95 or 90.
TEST_F(ViewHelpersTest, AButtonSizedToItsTitleKeepsItsEdgeOrCentre) {
    const std::string title = "Follow back";
    double textWidth =
        graphics::TextLayout::sizeOfLine(title, graphics::Font::systemFont(18)).width;
    struct Case {
        long alignment;
        double expectedX;
    };
    for (Case c :
         {Case{0, 100}, Case{1, 150 - (textWidth + 20) / 2}, Case{2, 200 - textWidth - 20}}) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({100, 10, 100, 30});
        button->setTitleEdgeInsets({0, 10, 0, 10});
        button->setBackgroundImage(graphics::Image(20, 20), ui::ControlStateNormal);
        // {30, 30} is the smallest size allowed and {9999, 9999} the largest, so large that it
        // does not limit this title.
        BgImageResizable::setTitle(*button, title, ui::ControlStateNormal, {5, 5, 5, 5}, {30, 30},
                                   {9999, 9999}, c.alignment);
        EXPECT_NEAR(button->frame().x(), c.expectedX, 1e-9) << c.alignment;
        EXPECT_NEAR(button->frame().width(), textWidth + 20, 1e-9);
        EXPECT_EQ(button->frame().height(), 30) << "the minimum height";
        EXPECT_TRUE(button->backgroundImageForState(0).isResizable());
    }
    auto capped = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // With a minimum of 0 only the upper limit acts: the title needs more than 40, and the width
    // stops there.
    BgImageResizable::setTitle(*capped, title, 0, {}, {0, 0}, {40, 40}, 0);
    EXPECT_EQ(capped->frame().width(), 40);
}

TEST_F(ViewHelpersTest, TagsSortLargestFirstAndFramesMoveAsAsked) {
    std::vector<std::shared_ptr<ui::View>> views;
    for (long tag : {1, 3, 2}) {
        views.push_back(std::make_shared<ui::View>());
        views.back()->setTag(tag);
    }
    // compareTag gives a three-way result that is negative when the first view has the larger tag,
    // so tags 1, 3, 2 end up as 3, 2, 1.
    std::sort(views.begin(), views.end(),
              [](const auto& a, const auto& b) { return Helper::compareTag(*a, *b) < 0; });
    EXPECT_EQ(views[0]->tag(), 3);
    EXPECT_EQ(views[2]->tag(), 1);

    ui::View view(ui::Rect(10, 20, 40, 30));
    // Scaling multiplies the size only: 40 x 30 becomes 80 x 60 while the origin stays at (10,
    // 20).
    Helper::setScale(view, 2);
    EXPECT_EQ(view.frame(), ui::Rect(10, 20, 80, 60));
    ui::View moved(ui::Rect(1, 2, 3, 4));
    Helper::setPosition(moved, {5, 6});
    // setSize must keep the origin that setPosition has just set, which the combined frame below
    // checks.
    Helper::setSize(moved, {7, 8});
    EXPECT_EQ(moved.frame(), ui::Rect(5, 6, 7, 8));
}

// The text is broken to fit the label's width, and runs of lines are joined into pieces of at most
// the given count. The pieces keep their spaces, so putting them together gives the original text
// back.
TEST_F(ViewHelpersTest, TextIsGroupedIntoPiecesOfAFewLines) {
    ui::Label label(ui::Rect(0, 0, 60, 20));
    label.setFont(graphics::Font::systemFont(12));
    // A label without text has no lines, as opposed to one empty line.
    EXPECT_TRUE(LRVUtilities::lines(label).empty());
    label.setText(std::string("x"));
    EXPECT_EQ(LRVUtilities::lines(label), (std::vector<std::string>{"x"}));
    std::string text = "one two three four five six seven eight nine ten";
    label.setText(text);
    auto groups = LRVUtilities::linesGroupForLinesCount(label, 2);
    ASSERT_GT(groups.size(), 1u);
    std::string joined;
    for (const auto& g : groups) {
        joined += g;
        // Each piece is measured again at the same width of 60. The line height is rounded up
        // before doubling, so a fraction of a point per line does not fail the check.
        EXPECT_LE(graphics::TextLayout::sizeOfText(g, label.font(), {60, 0}).height,
                  2 * std::ceil(label.font().lineHeight()))
            << g;
    }
    EXPECT_EQ(joined, text) << "nothing is lost";
    // This text has no spaces, so the breaking cannot rely on words, and the joined pieces must
    // still match byte for byte.
    label.setText(std::string("日本語の文字も一つずつ数えます"));
    std::string japanese;
    for (const auto& g : LRVUtilities::lines(label))
        japanese += g;
    EXPECT_EQ(japanese, "日本語の文字も一つずつ数えます");
}

TEST_F(ViewHelpersTest, LabelsSizeToTheirText) {
    auto label = Helper::labelWithText("Hello");
    EXPECT_EQ(label->frame().size,
              graphics::TextLayout::sizeOfLine("Hello", graphics::Font::systemFont(17)));
    EXPECT_TRUE(label->adjustsFontSizeToFitWidth());
    label->setText(std::string("A much longer text than before"));
    label->setCenter({100, 100});
    Helper::reSizeFixCenter(*label);
    EXPECT_EQ(label->center(), (ui::Point{100, 100}));
    EXPECT_GT(label->frame().width(), 100);
    // 200 letters need more than 320 points, so the result shows the limit and not the text's own
    // width.
    std::string wide(200, 'W');
    label->setText(wide);
    Helper::reSize(*label);
    EXPECT_EQ(label->frame().width(), 320) << "no wider than the screen";
    EXPECT_EQ(LRVUtilities::sizeForText(*label).width <= 320, true);
}

TEST_F(ViewHelpersTest, TouchedColoursForTheHighlightedState) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setTitleColor(graphics::Color::white(), ui::ControlStateNormal);
    button->setBackgroundImage(graphics::Image(4, 4), ui::ControlStateNormal);
    // The highlighted colour is derived from the normal one, so that has to be set first. White's
    // red component of 1.0 becomes 0.8.
    LRVUtilities::setTouchedColorsAnimated(*button, true);
    auto touched = button->titleColorForState(ui::ControlStateHighlighted);
    ASSERT_TRUE(touched);
    EXPECT_NEAR(touched->redComponent(), 0.8, 1e-9);
    EXPECT_NE(button->layer().transitionForKey("transition"), nullptr);
    button->setTitleEdgeInsets({0, 6, 0, 2});
    // The first three insets are taken over as given. The right one grows from 4 to 8 because of
    // the title insets 6 and 2 set above.
    LRVUtilities::adjustInsetsWithContentInsets(*button, {1, 2, 3, 4});
    EXPECT_EQ(button->contentEdgeInsets(), (graphics::EdgeInsets{1, 2, 3, 8}));
}

// Both controllers are shown, each in its own window, so a style applied to navigation bars in
// general would also reach the standard bar and be noticed.
TEST_F(ViewHelpersTest, TheLightNavigationStyleStaysInsideItsOwnClass) {
    auto light =
        LRVUtilities::wrapInLightNavigationController(std::make_shared<ui::ViewController>());
    auto standard =
        LRVUtilities::wrapInStandardNavigationController(std::make_shared<ui::ViewController>());
    EXPECT_NE(std::dynamic_pointer_cast<LRVLightNavigationController>(light), nullptr);
    window->setRootViewController(light);
    auto other = std::make_shared<ui::Window>();
    other->setRootViewController(standard);
    other->makeKeyAndVisible();
    auto lightBar = light->navigationBar();
    EXPECT_FALSE(lightBar->backgroundImageForBarMetrics(ui::BarMetrics::Default).empty());
    EXPECT_TRUE(lightBar->backgroundImageForBarMetrics(ui::BarMetrics::Default).isResizable());
    EXPECT_EQ(lightBar->titleTextAttributes().font, graphics::Font::boldSystemFont(18));
    EXPECT_TRUE(
        standard->navigationBar()->backgroundImageForBarMetrics(ui::BarMetrics::Default).empty());
    EXPECT_EQ(light->preferredStatusBarStyle(), ui::StatusBarStyle::Default);
    EXPECT_TRUE(LRVUtilities::supportsExtendedLayout());
}

TEST_F(ViewHelpersTest, ImageViewsShowDoubleResolutionArtAtHalfItsPixels) {
    auto view = Helper::imageViewWithImage(graphics::Image(60, 40));
    EXPECT_EQ(view->frame().size, (ui::Size{30, 20}));
    ui::View tagged;
    auto tag = std::make_shared<int>(3);
    LRVUtilities::setAsyncTagID(tagged, tag);
    // Shared pointers compare by address, so the view must return the very object it was given and
    // not just an equal number.
    EXPECT_EQ(LRVUtilities::asyncTagID(tagged), tag);
}

}  // namespace

#include "app/uikit/UIImage+Resize.h"
#include "app/uikit/UIWebView+Helper.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Context.h"
#include "platform/ui/WebView.h"
#include "support/StandInService.h"

namespace {

// A space becomes %20 and 日本 becomes its UTF-8 bytes in percent form, while ?, = and & stay as
// they are because they separate the parts of the query.
TEST_F(ViewHelpersTest, AWebViewLoadsAnAddressWithWhatAURLMayNotHoldEscaped) {
    testsupport::StandInService service;
    service.route("GET", "/pages/*",
                  testsupport::CannedResponse::text("<p>hello</p>", "text/html"));
    auto web = std::make_shared<ui::WebView>(ui::Rect(0, 0, 320, 400));
    Helper::loadURLString(*web, service.url("/pages/a page?q=日本&x=1"));
    // Not loading is also true before a load has begun, so the request count is needed to know
    // that it has taken place.
    EXPECT_TRUE(runUntil([&] { return !web->isLoading() && service.requestCount() == 1; }));
    auto request = service.lastRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->path, "/pages/a page") << "as the server decodes it";
    EXPECT_EQ(web->request().URL(), service.url("/pages/a%20page?q=%E6%97%A5%E6%9C%AC&x=1"));
}

TEST_F(ViewHelpersTest, AttributedTextIsMeasuredWithinTheLabelsWidthRoundedUp) {
    ui::Label label(ui::Rect(0, 0, 80, 20));
    // No attributed text is set yet, and the answer is zero in both directions, not the height of
    // an empty line.
    EXPECT_EQ(LRVUtilities::sizeForAttributedText(label), (ui::Size{0, 0}));
    label.setAttributedText(graphics::AttributedString(
        "Several words that wrap", graphics::Font::systemFont(13), graphics::Color::black()));
    ui::Size size = LRVUtilities::sizeForAttributedText(label);
    EXPECT_LE(size.width, 80);
    EXPECT_EQ(size.height, std::ceil(size.height));
    // More than one line height shows that the text wrapped at 80. The width check alone would
    // also pass for a single short line.
    EXPECT_GT(size.height, graphics::Font::systemFont(13).lineHeight());
}

// Orientations 1 and 2 exchange width and height, 4 keeps them and 3 yields no context. A 40 x 30
// picture therefore comes back as 30 x 40, 30 x 40 and 40 x 30 in the loop.
TEST_F(ViewHelpersTest, TurnedContextsSwapTheSizeForPortraitAndGiveNoneForLandscapeRight) {
    graphics::Image picture(40, 30);
    EXPECT_EQ(Resize::rotatedContextWithDeviceOrientation(3, {40, 30}), nullptr);
    for (long orientation : {1, 2, 4}) {
        graphics::Image turned = Resize::directionFixWithIsFront(picture, false, orientation);
        bool swapped = orientation != 4;
        EXPECT_EQ(turned.width(), swapped ? 30 : 40) << orientation;
        EXPECT_EQ(turned.height(), swapped ? 40 : 30) << orientation;
    }
    EXPECT_EQ(Resize::directionFixWithIsFront(picture, false, 3), picture)
        << "no context: the picture itself";
    // After the exchange 4 is handled as 3, so this ends in the same case without a context as the
    // check before it.
    EXPECT_EQ(Resize::directionFixWithIsFront(picture, true, 4), picture)
        << "the front camera exchanges 3 and 4";
    // Checked last, after the drawn pictures and both returns without a context, so a context left
    // open on either path would show.
    EXPECT_EQ(graphics::Context::current(), nullptr) << "every context begun was ended";
}

}  // namespace
