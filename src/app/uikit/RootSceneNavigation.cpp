/*
 * Forwards scene changes to whichever navigation the installed provider returns at the time of the
 * call. The provider is the one piece of shared state; the static calls look it up through
 * installedOrSay and drop the request when there is none.
 */
#include "app/uikit/RootSceneNavigation.h"

#include <cstdio>

#include "platform/foundation/Json.h"
#include "platform/foundation/Shared.h"

namespace {

// Reset with the other shared instances, so that a test starts with none installed.
struct InstalledRootSceneNavigation {
    RootSceneNavigation::Provider provider;
};

// The call text goes into the message, so that a dropped request can be traced to its kind.
std::shared_ptr<RootSceneNavigation> installedOrSay(const char* call) {
    auto navigation = RootSceneNavigation::installed();
    if (!navigation)
        std::fprintf(stderr, "root scenes: %s ignored, no root scene navigation installed\n", call);
    return navigation;
}

}  // namespace

void RootSceneNavigation::install(Provider provider) {
    foundation::Shared<InstalledRootSceneNavigation>::instance().provider = std::move(provider);
}

std::shared_ptr<RootSceneNavigation> RootSceneNavigation::installed() {
    // A copy: the provider may install another one while it runs.
    Provider provider = foundation::Shared<InstalledRootSceneNavigation>::instance().provider;
    // An empty provider and one that returns null look the same to callers: both count as none
    // installed.
    return provider ? provider() : nullptr;
}

void RootSceneNavigation::switchSceneWithSceneType(SceneType sceneType, unsigned tabIndex,
                                                   bool animated, Completion completion) {
    if (auto navigation = installedOrSay("switching the scene"))
        navigation->switchScene(sceneType, tabIndex, animated, std::move(completion));
}

void RootSceneNavigation::openShopUserProfileWithSNSIdentifier(const nlohmann::json& identifier) {
    if (auto navigation = installedOrSay("opening a shop user's profile"))
        navigation->showShopUserProfile(identifier);
}
