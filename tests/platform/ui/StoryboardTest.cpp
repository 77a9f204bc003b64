/*
 * Registers scenes, segues and nibs in code, then makes controllers and views from them and checks
 * what those are told and when. A scene is made by the factory registered under its storyboard and
 * identifier. A segue makes its destination, hands it to the source's prepareForSegue and only
 * then shows it. The controllers of a test write to one shared log, so the order of events can be
 * compared across them. Registering comes before the lookup by name, since an unknown name gives
 * null.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"

using namespace ui;
using uitest::Log;
using uitest::LoggingController;

namespace {

class StoryboardTest : public uitest::UiFixture {
  protected:
    std::shared_ptr<Log> log = uitest::makeLog();
};

// Logs postID as it stands when the view is about to appear, so the entry itself proves whether
// the source had filled it in by then.
class Detail : public LoggingController {
  public:
    using LoggingController::LoggingController;
    long postID = 0;
    bool awoke = false;
    void awakeFromNib() override { awoke = true; }
    void viewWillAppear(bool animated) override {
        add("viewWillAppear postID=" + std::to_string(postID));
    }
};

class List : public LoggingController {
  public:
    using LoggingController::LoggingController;
    std::vector<std::string> prepared;
    bool allow = true;
    void prepareForSegue(const std::shared_ptr<StoryboardSegue>& segue,
                         const SegueSender& sender) override {
        // Noted for whatever destination the segue has; the log entry below is added only for a
        // Detail.
        prepared.push_back(segue->identifier());
        EXPECT_EQ(segue->sourceViewController().get(), this);
        if (auto detail = std::dynamic_pointer_cast<Detail>(segue->destinationViewController())) {
            // The destination's view must not be loaded yet. Asking for it in here would load it
            // before postID is set.
            EXPECT_FALSE(detail->isViewLoaded());
            // A sender without a number gives -1, which can be told from the 0 of a Detail that
            // was never prepared.
            detail->postID = sender.number().value_or(-1);
            add("prepareForSegue");
        }
    }
    bool shouldPerformSegueWithIdentifier(const std::string&, const SegueSender&) override {
        return allow;
    }
};

TEST_F(StoryboardTest, ScenesAreMadeByNameAndIdentifier) {
    // The factories reach log through the fixture, so they must not run once the test that
    // registered them is over.
    Storyboard::registerScene("MainStoryboard", "PostDetail",
                              [&] { return std::make_shared<Detail>("detail", log); });
    // A factory may take the storyboard itself, and can then build its scene out of others: here a
    // navigation controller around a new PostDetail.
    Storyboard::registerScene("MainStoryboard", "Root",
                              [&](Storyboard& sb) -> std::shared_ptr<ViewController> {
                                  return std::make_shared<NavigationController>(
                                      sb.instantiateViewControllerWithIdentifier("PostDetail"));
                              });
    Storyboard::registerInitialScene("MainStoryboard", "Root");
    auto sb = Storyboard::storyboardWithName("MainStoryboard");
    ASSERT_NE(sb, nullptr);
    auto detail = std::dynamic_pointer_cast<Detail>(
        sb->instantiateViewControllerWithIdentifier("PostDetail"));
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->awoke);
    EXPECT_EQ(detail->storyboard(), sb);
    EXPECT_EQ(detail->storyboardIdentifier(), "PostDetail");
    // Each call makes a new controller.
    EXPECT_NE(sb->instantiateViewControllerWithIdentifier("PostDetail"), detail);
    auto initial =
        std::dynamic_pointer_cast<NavigationController>(sb->instantiateInitialViewController());
    ASSERT_NE(initial, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<Detail>(initial->topViewController()), nullptr);
    // An unknown identifier gives null, as an unknown storyboard name does.
    EXPECT_EQ(sb->instantiateViewControllerWithIdentifier("Missing"), nullptr);
    EXPECT_EQ(Storyboard::storyboardWithName("NoSuchStoryboard"), nullptr);
}

TEST_F(StoryboardTest, ASeguesDestinationIsPreparedBeforeItAppears) {
    Storyboard::registerScene("MainStoryboard", "TimeLine",
                              [&] { return std::make_shared<List>("list", log); });
    Storyboard::registerScene("MainStoryboard", "PostDetail",
                              [&] { return std::make_shared<Detail>("detail", log); });
    // After the storyboard come the source scene, the segue's identifier and the destination
    // scene. The last two share a name here; in the next segue they differ.
    Storyboard::registerSegue("MainStoryboard", "TimeLine", "PostDetail", "PostDetail",
                              SegueKind::Push);
    Storyboard::registerSegue("MainStoryboard", "TimeLine", "DirectOpenPost", "PostDetail",
                              SegueKind::Modal);
    auto sb = Storyboard::storyboardWithName("MainStoryboard");
    auto list =
        std::dynamic_pointer_cast<List>(sb->instantiateViewControllerWithIdentifier("TimeLine"));
    // The push needs a navigation controller around the list to land in.
    auto nav = std::make_shared<NavigationController>(list);
    auto window = showInWindow(nav);
    // Drops what showing the list logged, so that entry 0 below belongs to the segue.
    log->clear();

    list->performSegueWithIdentifier("PostDetail", 42L);
    advance(1);
    EXPECT_EQ(list->prepared, std::vector<std::string>{"PostDetail"});
    // Stops the test before the fixed indexes below could read past the end of the log.
    ASSERT_GE(log->size(), 3u);
    EXPECT_EQ((*log)[0], "list.prepareForSegue");
    EXPECT_EQ((*log)[1], "detail.viewDidLoad");
    // Searched for rather than indexed, since the list's own disappearing may log in between.
    EXPECT_NE(std::find(log->begin(), log->end(), "detail.viewWillAppear postID=42"), log->end());
    EXPECT_EQ(nav->viewControllers().size(), 2u);

    // Without animation, so the list is on top again before the next segue starts.
    nav->popViewControllerAnimated(false);
    list->performSegueWithIdentifier("DirectOpenPost", 7L);
    advance(1);
    // The list performed the segue, but the controller around it is the one that presents.
    auto presented = std::dynamic_pointer_cast<Detail>(nav->presentedViewController());
    ASSERT_NE(presented, nullptr);
    EXPECT_EQ(presented->postID, 7);

    // Unknown segues do nothing.
    presented->dismissViewControllerAnimated(false);
    list->performSegueWithIdentifier("NoSuchSegue", {});
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    // Still the two known segues: for an unknown one the source is not even asked to prepare.
    EXPECT_EQ(list->prepared.size(), 2u);
}

TEST_F(StoryboardTest, ControlWiredSeguesAskShouldPerformFirst) {
    Storyboard::registerScene("S", "A", [&] { return std::make_shared<List>("a", log); });
    Storyboard::registerScene("S", "B", [&] { return std::make_shared<Detail>("b", log); });
    Storyboard::registerSegue("S", "A", "toB", "B", SegueKind::Modal);
    auto a = std::dynamic_pointer_cast<List>(
        Storyboard::storyboardWithName("S")->instantiateViewControllerWithIdentifier("A"));
    auto window = showInWindow(a);
    a->allow = false;
    // A refusal shows in the result, and nothing is presented.
    EXPECT_FALSE(a->triggerSegue("toB", 1L));
    EXPECT_EQ(a->presentedViewController(), nullptr);
    a->allow = true;
    EXPECT_TRUE(a->triggerSegue("toB", 1L));
    // Holds as soon as triggerSegue returns, with no need to advance the clock.
    EXPECT_NE(a->presentedViewController(), nullptr);
}

TEST_F(StoryboardTest, SendersSayWhatTheyAre) {
    auto button = std::make_shared<Label>(Rect(0, 0, 10, 10));
    button->setTag(3);
    auto screen = std::make_shared<List>("a", log);
    struct Case {
        const char* name;
        SegueSender sender;
        bool view, screen;
        std::optional<std::int64_t> number;
        std::optional<long> tag;
    };
    // Only a view has a tag, and only plain values have a number, a flag counting as 1. The long
    // identifier is 2 to the power of 53 plus 1, which a double cannot hold, so it would come back
    // changed if numbers passed through one.
    const Case cases[] = {
        {"nothing", {}, false, false, std::nullopt, std::nullopt},
        {"a touched view", button, true, false, std::nullopt, 3},
        {"the screen", screen, false, true, std::nullopt, std::nullopt},
        {"an identifier", std::int64_t{9007199254740993}, false, false, 9007199254740993, {}},
        {"a row", 2, false, false, 2, std::nullopt},
        {"a flag", true, false, false, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.sender.view() != nullptr, c.view);
        EXPECT_EQ(c.sender.viewController() != nullptr, c.screen);
        EXPECT_EQ(c.sender.number(), c.number);
        EXPECT_EQ(c.sender.tag(), c.tag);
    }
}

TEST_F(StoryboardTest, NibsMakeTheirObjectsAndWakeThem) {
    struct Cell : View {
        std::shared_ptr<Label> titleLabel;
        bool awoke = false;
        void awakeFromNib() override {
            // Records whether the label was there at the moment of waking, so a nib that woke its
            // objects too early would leave this false.
            awoke = titleLabel != nullptr;  // outlets are connected by then
        }
    };
    // The factory connects the outlets and returns the top-level objects; the nib wakes them
    // afterwards. The label is not in the list, as it belongs to the cell.
    Nib::registerNib("LRVSampleCell", [] {
        auto cell = std::make_shared<Cell>();
        cell->titleLabel = std::make_shared<Label>();
        cell->addSubview(cell->titleLabel);
        return std::vector<std::shared_ptr<Object>>{cell};
    });
    auto nib = Nib::nibWithName("LRVSampleCell");
    ASSERT_NE(nib, nullptr);
    auto cell = nib->instantiateFirst<Cell>();
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->awoke);
    // The first cell is still held, so a different pointer means a new object.
    EXPECT_NE(nib->instantiateFirst<Cell>(), cell);
    EXPECT_EQ(Nib::nibWithName("Missing"), nullptr);
}

TEST_F(StoryboardTest, AContainerCanForwardAppearanceItself) {
    struct Host : LoggingController {
        using LoggingController::LoggingController;
        // Answering false makes the host responsible for telling its children when they appear.
        bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }
    };
    auto host = std::make_shared<Host>("host", log);
    auto child = std::make_shared<LoggingController>("child", log);
    host->addChildViewController(child);
    host->view()->addSubview(child->view());
    // Clears what loading the two views may have logged, so only the appearance is compared.
    log->clear();
    auto window = showInWindow(host);
    // Nothing from the child, although its view is inside the host's and came into the window with
    // it.
    EXPECT_EQ(*log, (Log{"host.viewWillAppear", "host.viewDidAppear"}));
    // The host's part, played by hand: appearing, without animation. The two calls belong
    // together, and viewDidAppear comes with the second.
    child->beginAppearanceTransition(true, false);
    child->endAppearanceTransition();
    EXPECT_EQ(log->back(), "child.viewDidAppear");
}

}  // namespace
