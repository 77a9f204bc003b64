/*
 * Finds one of two pages in a storyboard and presents it over a given screen, and ties both links
 * of a link view to that. The tap handlers differ only in the flag they pass; lookup and
 * presentation are shared.
 */
#include "app/points/LRVSurveyLegalPages.h"

#include "app/points/LRVTermsOfUseAndPrivacyPolicyLinkView.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

namespace {

constexpr const char* kStoryboard = "Registration";
constexpr const char* kTermsIdentifier = "LRVTermOfUseViewController";
constexpr const char* kPrivacyIdentifier = "LRVPrivacyViewController";

}  // namespace

void LRVSurveyLegalPages::present(ui::ViewController& presenter, bool privacyPolicy) {
    const char* identifier = privacyPolicy ? kPrivacyIdentifier : kTermsIdentifier;
    // A page that is not registered ends the tap here, before the storyboard is asked to create
    // it.
    if (!ui::Storyboard::hasScene(kStoryboard, identifier))
        return;
    auto storyboard = ui::Storyboard::storyboardWithName(kStoryboard);
    auto page =
        storyboard ? storyboard->instantiateViewControllerWithIdentifier(identifier) : nullptr;
    if (!page)
        return;
    presenter.presentViewController(LRVUtilities::wrapInStandardNavigationController(page), true);
}

void LRVSurveyLegalPages::connect(LRVTermsOfUseAndPrivacyPolicyLinkView& linkView,
                                  const std::shared_ptr<ui::ViewController>& presenter) {
    // The handlers are stored in the link view, which may sit inside the presenter's own view
    // tree, so a strong capture could keep the presenter alive through its own subview.
    std::weak_ptr<ui::ViewController> weak = presenter;
    linkView.setTermsOfUseLinkTapped([weak] {
        if (auto screen = weak.lock())
            present(*screen, false);
    });
    linkView.setPrivacyPolicyLinkTapped([weak] {
        if (auto screen = weak.lock())
            present(*screen, true);
    });
}
