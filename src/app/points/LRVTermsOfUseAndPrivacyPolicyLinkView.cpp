/*
 * Builds a localized sentence in which two phrases are links, and turns a tap on either into a
 * call of the block set for it. The link addresses are internal markers whose last path part names
 * the page. awakeFromNib makes the label and becomes its delegate, and the label's question
 * whether to follow a link is where taps arrive.
 */
#include "app/points/LRVTermsOfUseAndPrivacyPolicyLinkView.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Utf16.h"
#include "platform/graphics/AttributedString.h"

namespace {

constexpr const char* kLinkBase = "attributedlabel://link";

}  // namespace

// The label can outlive this view if someone else holds it, so it must not keep pointing here.
LRVTermsOfUseAndPrivacyPolicyLinkView::~LRVTermsOfUseAndPrivacyPolicyLinkView() {
    if (auto label = label_.lock())
        label->setDelegate(nullptr);
}

void LRVTermsOfUseAndPrivacyPolicyLinkView::awakeFromNib() {
    ui::View::awakeFromNib();
    // A second call would otherwise stack another label over the first.
    if (label_.lock())
        return;
    std::string terms = foundation::localizedString("RIDD_SENDMAIL_TERMS");
    std::string privacy = foundation::localizedString("RIDD_SENDMAIL_PRIVACY");
    std::string sentence = foundation::format(
        foundation::localizedString("RIDD_SENDMAIL_TERMS_PRIVACY_FORMAT"), terms, privacy);

    graphics::AttributedString text(sentence);
    text.setParagraphStyle({graphics::TextAlignment::Center, graphics::LineBreakMode::WordWrap});
    // Only the first occurrence of each becomes a link; a text that is not there gets none.
    auto link = [&](const std::string& part, const char* name) {
        // The range is found in the finished sentence, since a translation may put the two phrases
        // in either order and at any position. It is counted in UTF-16 units.
        auto range = foundation::utf16::rangeOf(sentence, part);
        if (range.location != foundation::NotFound)
            text.setLink(std::string(kLinkBase) + "/" + name, {range.location, range.length});
    };
    link(terms, "termsofuse");
    link(privacy, "privacypolicy");

    auto label = std::make_shared<ui::LinkLabel>(bounds());
    label->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                               ui::ViewAutoresizingFlexibleHeight);
    label->setLinkUnderlineStyle(graphics::UnderlineStyle::Single);
    label->setLinkColor(graphics::Color::gray());
    label->setBackgroundColor(graphics::Color::clear());
    label->setNumberOfLines(0);
    label->setAttributedText(text);
    label->setAccessibilityLabel(sentence);
    addSubview(label);
    label_ = label;
    label->setDelegate(self<LRVTermsOfUseAndPrivacyPolicyLinkView>());
}

bool LRVTermsOfUseAndPrivacyPolicyLinkView::linkLabelShouldFollowLink(ui::LinkLabel&,
                                                                      const std::string& url) {
    std::string last = url.substr(url.find_last_of('/') + 1);
    if (last == "termsofuse" && termsOfUseLinkTapped_)
        termsOfUseLinkTapped_();
    else if (last == "privacypolicy" && privacyPolicyLinkTapped_)
        privacyPolicyLinkTapped_();
    // Refuses the link whether or not a block ran, so the label does not try to open the marker
    // address.
    return false;
}
