/*
 * Draws a follow toggle and, when it is turned, sends the request and settles on the answer.
 * setUser() and the answers change only the looks, through show(), while setOn() is the path that
 * reaches the service. The button takes no touches between the request and its answer, so a second
 * tap cannot start a competing request. The image and colour getters fall back to built-in looks
 * where the owner set none.
 */
#include "app/profile/LRVFollowButton.h"

#include "app/profile/LRVFollowButtonDelegate.h"
#include "app/profile/LRVProfileSupport.h"
#include "app/service/MemberRelations.h"
#include "app/service/SignedInMember.h"
#include "app/service/User.h"
#include "app/uikit/UIButton+LRVUtilities.h"
#include "platform/foundation/Localization.h"

LRVFollowButton::LRVFollowButton(std::shared_ptr<SignedInMember> member,
                                 std::shared_ptr<MemberRelations> relations)
    : member_(std::move(member)), relations_(std::move(relations)) {}

LRVFollowButton::LRVFollowButton(const graphics::Rect& frame,
                                 std::shared_ptr<SignedInMember> member,
                                 std::shared_ptr<MemberRelations> relations)
    : LRVToggleButton(frame), member_(std::move(member)), relations_(std::move(relations)) {}

void LRVFollowButton::setUser(const std::shared_ptr<User>& user) {
    // Goes through show() and not setOn(), which would send a request for a state that is only
    // being displayed. A null user shows as not followed.
    user_ = user;
    show(user_ && user_->isFollow());
}

void LRVFollowButton::show(bool on) {
    // The qualified call matters: a plain setOn() would land in this class's override and send a
    // request.
    LRVToggleButton::setOn(on);
}

void LRVFollowButton::setOn(bool on) {
    if (!user_ || !member_->isMember())
        return;
    // The wanted state is shown before the answer is in; the callbacks below replace it.
    show(on);
    setUserInteractionEnabled(false);
    // The answer can arrive after the button is gone. The weak pointer lets it be dropped then,
    // instead of keeping the button alive.
    std::weak_ptr<LRVFollowButton> weak = self<LRVFollowButton>();
    relations_->sendFollow(
        on, *user_,
        [weak](bool result, std::int64_t) {
            auto button = weak.lock();
            if (!button)
                return;
            // The service's state may differ from the one asked for, so it is shown anew. The
            // delegate hears of it last, when the button already shows it and takes touches again.
            button->show(result);
            button->setUserInteractionEnabled(true);
            if (auto delegate = button->delegate())
                delegate->followButtonDidSelectOn(result);
        },
        [weak, on](const foundation::Error& error) {
            auto button = weak.lock();
            if (!button)
                return;
            button->show(!on);
            button->setUserInteractionEnabled(true);
            // A refused follow (a member who blocked the member, say) must not look like a
            // button that does nothing.
            LRVProfileSupport::showError(error);
        });
}

void LRVFollowButton::setUp() {
    LRVToggleButton::setUp();
    setAccessibilityLabel(on() ? onText() : offText());
    LRVUtilities::setTouchedColorsAnimated(*this, true);
}

graphics::Image LRVFollowButton::onImage() const {
    auto image = LRVToggleButton::onImage();
    return image.empty() ? graphics::Image::named("btn_follow01_on.png") : image;
}

graphics::Image LRVFollowButton::offImage() const {
    auto image = LRVToggleButton::offImage();
    return image.empty() ? graphics::Image::named("btn_follow01.png") : image;
}

std::optional<std::string> LRVFollowButton::onText() const {
    return foundation::localizedString("SNS_FOLLOW_BUTTON_FOLLOWING");
}

std::optional<std::string> LRVFollowButton::offText() const {
    return foundation::localizedString("SNS_FOLLOW_BUTTON_FOLLOW");
}

std::optional<graphics::Color> LRVFollowButton::onTextColor() const {
    return LRVToggleButton::onTextColor().value_or(graphics::Color::white());
}

std::optional<graphics::Color> LRVFollowButton::offTextColor() const {
    return LRVToggleButton::offTextColor().value_or(graphics::Color::white());
}
