/*
 * Builds a profile header, fills it from a user and fits its height to the self-introduction.
 * setUser() passes the user to three overridable setters; the introduction's setter also resizes
 * its label, and sizeFit() derives the header's height from that label, so it belongs after
 * setUser(). Taps on the icon open a preview, while taps on links are split between hashtags,
 * which go to the info delegate, and other links, which the label may follow.
 */
#include "app/social/LRVProfileBaseView.h"

#include "app/service/User.h"
#include "app/social/LRVProfileInfoDelegate.h"
#include "app/social/PreviewImageView.h"
#include "app/support/NSMutableAttributedString+LRVHashtag.h"
#include "app/uikit/UIColor+LirvaneColor.h"
#include "app/uikit/UILabel+LRVUtilities.h"
#include "app/uikit/URLLinkManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {

using graphics::Color;
using graphics::Font;
using ui::Rect;

// A search limited to position 0 is a prefix test; the second pattern is the full-width number
// sign in its three UTF-8 bytes.
bool isHashtag(const std::string& text) {
    return text.rfind("#", 0) == 0 || text.rfind("\xEF\xBC\x83", 0) == 0;
}

}  // namespace

LRVProfileBaseView::LRVProfileBaseView(const Rect& frame) : ui::View(frame) {
    auto icon = std::make_shared<ui::Button>(Rect(10, 15, 70, 70));
    icon->setAccessibilityLabel("Profile picture");
    icon->setClipsToBounds(true);
    icon->addTarget(this, &LRVProfileBaseView::pressProfileButton, ui::ControlEventTouchUpInside);
    addSubview(icon);
    // The fields are weak: the view tree keeps the subviews alive, and an accessor returns null
    // once its subview is gone.
    profileImageButton_ = icon;
    auto name = std::make_shared<ui::Label>(Rect(92, 24, frame.width() - 102, 22));
    name->setFont(Font::boldSystemFont(18));
    name->setTextColor(Color::white());
    name->setBackgroundColor(Color::clear());
    LRVUtilities::fitMemberName(*name);
    addSubview(name);
    nameLabel_ = name;
    auto lirvaneId = std::make_shared<ui::Label>(Rect(92, 50, frame.width() - 102, 16));
    lirvaneId->setFont(Font::systemFont(12));
    lirvaneId->setTextColor(Color::white(0.85));
    lirvaneId->setBackgroundColor(Color::clear());
    addSubview(lirvaneId);
    lirvaneIdLabel_ = lirvaneId;
    auto introduction = std::make_shared<ui::LinkLabel>(Rect(10, 95, frame.width() - 20, 0));
    introduction->setNumberOfLines(0);
    introduction->setFont(Font::systemFont(12));
    introduction->setTextColor(Color::white());
    addSubview(introduction);
    selfIntroductionLabel_ = introduction;
}

void LRVProfileBaseView::awakeFromNib() {
    ui::View::awakeFromNib();
    // The link delegate is set here and not in the constructor, so a header made in code hears of
    // link taps only after this has run.
    if (auto label = selfIntroductionLabel()) {
        label->setEnabledTextCheckingTypes(ui::LinkLabel::TextCheckingTypeLink);
        label->setLinkColor(LirvaneColor::lirvaneColorForBrandPinkColor());
        label->setDelegate(self<LRVProfileBaseView>());
    }
    localize();
}

void LRVProfileBaseView::setUser(const std::shared_ptr<User>& user) {
    user_ = user;
    // A null user leaves the labels as they are, but the icon's preview then does nothing.
    if (!user)
        return;
    setNameLabelTextWithUser(*user);
    setLirvaneIdLabelTextWithUser(*user);
    setSelfIntroductionLabelWithUser(*user);
}

void LRVProfileBaseView::setNameLabelTextWithUser(const User& user) {
    nameLabel()->setText(user.displayName());
}

void LRVProfileBaseView::setLirvaneIdLabelTextWithUser(const User& user) {
    // An ID of "abc" shows as "@abc"; without an ID the label's text is cleared.
    lirvaneIdLabel()->setText(user.lirvaneId() ? foundation::format("@%@", *user.lirvaneId())
                                               : std::optional<std::string>());
}

void LRVProfileBaseView::setSelfIntroductionLabelWithUser(const User& user) {
    auto label = selfIntroductionLabel();
    Rect frame = label->frame();
    // Gives the text ample room to wrap; sizeToFit() below then cuts the label to the height the
    // text needs.
    frame.size.height = 1000;
    label->setFrame(frame);
    const std::string cleaned =
        URLLinkManager::getStringForAttributedString(user.displayDescription());
    graphics::AttributedString text(cleaned);
    // The links are worked out on the same cleaned string the label shows, so that their positions
    // match its characters.
    NSMutableAttributedString_LRVHashtag::setHastagLinkToOriginalText(text, cleaned);
    label->setAttributedText(text);
    label->sizeToFit();
}

void LRVProfileBaseView::sizeFit() {
    Rect frame = this->frame();
    frame.size.height = heightForFrame();
    setFrame(frame);
}

// The bottom of the introduction plus a margin of 15: a label at y 95 that is 40 high gives 150.
double LRVProfileBaseView::heightForFrame() {
    auto label = selfIntroductionLabel();
    return label->frame().y() + label->frame().height() + 15;
}

void LRVProfileBaseView::pressProfileButton() {
    previewIcon(profileImageButton(), user_);
}

void LRVProfileBaseView::previewIcon(const std::shared_ptr<ui::Button>& icon,
                                     const std::shared_ptr<User>& user) {
    if (!icon || !user || !user->iconFileFullsize())
        return;
    const auto image = icon->imageForState(ui::ControlStateNormal);
    if (image.empty())
        return;
    PreviewImageView::showWithImages({image}, {*user->iconFileFullsize()});
}

bool LRVProfileBaseView::linkLabelShouldFollowLink(ui::LinkLabel&, const std::string& url) {
    // A link of "%23cat" becomes "#cat" and goes to the delegate; a URL that cannot be decoded is
    // judged as it stands.
    const std::string decoded = foundation::percentEncoding::decoded(url).value_or(url);
    if (!isHashtag(decoded))
        return true;
    if (auto delegate = infoDelegate())
        delegate->profileInfoDidSelectHashtag(decoded);
    // A hashtag is not a real address, so the label must not follow it, even when no delegate is
    // there to take it.
    return false;
}
