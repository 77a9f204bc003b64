#include "app/timeline/TimelineViewController.h"

#include <cstdint>

#include "app/profile/LRVProfileViewController.h"
#include "app/service/User.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/StoryboardSegue.h"

namespace {

// The identifier a segue was sent with: a number (or its text).
std::int64_t identifierOf(const std::any& sender) {
    if (const auto* value = std::any_cast<std::int64_t>(&sender))
        return *value;
    if (const auto* json = std::any_cast<Json>(&sender))
        return foundation::json::integerFromValue(json);
    return 0;
}

}  // namespace

void TimelineViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    // The root of its tab: nothing to close.
    setCustomizeBackBtn(true);
    setTitle(foundation::localizedString("SNS_TAB_MENU_HOME"));
}

void TimelineViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                             const std::any& sender) {
    if (segue->identifier() == "DirectOpenUser") {
        auto profile =
            std::dynamic_pointer_cast<LRVProfileViewController>(segue->destinationViewController());
        if (!profile)
            return;
        profile->setTransNavi(true);
        profile->setPreviousControllerType(6);
        profile->prepareWithUser(
            User::initWithDictionary(Json{{"identifier", identifierOf(sender)}}), 1);
    }
}
