// The own code, the reader on a scripted camera and the result of a read.

#include <gtest/gtest.h>

#include <cstring>

#include "FriendsTestSupport.h"
#include "app/friends/FriendSearchScenes.h"
#include "app/friends/FriendsPorts.h"
#include "app/friends/QREncodeHelper.h"
#include "app/friends/QREncoder.h"
#include "app/friends/SettingFriendReadQRViewController.h"
#include "app/friends/SettingFriendResultQRViewController.h"
#include "app/friends/SettingFriendSearchQRViewController.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/shell/FriendsPortAdapters.h"
#include "app/timeline/ScreenTestSupport.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/CaptureSession.h"
#include "platform/media/QRCodeDecoder.h"
#include "platform/ui/CaptureVideoPreviewLayer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TableView.h"
#include "support/Screenshots.h"
#include "support/ScriptedCamera.h"

namespace {

using testsupport::CannedResponse;
using testsupport::RecordedRequest;

// A camera picture: the code of `text` on a white card in a grey room.
graphics::Image cameraPicture(const std::string& text) {
    // `text` must not be empty: the helper gives no image for an empty text, and its result is
    // dereferenced here. A short text such as "1234" stays at version 2, which makes a picture of
    // 200 pixels a side.
    auto code = *QREncodeHelper::qrMakeImageWithLevel(QREncoder::LevelM, 2, text);
    const int side = 360;
    graphics::Image picture(side, side);
    std::memset(picture.data(), 0x80, std::size_t(side) * side * 4);
    // The card leaves 32 pixels on each side of the code, 4 modules of 8 pixels, as the quiet
    // zone. For a code of 200 pixels the card is 264 wide and starts at (360 - 264) / 2 = 48, so
    // the code starts at 80.
    const int card = code.width() + 64, cardAt = (side - card) / 2;
    for (int y = 0; y < card; ++y)
        std::memset(picture.data() + (std::size_t(cardAt + y) * side + cardAt) * 4, 0xFF,
                    std::size_t(card) * 4);
    // The two images differ in width, so the code is copied row by row, each row to its own offset
    // in the wider picture.
    for (int y = 0; y < code.height(); ++y)
        std::memcpy(picture.data() + (std::size_t(cardAt + 32 + y) * side + cardAt + 32) * 4,
                    code.data() + std::size_t(y) * code.width() * 4, std::size_t(code.width()) * 4);
    return picture;
}

class QRCodeScreensTest : public timelinetest::ScreenFixture {
  protected:
    testsupport::StandInService service;
    std::shared_ptr<testsupport::ScriptedCamera> camera;
    // `follow` is false, so the result screen has a follow to post, and the null `iconFile` shows
    // what becomes of nulls when the account is stored.
    Json account = {
        {"identifier", 1234}, {"displayName", "Kaori"}, {"follow", false}, {"iconFile", nullptr}};

    void SetUp() override {
        ScreenFixture::SetUp();
        service.useForAllEndpoints();
        accounttest::becomeMember(7);
        camera = testsupport::ScriptedCamera::install(false).second;
        // A blank frame holds no code, so a reader opened by a test finds nothing until that test
        // puts a picture in front of the camera.
        camera->setFrame(graphics::Image(40, 40));
        // The wildcard takes a lookup of any identifier, but only 1234 succeeds. Another one, such
        // as 99, gets status 0 and an error, which is the failing lookup. `account` is read when
        // the request arrives, not when the route is set.
        service.route(
            "GET", "/service/accounts/get/v3/token-7/*", [this](const RecordedRequest& r) {
                if (r.path != "/service/accounts/get/v3/token-7/1234")
                    return CannedResponse::json({{"status", 0}, {"error", {{"code", "err.040"}}}});
                return CannedResponse::json({{"status", 1}, {"account", account}});
            });
        service.route(
            "POST", "/service/follows/follow/v2",
            CannedResponse::json({{"status", 1}, {"follows", {{"result", 1}, {"count", 1}}}}));
        service.route("POST", "/service/incentive/add/v1", CannedResponse::json({{"status", 1}}));
        FriendSearchScenes::registerScenes(FriendsPortAdapters::make());
    }
    // Two screens below the own code, as the settings and the menu are.
    std::shared_ptr<SettingFriendSearchQRViewController> openOwnCode() {
        auto own = BaseScreenSupport::instantiate<SettingFriendSearchQRViewController>(
            "UserSettingStoryboard", "SettingSearchQR");
        // The tab's root is position 0 and the plain controller pushed next is position 1, which
        // puts the own code at position 2. Closing a result returns to that position, so the
        // number of screens below matters.
        showInTabs(std::make_shared<ui::ViewController>());
        navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
        navigation->pushViewController(own, false);
        advance(1);
        return own;
    }
    std::size_t requestsTo(const std::string& prefix) {
        std::size_t n = 0;
        // `rfind` with position 0 can match only at the start of the path, so this is a prefix
        // test and not a search. The comparison adds 1 or 0.
        for (const auto& request : service.requests())
            n += request.path.rfind(prefix, 0) == 0;
        return n;
    }
    // Lets the camera deliver frames until `done`, each one read to its end before the next.
    bool film(const std::function<bool()>& done,
              std::source_location caller = std::source_location::current()) {
        return advanceUntil(done, 1.0 / 30, 60, caller);
    }
};

TEST_F(QRCodeScreensTest, TheOwnCodeCarriesTheUserIdentifier) {
    auto own = openOwnCode();
    EXPECT_EQ(own->title(), "QR code");
    EXPECT_TRUE(own->commentBottomLabel()->isHidden());
    auto code = own->qrCodeImageView()->image();
    EXPECT_EQ(code.width(), 200);
    // On its white margin the code reads as the member's identifier.
    graphics::Image padded(264, 264);
    std::memset(padded.data(), 0xFF, std::size_t(264) * 264 * 4);
    for (int y = 0; y < 200; ++y)
        std::memcpy(padded.data() + (std::size_t(32 + y) * 264 + 32) * 4,
                    code.data() + std::size_t(y) * 200 * 4, 800);
    auto symbols = media::QRCodeDecoder::decode(padded);
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0].text, "7");
    window->layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 1),
                                               "friends/qr_own_code.png"));

    // The screen is already showing, so `viewWillAppear` is called by hand to make it draw the
    // code again for the changed account.
    friendstest::becomeDeviceOnly();
    own->viewWillAppear(false);
    auto none = own->qrCodeImageView()->image();
    EXPECT_NE(none, code) << "without an identifier the code says 0";
}

TEST_F(QRCodeScreensTest, ReadThenFollowThenRetakeThenClose) {
    auto own = openOwnCode();
    ASSERT_TRUE(tapOn("Read a friend's code"));
    // A new reader takes no codes during its first 0.1 s, so time must pass before `captureFlg`
    // can be true.
    advance(0.1);
    advance(1);
    auto reader = std::dynamic_pointer_cast<SettingFriendReadQRViewController>(
        navigation->topViewController());
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->captureFlg());
    camera->setFrame(cameraPicture("1234"));
    ASSERT_TRUE(film([&] {
        return std::dynamic_pointer_cast<SettingFriendResultQRViewController>(
                   navigation->topViewController()) != nullptr;
    }));
    // The picture stays in front of the camera while the lookup runs. The reader disarms itself on
    // the first read, so further frames of the same code add no second request.
    EXPECT_EQ(requestsTo("/service/accounts/get/v3/"), 1u);
    // The reader hands the account to the result screen through this user defaults key.
    auto stored = foundation::UserDefaults::standard().objectForKey("readQRCodeAccountInfo");
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["iconFile"], "") << "nulls are stored as empty texts";
    auto result = std::dynamic_pointer_cast<SettingFriendResultQRViewController>(
        navigation->topViewController());
    ASSERT_TRUE(runUntil([&] { return result->title() == "Followed"; }));
    EXPECT_EQ(requestsTo("/service/follows/follow/v2"), 1u);
    advance(1);
    window->layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 1),
                                               "friends/qr_result.png"));

    // Retake: back to a reader that reads again.
    camera->setFrame(graphics::Image(40, 40));
    ASSERT_TRUE(tapOn("Read again"));
    advance(1);
    // Compares pointers: the retake returns to the same reader, not to a new one.
    EXPECT_EQ(navigation->topViewController(), reader);
    EXPECT_TRUE(reader->captureFlg());
    EXPECT_TRUE(reader->previewLayer()->superview()) << "the preview is back";
    window->layoutIfNeeded();
    camera->setFrame(cameraPicture("1234"));
    ASSERT_TRUE(film([&] { return navigation->topViewController() != reader; }));
    result = std::dynamic_pointer_cast<SettingFriendResultQRViewController>(
        navigation->topViewController());
    ASSERT_TRUE(result);
    advance(1);
    // The stack is root, plain controller, own code, reader, result. Closing therefore drops two
    // screens at once, the reader as well as the result.
    result->tapCloseBtn(nullptr);
    advance(1);
    EXPECT_EQ(navigation->topViewController(), own) << "close returns to stack position 2";
}

TEST_F(QRCodeScreensTest, OnlyArmedReadersTakeCodesAndOnlyIdentifiersAreLookedUp) {
    auto own = openOwnCode();
    // Called directly and with no time passing afterwards, so the reader is seen while still
    // unarmed.
    own->goReadQRViewController();
    auto reader = std::dynamic_pointer_cast<SettingFriendReadQRViewController>(
        navigation->topViewController());
    ASSERT_TRUE(reader);
    EXPECT_FALSE(reader->captureFlg()) << "not in the first 0.1 s";
    // Two frames of 1/30 s make about 0.067 s, less than the 0.1 s before arming, so the code is
    // in view but must not be looked up.
    camera->setFrame(cameraPicture("1234"));
    advance(1.0 / 30);
    advance(1.0 / 30);
    window->layoutIfNeeded();
    // The frame the hint speaks of: shades above, below and beside a square on the preview.
    const ui::Rect preview = reader->inReaderView()->frame();
    const ui::Rect top = reader->topView()->frame(), bottom = reader->bottomView()->frame();
    const ui::Rect left = reader->leftView()->frame(), right = reader->rightView()->frame();
    EXPECT_EQ(top.y(), preview.y());
    EXPECT_EQ(bottom.maxY(), preview.maxY());
    EXPECT_GT(left.width(), 0);
    EXPECT_EQ(left.width(), right.width());
    EXPECT_EQ(right.x() - left.maxX(), bottom.y() - top.maxY()) << "the window is square";
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 1),
                                               "friends/qr_reader.png"));
    // The code is taken away before the reader arms, so from here on only the direct calls of
    // `didReadSymbol` supply symbols.
    camera->setFrame(graphics::Image(40, 40));
    reader->didReadSymbol("QRCode", "1234");
    EXPECT_EQ(requestsTo("/service/accounts/"), 0u);
    advance(0.1);
    ASSERT_TRUE(reader->captureFlg());
    reader->didReadSymbol("EAN13", "1234");
    EXPECT_TRUE(reader->captureFlg()) << "other formats are ignored";

    // A path, a letter among digits, an empty text and 21 digits are all refused. Each one disarms
    // the reader for a while, and the loop waits until it is armed again, since an unarmed reader
    // would drop the next text unchecked. Twenty digits are still accepted, as checked below.
    for (const char* text : {"../../x", "12a", "", "123456789012345678901"}) {
        ASSERT_TRUE(reader->captureFlg());
        reader->didReadSymbol("QRCode", text);
        EXPECT_FALSE(reader->captureFlg());
        ASSERT_TRUE(runUntil([&] { return reader->captureFlg(); })) << text;
    }
    EXPECT_EQ(requestsTo("/service/accounts/"), 0u) << "nothing but digits reaches the path";
    EXPECT_TRUE(SettingFriendReadQRViewController::isUserIdentifierText("12345678901234567890"));

    // A lookup that fails re-arms the reader.
    reader->didReadSymbol("QRCode", "99");
    ASSERT_TRUE(runUntil([&] { return requestsTo("/service/accounts/") == 1; }));
    ASSERT_TRUE(runUntil([&] { return reader->captureFlg(); }));
}

TEST_F(QRCodeScreensTest, AlreadyFollowedAndUnknownMembers) {
    // The result screen takes its account from user defaults, so it can be tested without a reader
    // or camera by storing one first.
    foundation::UserDefaults::standard().setObject(
        Json{{"identifier", 55}, {"follow", true}, {"displayName", ""}}, "readQRCodeAccountInfo");
    auto result = BaseScreenSupport::instantiate<SettingFriendResultQRViewController>(
        "UserSettingStoryboard", "SettingFriendResultQR");
    showInTabs(result);
    EXPECT_EQ(result->title(), "Already following");
    // Gives a wrongly sent follow request time to arrive before the count is checked.
    advance(1);
    EXPECT_EQ(requestsTo("/service/follows/"), 0u);

    // An account without an `identifier` counts as not found, and the screen says so in an alert.
    foundation::UserDefaults::standard().setObject(Json{{"displayName", "x"}},
                                                   "readQRCodeAccountInfo");
    auto unknown = BaseScreenSupport::instantiate<SettingFriendResultQRViewController>(
        "UserSettingStoryboard", "SettingFriendResultQR");
    showInTabs(unknown);
    ASSERT_TRUE(KVTCustomAlertView::currentAlertView());
    EXPECT_EQ(KVTCustomAlertView::currentAlertView()->message(),
              "The member of this code could not be found.");
}

}  // namespace
