#pragma once

#include <functional>
#include <string>

// The page of a push notification (`PushContentsViewController`): its address, and what a
// followed link runs afterwards (none leaves the page's own).
struct PushContentsHandOver {
    std::string contentsUrl;
    std::function<void()> linkCompletion{};
};
