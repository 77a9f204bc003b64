/*
 * Fills one friend cell with three search results in turn and reads its labels, button and picture
 * after each. The signed-in account has id 7, which decides how the last result is shown. Because
 * the same cell is used throughout, as in a scrolling table, each fill must also clear what the
 * one before it left.
 */
#include "app/social/SettingFriendDetailViewCell.h"

#include <gtest/gtest.h>

#include "app/service/LRVAccountTestSupport.h"
#include "app/service/User.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "support/TestFixture.h"

namespace {

class SettingFriendDetailViewCellTest : public testsupport::Fixture {
  protected:
    // The cell is built with the fixture object, before SetUp signs the member in, so it cannot
    // learn the account's id in its constructor.
    std::shared_ptr<SettingFriendDetailViewCell> cell =
        std::make_shared<SettingFriendDetailViewCell>(ui::TableViewCellStyle::Default, "Cell");

    void SetUp() override {
        Fixture::SetUp();
        accounttest::becomeMember(7);
    }
    static std::shared_ptr<User> user(Json dictionary) {
        return User::initWithDictionary(dictionary);
    }
};

TEST_F(SettingFriendDetailViewCellTest, SearchResultsShowNamePublicIdAndState) {
    auto found =
        user({{"identifier", 5}, {"displayName", "Kaori"}, {"lirvaneId", "kaori"}, {"follow", 1}});
    // Membership is set apart from the dictionary. With it, follow = 1 gives "Following"; Ren
    // below has the same follow value without it and gets "Invite".
    found->setIsLirvaneUser(true);
    cell->setUserSearchResultInfo(found, {0, 2});
    EXPECT_EQ(cell->userName()->text(), "Kaori");
    EXPECT_EQ(cell->lirvaneID()->text(), "@kaori");
    EXPECT_EQ(cell->userBtn()->titleForState(ui::ControlStateNormal), "Following");
    // The button's tag carries the row of the index path {0, 2}, here 2.
    EXPECT_EQ(cell->userBtn()->tag(), 2);
    EXPECT_EQ(cell->userPicture()->image(), graphics::Image::named("info_img_account_photo.png"));

    auto other = user({{"identifier", 6}, {"displayName", "Ren"}, {"follow", 1}});
    cell->setUserSearchResultInfo(other, {0, 3});
    // Ren has no public id, so the "@kaori" of the previous fill has to be gone.
    EXPECT_FALSE(cell->lirvaneID()->text());
    EXPECT_EQ(cell->userBtn()->titleForState(ui::ControlStateNormal), "Invite")
        << "not known as a member of the service";

    // Identifier 7 is the signed-in member, and the button is hidden for one's own entry.
    cell->setUserSearchResultInfo(user({{"identifier", 7}, {"displayName", "Me"}}), {0, 4});
    EXPECT_TRUE(cell->userBtn()->isHidden());
}

}  // namespace
