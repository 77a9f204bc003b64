#pragma once

#include <memory>

namespace ui {
class ViewController;
}
class LRVTermsOfUseAndPrivacyPolicyLinkView;

// The terms-of-use and privacy pages of the shop application screens, shown over the
// screen whose link sentence was tapped. The pages belong to the account screens and are
// found by their storyboard identifiers.
class LRVSurveyLegalPages {
  public:
    // Presents the terms of use (or the privacy policy) wrapped in a standard navigation
    // controller, animated; nothing when the page is not registered.
    static void present(ui::ViewController& presenter, bool privacyPolicy);
    // Makes the sentence's links present the pages over `presenter` while it exists.
    static void connect(LRVTermsOfUseAndPrivacyPolicyLinkView& linkView,
                        const std::shared_ptr<ui::ViewController>& presenter);
};
