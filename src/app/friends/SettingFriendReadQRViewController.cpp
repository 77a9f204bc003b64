/*
 * Scans a QR code with the back camera, looks up the member whose identifier it holds and moves on
 * to the result. The views are built first, then the reader and its preview, and each appearance
 * starts the camera, with captureReady opening the gate after a delay. captureFlg_ is that gate:
 * didReadSymbol closes it when it takes a code, and captureReady or lookupFailed opens it again. A
 * successful lookup detaches the delegate and the preview, which the next appearance restores; a
 * failed one leaves both in place and resumes reading.
 */
#include "app/friends/SettingFriendReadQRViewController.h"

#include <algorithm>
#include "app/friends/FriendSearchSupport.h"
#include "app/support/UserDefaultManager.h"
#include "app/uikit/MainTabNavigation.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/CaptureVideoPreviewLayer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Screen.h"

namespace {

using graphics::Color;
using ui::Rect;

// The reader gets the height left between these two: a view 568 high gives 568 - 64 - 60 = 444.
constexpr double kReaderTop = 64;
constexpr double kCommentHeight = 60;
// Between the preview's shorter side and the square of the frame.
constexpr double kFrameMargin = 50;
constexpr std::size_t kLongestIdentifier = 20;
// The service's error code for an identifier no member has.
constexpr long kNoSuchMemberCode = 40;

}  // namespace

SettingFriendReadQRViewController::SettingFriendReadQRViewController(const FriendsPorts& ports)
    : lists_(ports.lists) {}

// Accepts 1 to 20 ASCII digits: "0012" passes, "12a" and a string of 21 digits don't. The empty
// check is needed because std::all_of is true for an empty range. The text is never converted to a
// number, so it can't overflow and leading zeros survive.
bool SettingFriendReadQRViewController::isUserIdentifierText(const std::string& text) {
    return !text.empty() && text.size() <= kLongestIdentifier &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void SettingFriendReadQRViewController::loadView() {
    SNSBaseViewController::loadView();
    auto root = view();
    const ui::Rect bounds = root->bounds();
    const double readerHeight = bounds.height() - kReaderTop - kCommentHeight;
    auto reader = std::make_shared<ui::View>(Rect(0, kReaderTop, bounds.width(), readerHeight));
    reader->setBackgroundColor(Color::black());
    // The preview fills the reader by cropping, so the overflow has to be cut off at the edges.
    reader->setClipsToBounds(true);
    root->addSubview(reader);
    inReaderView_ = reader;
    auto comment = std::make_shared<ui::Label>(
        Rect(16, kReaderTop + readerHeight, bounds.width() - 32, kCommentHeight));
    comment->setFont(graphics::Font::systemFont(13));
    comment->setTextAlignment(ui::TextAlignment::Center);
    comment->setNumberOfLines(2);
    root->addSubview(comment);
    commentLabel_ = comment;
    // The frame the hint speaks of: the preview shaded outside a square, the square outlined.
    std::weak_ptr<ui::View>* shades[] = {&topView_, &leftView_, &rightView_, &bottomView_};
    // The shades are added to the root after the reader, not inside it, so they stay above the
    // preview that is put into the reader later.
    for (auto* shade : shades) {
        auto view = std::make_shared<ui::View>();
        view->setBackgroundColor(Color::black().withAlpha(0.55));
        view->setUserInteractionEnabled(false);
        root->addSubview(view);
        *shade = view;
    }
    auto window = std::make_shared<ui::View>();
    window->setBackgroundColor(Color::clear());
    window->layer().setBorderWidth(2);
    window->layer().setBorderColor(Color::white());
    window->setUserInteractionEnabled(false);
    root->addSubview(window);
    windowView_ = window;
    layoutFrame();
}

// Places the square and its four shades from the reader's frame, in the root's coordinates. For a
// reader of 320 x 444 at y 64 the side is 320 - 100 = 220, so the square starts at (50, 176); top
// and bottom are 112 high, left and right 50 wide. With a shorter side of 100 or less the square
// shrinks to nothing and top and bottom cover the whole reader.
void SettingFriendReadQRViewController::layoutFrame() {
    auto reader = inReaderView();
    auto top = topView(), left = leftView(), right = rightView(), bottom = bottomView();
    auto window = windowView_.lock();
    if (!reader || !top || !left || !right || !bottom || !window)
        return;
    const Rect area = reader->frame();
    const double side = std::max(0.0, std::min(area.width(), area.height()) - kFrameMargin * 2);
    const Rect square(area.x() + (area.width() - side) / 2, area.y() + (area.height() - side) / 2,
                      side, side);
    top->setFrame({area.x(), area.y(), area.width(), square.y() - area.y()});
    bottom->setFrame({area.x(), square.maxY(), area.width(), area.maxY() - square.maxY()});
    left->setFrame({area.x(), square.y(), square.x() - area.x(), side});
    right->setFrame({square.maxX(), square.y(), area.maxX() - square.maxX(), side});
    window->setFrame(square);
}

void SettingFriendReadQRViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    localized();
    auto reader = inReaderView();
    if (reader && ui::Screen::mainScreen().bounds().height() != 568) {
        ui::Rect frame = reader->frame();
        frame.size.height -= 88;
        reader->setFrame(frame);
        // The shades are siblings of the reader and don't follow its new height by themselves.
        layoutFrame();
    }
    capture_ = media::CameraQRReader::create();
    capture_->useBackCamera();
    preview_ = ui::CaptureVideoPreviewLayer::layerWithSession(capture_->session());
    preview_->setVideoGravity(ui::LayerVideoGravity::ResizeAspectFill);
    if (reader) {
        // Taken from the bounds only now, after the height has its final value.
        preview_->setFrame(reader->bounds());
        reader->addSubview(preview_);
    }
    capture_->setDelegate(self<SettingFriendReadQRViewController>());
    setTitle(foundation::localizedString("SETTING_FRIEND_READ_QR_TITLE"));
}

void SettingFriendReadQRViewController::localized() {
    if (auto comment = commentLabel()) {
        comment->setText(foundation::localizedString("SETTING_FRIEND_READ_QR_COMMENT"));
        comment->setAdjustsFontSizeToFitWidth(true);
    }
}

void SettingFriendReadQRViewController::viewWillAppear(bool animated) {
    SNSBaseViewController::viewWillAppear(animated);
    setTransNavi(true);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    // A successful read took the preview away.
    if (auto reader = inReaderView(); reader && preview_ && !preview_->superview())
        reader->addSubview(preview_);
    // Codes seen before captureReady runs are dropped, although the camera is already running.
    captureFlg_ = false;
    capture_->startReading();
    // A weak pointer, so the waiting block doesn't keep a closed screen alive.
    std::weak_ptr<SettingFriendReadQRViewController> weak =
        self<SettingFriendReadQRViewController>();
    foundation::dispatch::after(kArmDelay, [weak] {
        if (auto screen = weak.lock())
            screen->captureReady();
    });
}

void SettingFriendReadQRViewController::viewDidAppear(bool animated) {
    SNSBaseViewController::viewDidAppear(animated);
    ui::ProgressOverlay::dismiss();
}

void SettingFriendReadQRViewController::viewWillDisappear(bool animated) {
    SNSBaseViewController::viewWillDisappear(animated);
    if (auto tabs = MainTabNavigation::of(*this))
        tabs->setTabBarHidden(false);
}

void SettingFriendReadQRViewController::captureReady() {
    captureFlg_ = true;
    // Needed after a successful read, which cleared the delegate.
    capture_->setDelegate(self<SettingFriendReadQRViewController>());
}

void SettingFriendReadQRViewController::didReadSymbol(const std::string& format,
                                                      const std::string& text) {
    if (format != "QRCode" || !captureFlg_)
        return;
    // Closed before anything else, so that further sightings of the same code don't start a second
    // lookup.
    captureFlg_ = false;
    std::weak_ptr<SettingFriendReadQRViewController> weak =
        self<SettingFriendReadQRViewController>();
    // Queued ahead of any restart: lookupFailed also goes through the main queue, so even text
    // rejected at once stops the reader first and starts it afterwards.
    foundation::dispatch::main([weak] {
        if (auto screen = weak.lock())
            screen->capture_->stopReading();
    });
    ui::ProgressOverlay::show();
    // Only a member's identifier goes into the request's path.
    if (!isUserIdentifierText(text)) {
        // Rejected text takes the same path as an identifier the service doesn't know, without a
        // request.
        lookupFailed(foundation::Error("LirvaneQR", kNoSuchMemberCode));
        return;
    }
    lists_->profile(
        text,
        [weak](const Json& JSON) {
            // Stored before the segue is performed, so the entry is in place when the next screen
            // opens. A reply without an account object stores an empty object, replacing the
            // former entry.
            const Json* account = foundation::json::get(JSON, "account");
            UserDefaultManager::sharedManager().setObjectValue(
                UserDefaultManager::removeNullObjectFromDictionary(
                    account && account->is_object() ? *account : Json::object()),
                kAccountInfoKey);
            foundation::dispatch::main([weak] {
                auto screen = weak.lock();
                if (!screen)
                    return;
                // captureFlg_ stays false here, and no more symbols are delivered until the screen
                // appears again.
                screen->capture_->setDelegate({});
                if (screen->preview_)
                    screen->preview_->removeFromSuperview();
                ui::ProgressOverlay::dismiss();
                screen->performSegueWithIdentifier(kResultSegue, screen);
            });
        },
        [weak](const foundation::Error& error) {
            if (auto screen = weak.lock())
                screen->lookupFailed(error);
        });
}

// Shows the error and resumes scanning. The gate opens at once, without the delay used on
// appearance, and delegate and preview need no restoring because only success or closing removes
// them.
void SettingFriendReadQRViewController::lookupFailed(const foundation::Error& error) {
    FriendSearchSupport::showCodeError(error);
    std::weak_ptr<SettingFriendReadQRViewController> weak =
        self<SettingFriendReadQRViewController>();
    foundation::dispatch::main([weak] {
        auto screen = weak.lock();
        if (!screen)
            return;
        screen->captureFlg_ = true;
        screen->capture_->startReading();
    });
}

// Shuts the camera down and detaches this screen from it before the base class handles the close.
void SettingFriendReadQRViewController::tapCloseBtn(const std::shared_ptr<ui::Object>& sender) {
    capture_->stopReading();
    capture_->setDelegate({});
    if (preview_)
        preview_->removeFromSuperview();
    SNSBaseViewController::tapCloseBtn(sender);
}
