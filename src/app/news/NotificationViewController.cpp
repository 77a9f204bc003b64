#include "app/news/NotificationViewController.h"

#include "platform/foundation/Localization.h"

void NotificationViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    // The root of its tab: nothing to close.
    setCustomizeBackBtn(true);
    setTitle(foundation::localizedString("SNS_TAB_MENU_NEWS"));
}

void NotificationViewController::pushHandling(const std::string& type,
                                              std::optional<std::int64_t> withIdentifier) {
    pushHandlingStr_ = type;
    pushParam_identifier_ = withIdentifier;
    setIgnoreReload(true);
}

void NotificationViewController::pushHandling(const std::string& type,
                                              std::optional<std::int64_t> withPostIdentifier,
                                              std::optional<std::int64_t> withCommentIdentifier) {
    pushHandlingStr_ = type;
    pushParam_identifier_ = withPostIdentifier;
    pushParam_identifier2_ = withCommentIdentifier;
    setIgnoreReload(true);
}
