/*
 * A like toggle that shows the new state at once and lets the server's answer confirm or undo it.
 * setPost supplies the post and its initial state; setOn is the user's action and sends the
 * request, while show only changes the appearance. The delegate hears of a completed like or of a
 * needed login, not of a failed request.
 */
#include "app/social/LRVLikeButton.h"

#include <cmath>
#include <utility>

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberSession.h"
#include "app/service/Post.h"
#include "app/service/SignedInMember.h"
#include "app/social/LRVLikeButtonDelegate.h"
#include "app/social/LikeManager.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Label.h"

namespace {

const graphics::EdgeInsets kLikeButtonCapInsets{0, 30, 0, 10};

}  // namespace

LRVLikeButton::LRVLikeButton() = default;

LRVLikeButton::LRVLikeButton(const graphics::Rect& frame) : LRVToggleButton(frame) {}

// An image set on the base toggle wins; the bundled picture is used only when that one is empty.
graphics::Image LRVLikeButton::onImage() const {
    const auto image = LRVToggleButton::onImage();
    return image.empty() ? graphics::Image::named("btn_like_on.png") : image;
}

graphics::Image LRVLikeButton::offImage() const {
    const auto image = LRVToggleButton::offImage();
    return image.empty() ? graphics::Image::named("btn_like.png") : image;
}

std::optional<std::string> LRVLikeButton::onText() const {
    return foundation::localizedString("SNS_POST_LIKE_BUTTON_TEXT");
}

// Both states carry the same title, so only the picture and the text colour tell them apart.
std::optional<std::string> LRVLikeButton::offText() const {
    return onText();
}

std::optional<graphics::Color> LRVLikeButton::onTextColor() const {
    return graphics::Color::rgb(0.87, 0.33, 0.44);
}

std::optional<graphics::Color> LRVLikeButton::offTextColor() const {
    return graphics::Color::white(0.6);
}

void LRVLikeButton::setUp() {
    setBackgroundImageResizeInsets(kLikeButtonCapInsets);
    LRVToggleButton::setUp();
    // The card starts the title after the heart the picture draws (its content insets), so
    // the picture's width is not the title's: the button widens to hold the whole title
    // beside the heart, which the toggle's rule (the title alone against the picture's
    // width) leaves cut.
    const auto title = titleForState(ui::ControlStateNormal);
    if (!title)
        return;
    const double width = graphics::TextLayout::sizeOfText(*title, titleLabel()->font(),
                                                          {graphics::TextLayout::unlimited, 35},
                                                          graphics::LineBreakMode::Clip)
                             .width;
    const graphics::EdgeInsets insets = titleEdgeInsets();
    const graphics::EdgeInsets content = contentEdgeInsets();
    // Rounded up so that a fraction of a point does not cut the title. With a text width of 40.3,
    // content insets of 30 and 10 and no title insets, 80.3 becomes 81.
    const double needed =
        std::ceil(width + insets.left + insets.right + content.left + content.right);
    graphics::Rect frame = this->frame();
    // The button only ever grows here; a frame already wide enough keeps its size.
    if (frame.size.width >= needed)
        return;
    frame.size.width = needed;
    setFrame(frame);
    setBackgroundImage(backgroundImageForState(ui::ControlStateNormal), ui::ControlStateNormal);
}

// Calls the base setOn by its qualified name, because this class's own setOn would send a request
// for what is only a change of display.
void LRVLikeButton::show(bool on) {
    setBackgroundImageResizeInsets(kLikeButtonCapInsets);
    LRVToggleButton::setOn(on);
}

// A null post shows the off state and makes later setOn calls do nothing.
void LRVLikeButton::setPost(std::shared_ptr<Post> post) {
    post_ = std::move(post);
    show(post_ && post_->liked());
}

void LRVLikeButton::setOn(bool on) {
    if (!post_)
        return;
    // This branch leaves the display as it was and hands the wanted state to the delegate, if
    // there is one.
    if (LRVAccountManager::currentAccount().isROMUser()) {
        if (auto delegate = delegate_.lock())
            delegate->likeButtonNeedsLogin(*this, on);
        return;
    }
    show(on);
    // Taps stay off while the request runs, so a second one cannot overlap it. Both callbacks must
    // turn them on again, or the button would stay dead.
    setUserInteractionEnabled(false);
    // The callbacks hold the button weakly, so a pending request does not keep it alive, and an
    // answer that arrives after it is gone is dropped.
    std::weak_ptr<LRVLikeButton> weak = self<LRVLikeButton>();
    LikeManager::sendLike(
        member_ ? member_->session() : nullptr, on, post_, std::nullopt,
        [weak](bool liked, std::optional<std::int64_t>) {
            auto button = weak.lock();
            if (!button)
                return;
            // The state from the answer is shown and passed on, even if it differs from the one
            // asked for.
            button->show(liked);
            button->setUserInteractionEnabled(true);
            if (auto delegate = button->delegate())
                delegate->likeButtonDidSelectOn(*button, liked);
        },
        [weak, on](const foundation::Error&) {
            auto button = weak.lock();
            if (!button)
                return;
            // Goes back to the opposite of what was asked: a failed like (on true) shows off
            // again.
            button->show(!on);
            button->setUserInteractionEnabled(true);
        });
}
