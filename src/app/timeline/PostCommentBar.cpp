/*
 * Runs the comment input at the foot of a screen, with its send button and a list of suggestions
 * for the text at the caret. Edits and caret moves ask for suggestions, the answer slides the list
 * in or out, and a picked entry is written back into the text. The list waits one view height
 * below its visible place, so comparing its y with the view's height tells whether it is shown.
 * Keyboard notifications resize the whole view from its resting frame and park the list again, so
 * they must be observed while the bar is in use.
 */
#include "app/timeline/PostCommentBar.h"

#include <algorithm>

#include "app/service/User.h"
#include "app/social/CaretSuggestions.h"
#include "app/social/LRVShareMentionUsersDataSource.h"
#include "app/social/ReplyTextView.h"
#include "app/social/ReplyTextViewInternal.h"
#include "app/uikit/UIColor+LirvaneColor.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

constexpr double kCommentBarFullHeight = PostCommentBar::kHeight;
// The list shows under the navigation bar, where the table starts.
constexpr double kCommentBarListTop = 64;
constexpr double kCommentBarMargin = 6;
constexpr double kCommentBarSendWidth = 58;
constexpr double kCommentBarSuggestionAnimation = 0.1;
constexpr double kCommentBarRestoreDelay = 0.1;

// A missing value or one that is not an object gives an empty rectangle, so the view is then
// fitted as if the keyboard had no height.
graphics::Rect commentBarKeyboardRect(const Json* value) {
    if (!value || !value->is_object())
        return {};
    return {foundation::json::number(*value, "x"), foundation::json::number(*value, "y"),
            foundation::json::number(*value, "width"), foundation::json::number(*value, "height")};
}

// The curve arrives as a number. Anything outside 1 to 3, such as 0, falls back to EaseInOut.
ui::ViewAnimationCurve commentBarKeyboardCurve(const foundation::Notification& notification) {
    switch (static_cast<long>(foundation::json::number(
        notification.userInfo, foundation::kKeyboardAnimationCurveUserInfoKey))) {
        case 1:
            return ui::ViewAnimationCurve::EaseIn;
        case 2:
            return ui::ViewAnimationCurve::EaseOut;
        case 3:
            return ui::ViewAnimationCurve::Linear;
        default:
            return ui::ViewAnimationCurve::EaseInOut;
    }
}

}  // namespace

// The table is held weakly and locked at each use, so the bar does not keep it alive.
PostCommentBar::PostCommentBar(std::shared_ptr<ui::View> root, std::weak_ptr<ui::TableView> table,
                               std::function<void(bool shown)> keyboardShown)
    : root_(std::move(root)), table_(std::move(table)), keyboardShown_(std::move(keyboardShown)) {}

// Construction has two steps because build() calls shared_from_this(), which works only once a
// shared_ptr owns the object. Calling build() from the constructor would throw.
std::shared_ptr<PostCommentBar> PostCommentBar::create(
    const std::shared_ptr<ui::View>& root, std::weak_ptr<ui::TableView> table,
    std::shared_ptr<SignedInMember> member, std::function<void(bool shown)> keyboardShown) {
    auto bar = std::shared_ptr<PostCommentBar>(
        new PostCommentBar(root, std::move(table), std::move(keyboardShown)));
    bar->build(*root, std::move(member));
    return bar;
}

void PostCommentBar::build(ui::View& root, std::shared_ptr<SignedInMember> member) {
    const ui::Rect bounds = root.bounds();
    auto self = shared_from_this();

    mentionUsersDataSource_ = LRVShareMentionUsersDataSource::create(std::move(member));
    mentionUsersDataSource_->setDelegate(self);
    // Parked below the view until there is something to offer.
    searchResultTableView_ = std::make_shared<ui::TableView>(
        ui::Rect(0, bounds.height() + kCommentBarListTop, bounds.width(),
                 bounds.height() - kCommentBarListTop - kCommentBarFullHeight),
        ui::TableViewStyle::Plain);
    LRVShareMentionUsersDataSource::registerCellPrototypes(*searchResultTableView_);
    // One object supplies the rows and receives the taps on them. It passes a picked entry on to
    // this bar, its own delegate.
    searchResultTableView_->setDataSource(mentionUsersDataSource_);
    searchResultTableView_->setDelegate(mentionUsersDataSource_);
    searchResultTableView_->setHidden(true);
    searchResultTableView_->setAccessibilityLabel("Suggestions");
    root.addSubview(searchResultTableView_);

    contentsView_ = std::make_shared<ui::View>(ui::Rect(0, bounds.height() - kCommentBarFullHeight,
                                                        bounds.width(), kCommentBarFullHeight));
    // The flexible top margin keeps the bar at the bottom edge when the root view changes height,
    // so fitToKeyboard() need not move it.
    contentsView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                       ui::ViewAutoresizingFlexibleTopMargin);
    contentsImageView_ =
        std::make_shared<ui::ImageView>(ui::Rect(0, 0, bounds.width(), kCommentBarFullHeight));
    contentsImageView_->setBackgroundColor(graphics::Color::rgb255(34, 34, 38));
    contentsView_->addSubview(contentsImageView_);

    // The three margins are the left edge, the gap before the button and the right edge. In a view
    // 320 wide the text is 320 - 18 - 58 = 244 wide and spans 6 to 250, while the button spans 256
    // to 314.
    textView_ = ReplyTextView::create(
        ui::Rect(kCommentBarMargin, kCommentBarMargin,
                 bounds.width() - 3 * kCommentBarMargin - kCommentBarSendWidth,
                 kCommentBarFullHeight - 2 * kCommentBarMargin));
    textView_->setBackgroundColor(graphics::Color::white());
    textView_->setDelegate(self);
    textView_->textView()->setAccessibilityLabel(foundation::localizedString("COMMENT_INPUT"));
    textView_->setPlaceholder(foundation::localizedString("COMMENT_INPUT"));
    contentsView_->addSubview(textView_);

    // One point lower and two points less high than the text field, so it stays centred beside it.
    writeButton_ = std::make_shared<ui::Button>(
        ui::Rect(bounds.width() - kCommentBarMargin - kCommentBarSendWidth, kCommentBarMargin + 1,
                 kCommentBarSendWidth, kCommentBarFullHeight - 2 * kCommentBarMargin - 2));
    writeButton_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin);
    writeButton_->setTitle(foundation::localizedString("COMMENT_SEND_BUTTON"),
                           ui::ControlStateNormal);
    writeButton_->setTitleColor(graphics::Color::white(), ui::ControlStateNormal);
    writeButton_->setTitleColor(graphics::Color::white(1, 0.4), ui::ControlStateDisabled);
    writeButton_->setBackgroundColor(LirvaneColor::lirvaneColorForBrandPinkColor());
    writeButton_->setAccessibilityLabel(foundation::localizedString("COMMENT_SEND_BUTTON"));
    std::weak_ptr<PostCommentBar> weak = self;
    contentsView_->addSubview(writeButton_);
    root.addSubview(contentsView_);

    // Only created here. It is attached to the view when editing begins and taken off while the
    // suggestions are shown or when editing is over.
    tapGesture_ = std::make_shared<ui::TapGestureRecognizer>();
    // The handler holds the bar weakly because the bar owns the recognizer; a strong reference
    // would keep both alive for good.
    tapGesture_->addHandler([weak](ui::GestureRecognizer&) {
        if (auto screen = weak.lock())
            screen->tapGestureHandler();
    });
}

// Observers, between will-appear and did-disappear.

void PostCommentBar::observeSystem() {
    // A repeated call must not register the handlers twice, or each notification would be handled
    // twice.
    if (observing_)
        return;
    observing_ = true;
    auto& center = foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<PostCommentBar> weak = weak_from_this();
    center.addObserver(this, foundation::kKeyboardWillShowNotification, nullptr,
                       [weak](const foundation::Notification& note) {
                           if (auto screen = weak.lock())
                               screen->keyboardWillShow(note);
                       });
    center.addObserver(this, foundation::kKeyboardWillHideNotification, nullptr,
                       [weak](const foundation::Notification& note) {
                           if (auto screen = weak.lock())
                               screen->keyboardWillHide(note);
                       });
    center.addObserver(this, ui::UIApplicationDidBecomeActiveNotification, nullptr,
                       [weak](const foundation::Notification&) {
                           if (auto screen = weak.lock())
                               screen->didBecameActive();
                       });
    center.addObserver(this, ui::UIApplicationDidEnterBackgroundNotification, nullptr,
                       [weak](const foundation::Notification&) {
                           if (auto screen = weak.lock())
                               screen->didEnterBackground();
                       });
}

void PostCommentBar::stopObservingSystem() {
    if (!observing_)
        return;
    observing_ = false;
    // All four observers were registered under this object, so one call removes them together.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

// Writing.

void PostCommentBar::setSendingCommentEnabled(bool enabled) {
    if (!writeButton_)
        return;
    // Passing true is only a request: a text that is empty or all blanks keeps the button
    // disabled. Passing false disables it whatever the text.
    writeButton_->setEnabled(enabled && textView_ && !foundation::text::isBlank(textView_->text()));
}

// Accepts each proposed change; the reaction follows once the text has changed.
bool PostCommentBar::replyTextView(ReplyTextView&, foundation::Range, const std::string&) {
    return true;
}

void PostCommentBar::replyTextViewDidChange(ReplyTextView& input) {
    setSendingCommentEnabled(true);
    suggestAtCaret(input);
}

void PostCommentBar::replyTextViewDidChangeSelection(ReplyTextView& input) {
    suggestAtCaret(input);
}

// Hands the work to the free function of the same name. The leading :: in the call is needed,
// since the plain name would find this method.
void PostCommentBar::suggestAtCaret(ReplyTextView& input) {
    const std::string text = input.text();
    const auto selection = input.textView()->selectedRange();
    // One edit is reported by the edit and again by its colouring: ask once.
    const std::pair<std::string, std::size_t> asked{text, selection.location};
    // Text and caret are compared together. Two reports of "@a" with the caret at 2 ask once, but
    // moving the caret to 1 asks again although the text is the same.
    if (lastSuggested_ == asked)
        return;
    lastSuggested_ = asked;
    std::weak_ptr<PostCommentBar> weak = weak_from_this();
    ::suggestAtCaret(
        input, *mentionUsersDataSource_,
        [this](const std::string& mention) { replyString_ = mention; },
        [weak](bool any) {
            // The bar may be gone by the time the answer comes.
            auto bar = weak.lock();
            if (!bar)
                return;
            // New rows are loaded before the list slides in, so it does not appear with the
            // previous suggestions. With nothing to offer it is only hidden.
            if (any)
                bar->searchResultTableView_->reloadData();
            bar->searchResultShow(any);
        });
}

void PostCommentBar::replyTextViewDidBeginEditing(ReplyTextView& input) {
    view()->addGestureRecognizer(tapGesture_);
    // No keys rise to place the list against: what the caret stands behind (a click into
    // the text) is offered at once.
    if (!ui::Keyboard::shared().coversScreen())
        suggestAtCaret(input);
}

void PostCommentBar::replyTextViewDidEndEditing(ReplyTextView&) {
    // The list goes with the editing: the next editing asks afresh.
    lastSuggested_.reset();
    // Keys that take no room (a physical keyboard) announce no hiding: what the hiding
    // would undo is undone as editing ends.
    if (ui::Keyboard::shared().isVisible())
        return;
    view()->removeGestureRecognizer(tapGesture_);
    const double height = view()->frame().height();
    ui::Rect list = searchResultTableView_->frame();
    // A y below the view's height means the list is in its visible place. At a height of 600 it
    // goes from 64 to 664, while a list already parked at 664 is left alone, so it cannot drift
    // further down.
    if (list.y() < height) {
        list.origin.y += height;
        searchResultTableView_->setFrame(list);
    }
    searchResultTableView_->setHidden(true);
}

void PostCommentBar::tapGestureHandler() {
    view()->removeGestureRecognizer(tapGesture_);
    // As in UIKit, true makes the field give up editing even if it would refuse.
    view()->endEditing(true);
}

// Must run while the input still has its old frame, as the difference is taken from it. Growing
// from 38 to 56 gives d = -18: the bar's top rises by 18 and its height grows by 18, so its bottom
// edge stays put. The list loses the same 18 and still ends where the bar begins.
void PostCommentBar::replyTextViewWillChangeHeight(ReplyTextView& input, double height) {
    const double d = input.frame().height() - height;
    ui::Rect bar = contentsView_->frame();
    bar.origin.y += d;
    bar.size.height -= d;
    contentsView_->setFrame(bar);
    // The background has no autoresizing mask, so it is fitted to the bar by hand.
    contentsImageView_->setFrame(ui::Rect(0, 0, bar.width(), bar.height()));
    ui::Rect list = searchResultTableView_->frame();
    list.size.height += d;
    searchResultTableView_->setFrame(list);
}

void PostCommentBar::searchResultShow(bool show) {
    auto root = view();
    const double height = root->frame().height();
    // Nothing while the keyboard is down: the view has its keyboard-free height and
    // nothing is being written (keys that take no room leave the height as it is).
    if (height == restingFrame_.height() && !textView_->textView()->isEditing())
        return;
    auto list = searchResultTableView_;
    ui::Rect frame = list->frame();
    if (show) {
        // Already shown: a second shift would push the list off the top. At a height of 400 the
        // first call moves it from 464 to 64, and the next one stops here because 64 is less than
        // 400.
        if (frame.y() < height)
            return;
        frame.origin.y -= height;
        // While the list is up, the recognizer would take a tap on a suggestion as a tap to end
        // editing. It returns when the list goes.
        root->removeGestureRecognizer(tapGesture_);
    } else {
        if (frame.y() >= height)
            return;
        frame.origin.y += height;
        root->addGestureRecognizer(tapGesture_);
    }
    // Set before the animation, so the list is visible while it slides in but disappears at once
    // when it is dismissed.
    list->setHidden(!show);
    ui::View::animateWithDuration(kCommentBarSuggestionAnimation,
                                  [list, frame] { list->setFrame(frame); });
}

void PostCommentBar::mentionUserDataSource(LRVShareMentionUsersDataSource&,
                                           const std::shared_ptr<User>& user) {
    if (!user)
        return;
    // replyString_ is the mention text last reported for the caret by suggestAtCaret(), so it has
    // to be passed on before another request overwrites it.
    textView_->addUserInfo(ReplyTextView::userInfoForMention(*user), replyString_);
    searchResultShow(false);
}

void PostCommentBar::didSelectHastag(const std::string& hashtag) {
    textView_->replaceHashtagAtCursor(hashtag);
    searchResultShow(false);
}

// Sending.

// Keyboard and background.

void PostCommentBar::fitToKeyboard(const foundation::Notification& notification,
                                   double keyboardHeight) {
    auto root = view();
    const double duration = foundation::json::number(
        notification.userInfo, foundation::kKeyboardAnimationDurationUserInfoKey);
    // Frame changes up to the commit are animated with the keyboard's own duration and curve, so
    // view and keyboard move together. The frame itself has its new value at once, and the callers
    // go on to compute with it.
    ui::View::beginAnimations("ResizeForKeyboard");
    ui::View::setAnimationDuration(duration);
    ui::View::setAnimationCurve(commentBarKeyboardCurve(notification));
    ui::Rect frame = root->frame();
    // Always measured from the resting height, not the current one, so keyboards of different
    // heights can follow each other. From 600, a keyboard of 216 gives 384 and a following one of
    // 260 gives 340. A height of 0 restores the full view.
    frame.size.height = restingFrame_.height() - keyboardHeight;
    root->setFrame(frame);
    ui::View::commitAnimations();
    // Suggestions from before the keyboard change are dropped. The table must reload right after,
    // or its rows would no longer match the data source.
    mentionUsersDataSource_->resetDatasource();
    searchResultTableView_->reloadData();
}

void PostCommentBar::keyboardWillShow(const foundation::Notification& notification) {
    auto root = view();
    const ui::Rect end = commentBarKeyboardRect(
        foundation::json::get(notification.userInfo, foundation::kKeyboardFrameEndUserInfoKey));
    const auto superview = root->superview();
    // The root's frame is in its superview's coordinates, so the keyboard's rectangle is converted
    // to them before its height is used. Without a superview it is taken as it came.
    const ui::Rect keyboard = superview ? superview->convertRectFromView(end, nullptr) : end;
    fitToKeyboard(notification, keyboard.height());
    const double height = root->frame().height();
    ui::Rect list = searchResultTableView_->frame();
    // Needs the height already fitted to the keyboard. With a height of 384 and a bar of 50, the
    // list is parked at 448 and is 384 - 64 - 50 = 270 high. Slid up by 384 it covers 64 to 334,
    // exactly down to the bar's top.
    list.origin.y = height + kCommentBarListTop;
    list.size.height = height - kCommentBarListTop - contentsView_->frame().height();
    searchResultTableView_->setFrame(list);
    searchResultTableView_->setHidden(true);
    // Called without a check, so create() must be given a callback that is not empty.
    keyboardShown_(true);
}

void PostCommentBar::keyboardWillHide(const foundation::Notification& notification) {
    fitToKeyboard(notification, 0);
    ui::Rect list = searchResultTableView_->frame();
    // Parked against the restored full height; the old position could lie inside the taller view.
    // The list's own height is worked out again when the keyboard next shows.
    list.origin.y = view()->frame().height() + kCommentBarListTop;
    searchResultTableView_->setFrame(list);
    searchResultTableView_->setHidden(true);
    view()->removeGestureRecognizer(tapGesture_);
    keyboardShown_(false);
}

void PostCommentBar::didEnterBackground() {
    beforeViewFrame_ = view()->frame();
    if (auto table = table_.lock())
        beforeScrollPosition_ = table->contentOffset();
    enterBackground_ = true;
}

void PostCommentBar::didBecameActive() {
    // The app can also become active without having been in the background, and then no frame or
    // scroll position has been saved to go back to.
    if (!enterBackground_)
        return;
    std::weak_ptr<PostCommentBar> weak = weak_from_this();
    foundation::dispatch::after(kCommentBarRestoreDelay, [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        // The frame comes first, so that the scroll position is applied to the table at its
        // restored size.
        self->view()->setFrame(self->beforeViewFrame_);
        if (auto table = self->table_.lock())
            table->setContentOffset(self->beforeScrollPosition_, false);
    });
}

void PostCommentBar::clear() {
    textView_->clearAll();
    // The emptied bar is one line again: left as tall as the comment it sent, it would cover
    // that comment's last lines at the foot of the list until the next edit.
    textView_->returnToMinimumHeight();
    // Otherwise typing the same text again with the caret in the same place would count as already
    // asked, and no suggestions would be offered.
    lastSuggested_.reset();
}
