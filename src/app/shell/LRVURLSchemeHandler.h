#pragma once

#include <optional>
#include <string>

#include "platform/foundation/JsonFwd.h"

namespace foundation {
class URL;
}
namespace ui {
class Application;
}

// Sorts a URL handed to the application: the return from the download-tracking page, a
// shop questionnaire's mail link, an action for the social part (posted as
// "kLRVURLSchemeHandlerNotificationDidOpenURLScheme", which the root scenes route), or
// anything else for the Facebook client. Keeps no state: one instance per URL.
class LRVURLSchemeHandler {
  public:
    bool application(ui::Application& application, const std::string& openURL,
                     const std::optional<std::string>& sourceApplication, const Json& annotation);

    // lirvane://donwloadtracking/… with at least two path components.
    static bool isDonwloadSourceURLScheme(const foundation::URL& url);
    // …//maillink/TOKEN?id=…&targetId=…&productId=…&expire=… (any scheme), exactly two
    // path components.
    static bool isRIDDMailLinkURLScheme(const foundation::URL& url);
    // lirvane:… with at least two path components.
    static bool isSendPushNotificaitonURLScheme(const foundation::URL& url);

    bool sendPushNotificationForRIDDMailLink(const foundation::URL& url);
    // Actions by path component 1, whatever the host; three mail-button names are only
    // counted.
    bool sendPushNotificationForSNS(const foundation::URL& url);
};
