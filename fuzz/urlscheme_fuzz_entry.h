#pragma once

// One fuzz input: a URL handed to the application (sorted into download tracking, a mail
// link, an action or the Facebook hand-off), the push-contents page names made from it
// and read back, and, when it parses as JSON, a push payload opened by the user. The
// libFuzzer program and the corpus test both call fuzzOneInput.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "app/shell/LRVURLSchemeHandler.h"
#include "app/shell/MainAppDelegate.h"
#include "app/uikit/LRVPushDataManager.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/URL.h"
#include "platform/ui/Application.h"

namespace urlschemefuzz {

inline int fuzzOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto& application = ui::Application::sharedApplication();
    LRVURLSchemeHandler().application(application, text, std::nullopt, Json());
    auto& pages = LRVPushDataManager::sharedHelper();
    if (auto url = foundation::URL::parse(text)) {
        (void)LRVURLSchemeHandler::isDonwloadSourceURLScheme(*url);
        (void)LRVURLSchemeHandler::isRIDDMailLinkURLScheme(*url);
        (void)LRVURLSchemeHandler::isSendPushNotificaitonURLScheme(*url);
    }
    pages.setPushContentsUrl(pages.getPushContentsUrl(text));
    pages.setPushContentsUrl(text);
    if (auto payload = foundation::json::parse(text)) {
        // The application is not active: the push counts as opened by the user.
        MainAppDelegate delegate;
        delegate.pushNotificationHandlerWithApplication(application, *payload);
    }
    return 0;
}

}  // namespace urlschemefuzz
