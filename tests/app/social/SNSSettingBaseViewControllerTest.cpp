/*
 * Checks the navigation bar, language, overlay and dismissal helpers of a social settings screen
 * by driving a real screen inside a window. The fixture makes the screen the root of a navigation
 * controller, so titles and bar buttons can be read back from its navigation item and pushes and
 * presentations have a stack to act on. System version and languages are fed in through the shared
 * configuration before the screen is asked about them. The phone number is shared by separate
 * screen objects, so what one sets the other reads.
 */
#include "app/social/SNSSettingBaseViewController.h"

#include <gtest/gtest.h>

#include "app/uikit/UikitTestSupport.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Locale.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressOverlay.h"

namespace {

using SettingScreen = SNSSettingBaseViewController;

class SNSSettingBaseViewControllerTest : public uikittest::WindowFixture {
  protected:
    // The base set-up has to run first, because the window used on the last line comes from it.
    void SetUp() override {
        WindowFixture::SetUp();
        screen = std::make_shared<SettingScreen>();
        navigation = std::make_shared<ui::NavigationController>(screen);
        window->setRootViewController(navigation);
    }
    // The version is written to the shared configuration and not to the screen, so one screen can
    // be asked again after each change.
    static void setSystemVersion(const std::string& version) {
        foundation::Config::shared().set("device.systemVersion", version);
    }
    // A missing bar item gives null here, so a comparison on it fails as an ordinary expectation
    // instead of dereferencing nothing.
    std::shared_ptr<ui::View> itemView(const std::shared_ptr<ui::BarButtonItem>& item) {
        return item ? item->customView() : nullptr;
    }

    std::shared_ptr<SettingScreen> screen;
    std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(SNSSettingBaseViewControllerTest, IsIOS6ReadsTheMajorVersion) {
    const std::pair<const char*, bool> table[] = {
        {"5.1.1", false}, {"6.1", true}, {"7.0", true}, {"10.3", true}, {"", false}, {"x", false},
    };
    for (const auto& [version, answer] : table) {
        setSystemVersion(version);
        EXPECT_EQ(screen->isIOS6(), answer) << version;
    }
}

TEST_F(SNSSettingBaseViewControllerTest, LanguageTestsTakeTheWholeFirstPreferredLanguage) {
    struct Case {
        std::vector<std::string> languages;
        bool ja, en, fr;
    };
    // Only an exact tag in first place matches. "ja-JP" and "fr-CA" fail because of their region
    // suffix, and "jp" is not the tag looked for. With {"en", "ja"} only the English test is true,
    // and with {"de", "fr"} French is not seen because it comes second.
    const Case cases[] = {
        {{"ja"}, true, false, false},        {{"ja-JP"}, false, false, false},
        {{"jp"}, false, false, false},       {{"en", "ja"}, false, true, false},
        {{"fr"}, false, false, true},        {{"fr-CA"}, false, false, false},
        {{"de", "fr"}, false, false, false},
    };
    for (const Case& c : cases) {
        foundation::Config::shared().set("languages", c.languages);
        // Taking the front is valid only because each row lists at least one language.
        std::string name = c.languages.front();
        EXPECT_EQ(screen->isLocaleJP(), c.ja) << name;
        EXPECT_EQ(screen->isLocaleEN(), c.en) << name;
        EXPECT_EQ(screen->isLocaleFR(), c.fr) << name;
    }
}

// The title is the one every other bar shows, whatever the system: white bold 20 where the
// text fits, set smaller only for a text that does not (a long French title).
TEST_F(SNSSettingBaseViewControllerTest, TheTitleLabelIsTheOneEveryBarShows) {
    struct Case {
        const char* version;
        const char* title;
        bool fits;
    };
    const Case cases[] = {{"7.0", "Account", true},
                          {"5.1.1", "Terms of use", true},
                          {"7.0", "Vérification du numéro de téléphone", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        setSystemVersion(c.version);
        screen->setNavigationBarTitle(c.title);
        // The title view is held as a general view, so the cast also proves that it is a label.
        // The assertion stops the test before the null pointer would be used below.
        auto label = std::dynamic_pointer_cast<ui::Label>(screen->navigationItem()->titleView());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->frame(), ui::Rect(0, 0, 220, 44));
        EXPECT_EQ(label->font(), graphics::Font::boldSystemFont(20));
        EXPECT_EQ(label->textColor(), graphics::Color::white());
        EXPECT_EQ(label->text(), std::optional<std::string>(c.title));
        // The nominal font stays at 20 for every row. Shrinking shows only in the fitting size,
        // which drops below 20 when the text is too wide for the 220 point frame.
        if (c.fits)
            EXPECT_EQ(label->fittingFontSize(), 20);
        else
            EXPECT_LT(label->fittingFontSize(), 20);
    }
    EXPECT_FALSE(screen->title()) << "the screen's own title stays unset";
}

// The steps build on each other: each getter installs its button in the bar as well as returning
// it, so the expectations describe the bar after all the calls so far.
TEST_F(SNSSettingBaseViewControllerTest, BarButtonsWithoutActionsKeptInBackButton) {
    auto back = screen->getNavigationBarBackBtn();
    EXPECT_EQ(back->frame(), ui::Rect(5, 2, 40, 40));
    EXPECT_EQ(itemView(screen->navigationItem()->leftBarButtonItem()), back);
    EXPECT_EQ(back->allControlEvents(), 0u) << "no action of its own";
    // The close button goes to the right and leaves the back arrow on the left, yet it takes over
    // the one backButton() slot.
    auto close = screen->getNavigationBarCloseBtn();
    EXPECT_EQ(itemView(screen->navigationItem()->leftBarButtonItem()), back);
    EXPECT_EQ(itemView(screen->navigationItem()->rightBarButtonItem()), close);
    EXPECT_EQ(screen->backButton(), close);
    EXPECT_FALSE(close->imageForState(ui::ControlStateNormal).empty());

    // The next button replaces close on the right. It sits inside a container, so the bar item's
    // custom view is the container and the button has to be found through its superview.
    auto next = screen->getNavigationBarNextBtn();
    auto container = itemView(screen->navigationItem()->rightBarButtonItem());
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(next->superview(), container);
    EXPECT_DOUBLE_EQ(container->frame().width(), 40);
    // The button is centred in its container: half of the width of 40 gives x = 20, and y is half
    // of whatever height the container has.
    EXPECT_EQ(next->center(), (ui::Point{20, container->frame().height() / 2}));
    EXPECT_EQ(next->titleLabel()->font(), graphics::Font::systemFont(12));

    // The placeholders replace both items set above. They are hidden but keep a 30 by 30 frame.
    screen->setNavigationBarLeftDummy();
    screen->setNavigationBarRightDummy();
    for (const auto& item : {screen->navigationItem()->leftBarButtonItem(),
                             screen->navigationItem()->rightBarButtonItem()}) {
        auto placeholder = itemView(item);
        ASSERT_NE(placeholder, nullptr);
        EXPECT_TRUE(placeholder->isHidden());
        EXPECT_EQ(placeholder->frame(), ui::Rect(0, 0, 30, 30)) << "the back arrow's size";
    }
}

TEST_F(SNSSettingBaseViewControllerTest, DisabledLookAndTheSharedPhoneNumber) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    SettingScreen::disableBtn(*button);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_DOUBLE_EQ(button->alpha(), 0.75);
    SettingScreen::enableBtn(*button);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_DOUBLE_EQ(button->alpha(), 1.0);

    // The second screen writes last, so both screens must then read "hash-2". The first
    // expectation needs the shared number to be unset when the test begins.
    auto other = std::make_shared<SettingScreen>();
    EXPECT_FALSE(screen->getSPhoneNumber());
    screen->setSPhoneNumber(std::string("hash-1"));
    other->setSPhoneNumber(std::string("hash-2"));
    EXPECT_EQ(screen->getSPhoneNumber(), std::optional<std::string>("hash-2"));
    EXPECT_EQ(other->getSPhoneNumber(), std::optional<std::string>("hash-2"));
}

TEST_F(SNSSettingBaseViewControllerTest, NavigationOverlayAndScreen) {
    screen->view();
    EXPECT_EQ(screen->view()->backgroundColor(), graphics::Color::rgb255(240, 240, 240));
    EXPECT_TRUE(screen->isScreenSize4Inch());
    screen->showProgressOverlayWithNoInteractive();
    // The overlay is reached through a shared view and not through the screen, so the dismissal
    // below is checked on that same shared state.
    EXPECT_EQ(ui::ProgressOverlay::sharedView()->maskType(), ui::ProgressOverlayMaskType::Gradient);
    screen->dismissProgressOverlayWithInteractiveOn();
    EXPECT_FALSE(ui::ProgressOverlay::isVisible());

    // back() must pop the pushed screen from the stack it is in, which leaves the root screen on
    // top. The stack is read only after time has been advanced.
    auto pushed = std::make_shared<SettingScreen>();
    navigation->pushViewController(pushed, false);
    pushed->back();
    advance(1);
    EXPECT_EQ(navigation->topViewController(), screen);

    // close() is called on the screen inside the presented navigation controller, yet it must
    // dismiss that whole controller from the one presenting it.
    auto presented = std::make_shared<SettingScreen>();
    auto presentedNavigation = std::make_shared<ui::NavigationController>(presented);
    navigation->presentViewController(presentedNavigation, false);
    presented->close();
    advance(1);
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
}

}  // namespace
