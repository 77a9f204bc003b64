/*
 * Tests the menu from which a member goes on to change the mail address or the password. The menu
 * is given an address and placed on the settings stack, then its two tables are inspected and
 * their rows tapped. A tapped row must open the identification with the right mode and the address
 * passed along.
 */
#include "app/account/SettingMailChangerViewController.h"

#include <gtest/gtest.h>

#include "MailScreensTestSupport.h"
#include "app/account/SettingMailCheckViewController.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

using foundation::localizedString;
using Menu = SettingMailChangerViewController;
using Text = std::optional<std::string>;

class SettingMailChangerViewControllerTest : public mailscreens::MailFixture {
  protected:
    void SetUp() override {
        MailFixture::SetUp();
        menu = make<Menu>(Menu::kStoryboardIdentifier);
        ASSERT_NE(menu, nullptr);
        // The address is set before the menu goes on the stack, so it is there when the view fills
        // its labels.
        menu->setMailAddress("alice@example.com");
        openSettingsStack({menu});
    }
    std::shared_ptr<SettingMailCheckViewController> identification() const {
        // Gives null when another kind of screen is on top, which the caller's assertion turns
        // into a failure.
        return std::dynamic_pointer_cast<SettingMailCheckViewController>(
            navigation->topViewController());
    }

    std::shared_ptr<Menu> menu;
};

TEST_F(SettingMailChangerViewControllerTest, ShowsTheAddressAndTwoEntries) {
    EXPECT_EQ(menu->title(), Text(localizedString("MAIL_ADDRESS_CHANGER_TITLE")));
    EXPECT_EQ(menu->mailLabel1()->text(), Text(localizedString("MAIL_LABEL1")));
    EXPECT_EQ(menu->mailLabel2()->text(), Text("alice@example.com"));
    auto& mail = *menu->mailTableView();
    auto& pass = *menu->passTableView();
    EXPECT_EQ(menu->tableViewNumberOfRowsInSection(mail, 0), 2);
    EXPECT_EQ(menu->tableViewNumberOfRowsInSection(pass, 0), 1);
    // The mail table's second row is the taller one and shows neither text nor arrow of its own,
    // whereas the password table has a single ordinary row.
    EXPECT_EQ(menu->tableViewHeightForRowAtIndexPath(mail, {0, 0}), 44);
    EXPECT_EQ(menu->tableViewHeightForRowAtIndexPath(mail, {0, 1}), 66);
    EXPECT_EQ(menu->tableViewHeightForRowAtIndexPath(pass, {0, 0}), 44);
    auto second = menu->tableViewCellForRowAtIndexPath(mail, {0, 1});
    EXPECT_EQ(second->accessoryType(), ui::TableViewCellAccessoryType::None);
    EXPECT_EQ(second->textLabel()->text().value_or(""), "");
    auto first = menu->tableViewCellForRowAtIndexPath(pass, {0, 0});
    EXPECT_EQ(first->accessoryType(), ui::TableViewCellAccessoryType::DisclosureIndicator);
}

TEST_F(SettingMailChangerViewControllerTest, EachEntryLeadsThroughTheIdentification) {
    struct Case {
        std::string tapped;
        bool address;
        const char* stamp;
    };
    const Case cases[] = {
        {localizedString("MAIL_ADDRESS_CHANGER_TITLE"), true, "5060"},
        // The row under the address changes the address too.
        {"alice@example.com", true, "5060"},
        {localizedString("MAIL_PASSWORD_CHANGER_TITLE"), false, "5070"},
    };
    // Expected counts so far, address at index 0 and password at index 1. The recorder is not
    // cleared between cases, so 5060 is expected once, then twice, and 5070 once.
    std::size_t stamps[] = {0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tapped);
        ASSERT_TRUE(tapOn(*menu, c.tapped));
        advance(1);
        auto check = identification();
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->addressDispFlg(), c.address);
        // Coming from the menu, the identification leads on to a change and not to an account
        // refresh.
        EXPECT_FALSE(check->nextRefresh());
        EXPECT_EQ(check->mailAddress(), Text("alice@example.com"));
        EXPECT_EQ(stampsOf(c.stamp).size(), ++stamps[c.address ? 0 : 1]);
        // The selection must be gone after the tap, so that no row is still highlighted when the
        // member comes back.
        EXPECT_FALSE(menu->mailTableView()->indexPathForSelectedRow());
        // Takes the identification off again, because the next case taps a row of the menu.
        navigation->popViewControllerAnimated(false);
        advance(1);
    }
}

}  // namespace
