#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/View.h"

// The centred sentence of the shop application screens with the terms-of-use and
// privacy-policy links; the host screen shows the matching page in the blocks. The
// links never leave the application.
class LRVTermsOfUseAndPrivacyPolicyLinkView : public ui::View, public ui::LinkLabelDelegate {
  public:
    using Block = std::function<void()>;

    LRVTermsOfUseAndPrivacyPolicyLinkView() = default;
    explicit LRVTermsOfUseAndPrivacyPolicyLinkView(const graphics::Rect& frame) : ui::View(frame) {}
    ~LRVTermsOfUseAndPrivacyPolicyLinkView() override;

    // Builds the sentence and its label once.
    void awakeFromNib() override;

    void setTermsOfUseLinkTapped(Block block) { termsOfUseLinkTapped_ = std::move(block); }
    void setPrivacyPolicyLinkTapped(Block block) { privacyPolicyLinkTapped_ = std::move(block); }
    std::shared_ptr<ui::LinkLabel> label() const { return label_.lock(); }

    bool linkLabelShouldFollowLink(ui::LinkLabel& label, const std::string& url) override;

  private:
    Block termsOfUseLinkTapped_;
    Block privacyPolicyLinkTapped_;
    std::weak_ptr<ui::LinkLabel> label_;
};
