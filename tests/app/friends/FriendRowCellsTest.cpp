// The two friend rows: their state tables, the member's own row, and pictures that arrive
// late or for a row the cell no longer shows.

#include <gtest/gtest.h>

#include "app/friends/FriendsPorts.h"
#include "app/friends/SettingFriendsListCell.h"
#include "app/service/AddressBookManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/User.h"
#include "app/shell/FriendsPortAdapters.h"
#include "app/social/SettingFriendDetailViewCell.h"
#include "app/uikit/UIButton+LRVUtilities.h"
#include "app/uikit/UIImage+ImageMask.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using graphics::Color;
using testsupport::CannedResponse;

class FriendRowCellsTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;
    // Must be declared before suggestion, whose initialiser reads icons and member from it.
    FriendsPorts ports = FriendsPortAdapters::make();
    std::shared_ptr<SettingFriendDetailViewCell> row =
        std::make_shared<SettingFriendDetailViewCell>(ui::TableViewCellStyle::Default, "Cell");
    std::shared_ptr<SettingFriendsListCell> suggestion = std::make_shared<SettingFriendsListCell>(
        ui::TableViewCellStyle::Default, "Cell", ports.icons, ports.member);

    void SetUp() override {
        Fixture::SetUp();
        service.useForAllEndpoints();
        // Identifier 7 is therefore the member's own throughout these tests, and rows with it hide
        // their button.
        accounttest::becomeMember(7);
        graphics::Image red(8, 8);
        // Steps four bytes a pixel and sets red and alpha, so the first byte of the downloaded
        // icon can be recognised as 255.
        for (std::size_t i = 0; i < red.pixels().size(); i += 4) {
            red.data()[i] = 255;
            red.data()[i + 3] = 255;
        }
        auto png = graphics::encodePNG(red);
        // The body is built from iterators, as PNG data holds zero bytes that would cut off a C
        // string.
        service.route("GET", "/icons/red.png",
                      CannedResponse::text(std::string(png.begin(), png.end()), "image/png"));
    }
    std::string icon() const { return service.url("/icons/red.png"); }

    // A button without a title reads as empty text, so a missing title fails a comparison and does
    // not throw.
    static std::string title(const std::shared_ptr<ui::Button>& button) {
        return button->titleForState(ui::ControlStateNormal).value_or("");
    }
};

TEST_F(FriendRowCellsTest, FriendRowStatesFromSearchEntries) {
    struct Case {
        Json entry;
        std::string title;
        Color colour;
        const char* background;
    };
    // The colour of the Following title in this cell; the suggestion cell uses a slightly
    // different red.
    const Color red(0.87, 0.33, 0.44, 1);
    // Membership is decided before the follow state: the third entry has follow set but is no
    // member, so it still says Invite. Numbers serve as well as booleans, and an entry with
    // neither key counts as someone to invite.
    const std::vector<Case> cases = {
        {{{"identifier", 5}, {"lirvaneUser", true}, {"follow", true}},
         "Following",
         red,
         "btn_follow02.png"},
        {{{"identifier", 5}, {"lirvaneUser", 1}, {"follow", 0}},
         "Follow",
         Color::white(),
         "btn_following.png"},
        {{{"identifier", 5}, {"lirvaneUser", false}, {"follow", true}},
         "Invite",
         Color::white(),
         "btn_following.png"},
        {{{"identifier", "5"}}, "Invite", Color::white(), "btn_following.png"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The cases are const, so the shared display name is added to a copy.
        Json entry = cases[i].entry;
        entry["displayName"] = "Mio";
        // The second number of the index path is the row, which comes back as the button's tag.
        // That is how a tap can be traced to its entry.
        row->setFriendInfo(entry, {0, long(i)});
        auto button = row->userBtn();
        EXPECT_FALSE(button->isHidden()) << i;
        EXPECT_EQ(title(button), cases[i].title) << i;
        EXPECT_EQ(button->titleColorForState(ui::ControlStateNormal), cases[i].colour) << i;
        // The pill stretched between its rounded ends, whatever the button's width.
        EXPECT_EQ(button->backgroundImageForState(ui::ControlStateNormal),
                  LRVUtilities::followButtonBackground(cases[i].background))
            << i;
        EXPECT_TRUE(button->backgroundImageForState(ui::ControlStateNormal).isResizable()) << i;
        EXPECT_EQ(button->tag(), long(i));
        EXPECT_EQ(row->userName()->text(), "Mio");
        EXPECT_EQ(row->userPicture()->image(),
                  graphics::Image::named("info_img_account_photo.png"));
    }
    // The same cell showed its button a moment ago, so hiding has to be set anew for the row.
    row->setFriendInfo({{"identifier", 7}, {"lirvaneUser", true}}, {0, 9});
    EXPECT_TRUE(row->userBtn()->isHidden()) << "the member's own row";
}

TEST_F(FriendRowCellsTest, SuggestionRowStatesAndCount) {
    const Color red(0.88, 0.32, 0.43, 1);
    // The follow state is the number 1 here, and the count of 3 has to appear inside the label's
    // sentence.
    auto user = User::initWithDictionary(
        {{"identifier", 5}, {"displayName", "Ren"}, {"follow", 1}, {"mutualFriendsCount", 3}});
    suggestion->setUser(user, {0, 4});
    EXPECT_EQ(suggestion->nameLabel()->text(), "Ren");
    EXPECT_EQ(suggestion->friendsCountLabel()->text(), "3 friends in common");
    EXPECT_EQ(title(suggestion->followButton()), "Following");
    EXPECT_EQ(suggestion->followButton()->titleColorForState(ui::ControlStateNormal), red);
    auto background = suggestion->followButton()->backgroundImageForState(ui::ControlStateNormal);
    // Insets of 6 on both sides keep the rounded ends of the background from being stretched.
    EXPECT_EQ(background.capInsets().left, 6);
    EXPECT_EQ(background.capInsets().right, 6);
    // All three buttons carry the row number, since any of them may be the one tapped.
    EXPECT_EQ(suggestion->followButton()->tag(), 4);
    EXPECT_EQ(suggestion->nameButton()->tag(), 4);
    EXPECT_EQ(suggestion->iconButton()->tag(), 4);
    EXPECT_FALSE(suggestion->followButton()->isHidden());

    // Zero, a missing count and text that is no number all leave the label empty. The cell showed
    // 3 friends in common just before, so this also proves that the old text is cleared.
    for (const Json& count : {Json(0), Json(), Json("x")}) {
        Json entry = {{"identifier", 6}, {"displayName", "Ao"}};
        // Null stands for a missing key: the entry is then built without a count at all.
        if (!count.is_null())
            entry["mutualFriendsCount"] = count;
        suggestion->setUser(User::initWithDictionary(entry), {0, 1});
        EXPECT_EQ(suggestion->friendsCountLabel()->text(), "") << count;
        // The entry has no follow key, which must bring the button back from Following.
        EXPECT_EQ(title(suggestion->followButton()), "Follow");
        EXPECT_EQ(suggestion->followButton()->titleColorForState(ui::ControlStateNormal),
                  Color::white());
    }
    suggestion->setUser(User::initWithDictionary({{"identifier", 7}}), {0, 2});
    EXPECT_TRUE(suggestion->followButton()->isHidden());
}

TEST_F(FriendRowCellsTest, RowsWithoutAnIconShowTheDefaultMemberIconNotThePreviousFace) {
    // Loads the red icon first, so that there is a previous face that could wrongly stay.
    suggestion->setUser(User::initWithDictionary({{"identifier", 5}, {"iconFile", icon()}}),
                        {0, 0});
    // Without an icon, or with the service's empty text for none, the default member icon;
    // it stands in while the icon comes, too.
    const auto placeholder = ImageMask::defaultUserIcon("sns_usericon_mask.png");
    // An empty placeholder would let the pixel comparisons below pass for a cell that shows
    // nothing.
    ASSERT_FALSE(placeholder.empty());
    // The placeholder stands in during the download, so the icon has arrived once the pixels
    // differ from it.
    ASSERT_TRUE(runUntil([&] {
        return suggestion->iconButton()->backgroundImageForState(ui::ControlStateNormal).pixels() !=
               placeholder.pixels();
    }));
    // Keeps the icon as the cell shows it, not the raw file, for the comparison below.
    const auto red = suggestion->iconButton()->backgroundImageForState(ui::ControlStateNormal);
    for (const Json& entry : {Json{{"identifier", 6}}, Json{{"identifier", 6}, {"iconFile", ""}}}) {
        SCOPED_TRACE(entry.dump());
        // Puts the face back before each entry, or the second entry would start from a cell
        // already showing the default.
        suggestion->setUser(User::initWithDictionary({{"identifier", 5}, {"iconFile", icon()}}),
                            {0, 0});
        suggestion->setUser(User::initWithDictionary(entry), {0, 1});
        const auto shown =
            suggestion->iconButton()->backgroundImageForState(ui::ControlStateNormal);
        EXPECT_EQ(shown.pixels(), placeholder.pixels());
        EXPECT_NE(shown.pixels(), red.pixels());
        // The other cell follows the same rule through setUser(), with its own default picture.
        row->setUser(User::initWithDictionary({{"identifier", 5}, {"iconFile", icon()}}), {0, 0});
        row->setUser(User::initWithDictionary(entry), {0, 1});
        EXPECT_EQ(row->userPicture()->image().pixels(),
                  graphics::Image::named("info_img_account_photo.png").pixels());
    }
}

// An icon that does not come (a member's own, not yet uploaded) leaves the default member
// icon in its place, as the comments show for the same member, not an empty circle.
TEST_F(FriendRowCellsTest, AnIconThatNeverComesLeavesTheDefaultMemberIcon) {
    // The answer is both a 404 and plain text, so there is nothing in it to decode as a picture.
    service.route("GET", "/icons/missing.png",
                  CannedResponse::text("no such icon", "text/plain", 404));
    suggestion->setUser(User::initWithDictionary(
                            {{"identifier", 7}, {"iconFile", service.url("/icons/missing.png")}}),
                        {0, 0});
    // There is no change to wait for when the icon fails, so the test lets time pass and then
    // looks.
    advance(2);
    EXPECT_EQ(suggestion->iconButton()->backgroundImageForState(ui::ControlStateNormal).pixels(),
              ImageMask::defaultUserIcon("sns_usericon_mask.png").pixels());
}

TEST_F(FriendRowCellsTest, DictionaryIconsComeOnTheNextTurnAndOnlyForTheSameRow) {
    // With a dictionary the download is put off to the next turn of the main queue, so nothing has
    // been sent when the call returns.
    row->setFriendInfo({{"identifier", 5}, {"iconFile", icon()}}, {0, 0});
    EXPECT_EQ(service.requestCount(), 0u) << "asked for on the next main-queue turn";
    // Reused for another row before the icon arrives.
    row->setFriendInfo({{"identifier", 6}}, {0, 1});
    const auto placeholder = graphics::Image::named("info_img_account_photo.png");
    EXPECT_EQ(row->userPicture()->image(), placeholder);

    // A user row reused before its late icon keeps the new row's picture; the friend-list
    // cache downloads one at a time, so once a later row has its icon the earlier one came.
    auto other = User::initWithDictionary({{"identifier", 8}, {"iconFile", icon() + "?b"}});
    // The row is reused at once, while the download for identifier 8 is still to come. Its late
    // arrival must not replace the picture of row 4.
    row->setUser(other, {0, 3});
    row->setUser(User::initWithDictionary({{"identifier", 9}}), {0, 4});
    auto later =
        std::make_shared<SettingFriendDetailViewCell>(ui::TableViewCellStyle::Default, "Cell");
    later->setFriendInfo({{"identifier", 5}, {"iconFile", icon()}}, {0, 2});
    // The wait relies on the picture staying empty until the icon comes. The red byte checked next
    // confirms that it is the icon and not a default picture.
    ASSERT_TRUE(runUntil([&] { return !later->userPicture()->image().empty(); }));
    EXPECT_EQ(later->userPicture()->image().pixels()[0], 255);
    // The two are the ?b icon and the one for the later cell.
    EXPECT_EQ(service.requestCount(), 2u) << "the abandoned row asked for nothing";
    EXPECT_EQ(row->userPicture()->image(), placeholder);
}

TEST_F(FriendRowCellsTest, AddressBookRows) {
    // The record alone describes this person: there is no thumbnail yet, so the cell has to supply
    // a picture of its own, 40 by 40.
    AddressBookPerson stranger;
    stranger.record = {{"fullName", "Sato Aki"}, {"lirvaneUserInfoFlag", false}};
    row->setFriendInfoFromAddressbook(stranger, {0, 3});
    EXPECT_EQ(row->userName()->text(), "Sato Aki");
    EXPECT_EQ(title(row->userBtn()), "Invite");
    EXPECT_FALSE(row->userBtn()->isHidden());
    EXPECT_EQ(row->userBtn()->tag(), 3);
    EXPECT_EQ(row->userPicture()->image().size(), graphics::Size(40, 40));

    // Once the contact has a thumbnail it is shown as it is, at its own 4 by 4 size.
    stranger.thumbnail = std::make_shared<graphics::Image>(4, 4);
    row->setFriendInfoFromAddressbook(stranger, {0, 3});
    EXPECT_EQ(row->userPicture()->image(), *stranger.thumbnail);

    // For a contact who is a member, the button follows the nested object, not the top of the
    // record.
    AddressBookPerson member;
    member.record = {{"fullName", "Kato Mio"},
                     {"lirvaneUserInfoFlag", true},
                     {"lirvaneUserInfo", {{"identifier", 5}, {"lirvaneUser", 1}, {"follow", 1}}}};
    row->setFriendInfoFromAddressbook(member, {0, 4});
    EXPECT_EQ(title(row->userBtn()), "Following");
    EXPECT_EQ(row->userPicture()->image().size(), graphics::Size(40, 40));
    // The nested identifier is now the signed-in member's, which hides the button although the
    // contact's name is unchanged.
    member.record["lirvaneUserInfo"] = {{"identifier", 7}, {"lirvaneUser", 1}};
    row->setFriendInfoFromAddressbook(member, {0, 5});
    EXPECT_TRUE(row->userBtn()->isHidden()) << "the member's own contact";
    // The flag still says member, but without a usable object the row falls back to Invite.
    member.record["lirvaneUserInfo"] = "not a dictionary";
    row->setFriendInfoFromAddressbook(member, {0, 6});
    EXPECT_EQ(title(row->userBtn()), "Invite");
}

// Suggested members whose names differ only at their end ("… member 777771", "… member
// 777772") show them whole, set smaller where the follow button leaves the row short, and the
// member's own row, which has no button, gives its name the whole row.
TEST_F(FriendRowCellsTest, SuggestedNamesAlikeAtTheirStartCanBeToldApart) {
    // The cell is in no table, so both it and its content view need a size before layout can place
    // the label.
    suggestion->setFrame({0, 0, 320, 65});
    suggestion->contentView()->setFrame({0, 0, 320, 65});
    struct Case {
        std::int64_t identifier;
        const char* name;
        bool own;
    };
    // Identifier 7 is the signed-in member, whose row has no button and so leaves the name more
    // room.
    for (const Case c :
         {Case{6, "Facebook member 777771", false}, Case{8, "Facebook member 777772", false},
          Case{7, "Facebook member 361504", true}}) {
        SCOPED_TRACE(c.name);
        suggestion->setUser(
            User::initWithDictionary(Json{{"identifier", c.identifier}, {"displayName", c.name}}),
            {1, 0});
        // The label's width depends on whether the button is shown, so it can be measured only
        // after layout.
        suggestion->layoutIfNeeded();
        const auto name = suggestion->nameLabel();
        // Rebuilds the font at the size the label would really draw with, since font() alone gives
        // the size before shrinking.
        const auto shown = name->font().withSize(name->fittingFontSize());
        EXPECT_EQ(shown.pointSize() < 14, !c.own) << "set smaller beside the button";
        // The normal size is 14, and three quarters of that is 10.5.
        EXPECT_GE(shown.pointSize(), 10.5) << "no smaller than three quarters";
        EXPECT_LE(graphics::TextLayout::sizeOfLine(c.name, shown).width, name->bounds().width())
            << "whole";
        // Without a button the label ends at 310 in a cell 320 wide, and beside one at 226, which
        // is 84 less.
        EXPECT_DOUBLE_EQ(name->frame().maxX(), c.own ? 310 : 226);
    }
}

}  // namespace
