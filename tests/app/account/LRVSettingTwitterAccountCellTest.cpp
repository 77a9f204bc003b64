// The ready-made Twitter row: its title, the linked name and a switch that only shows it.

#include <gtest/gtest.h>

#include "app/account/LRVSettingTwitterAccountCell.h"
#include "app/uikit/UikitTestSupport.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "support/Screenshots.h"

namespace {

class TwitterAccountCellTest : public uikittest::WindowFixture {};

TEST_F(TwitterAccountCellTest, TheNameDecidesTheSwitchAndTheLogo) {
    LRVSettingTwitterAccountCell cell(ui::TableViewCellStyle::Subtitle,
                                      LRVSettingTwitterAccountCell::kReuseIdentifier);
    EXPECT_EQ(cell.textLabel()->text(),
              std::optional<std::string>(foundation::localizedString("SETTING_MENU_TWITTER")));
    // The switch and the logo follow whether a name is there, not whether it has characters: ""
    // counts as linked and gives a switch that is on with t_logo_ON.png, while nullopt gives off
    // and t_logo.png. The order on, off, on also makes the one cell change its state both ways.
    struct Case {
        std::optional<std::string> name;
        bool on;
        const char* logo;
    };
    const Case cases[] = {{"@lirvane_fan", true, "t_logo_ON.png"},
                          {std::nullopt, false, "t_logo.png"},
                          {"", true, "t_logo_ON.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.value_or("nil"));
        // Disabling the switch first gives the isEnabled check below its meaning: setTwitterName
        // has to enable it again, for a missing name as well as for a present one.
        cell.accountSwitch()->setEnabled(false);
        cell.setTwitterName(c.name);
        EXPECT_EQ(cell.twitterName(), c.name);
        EXPECT_EQ(cell.accountSwitch()->isOn(), c.on);
        EXPECT_TRUE(cell.accountSwitch()->isEnabled());
        EXPECT_TRUE(cell.imageView()->image() == graphics::Image::named(c.logo));
    }
}

TEST_F(TwitterAccountCellTest, ChangingTheSwitchChangesNothing) {
    auto cell = std::make_shared<LRVSettingTwitterAccountCell>(
        ui::TableViewCellStyle::Subtitle, LRVSettingTwitterAccountCell::kReuseIdentifier);
    cell->setFrame({0, 64, 320, 56});
    root->view()->addSubview(cell);
    cell->setTwitterName(std::string("@lirvane_fan"));
    // Layout has to run before the capture and before centreOf reads the switch's place for the
    // tap.
    window->layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 2),
                                               "account/twitter_account_cell.png"));
    // The tap goes through the window as a finger's would, and the linked name must come out of it
    // unchanged.
    window->tap(centreOf(*cell->accountSwitch()));
    EXPECT_EQ(cell->twitterName(), std::optional<std::string>("@lirvane_fan"));
}

}  // namespace
