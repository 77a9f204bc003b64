#include "app/timeline/TimelineScenes.h"

#include <utility>

#include "app/social/handover/ProfileHandOvers.h"
#include "app/timeline/LikePostViewController.h"
#include "app/timeline/PostViewController.h"
#include "app/timeline/PublicViewController.h"
#include "app/timeline/TimelinePorts.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/ScreenHandOver.h"

void TimelineScenes::registerScenes(TimelinePorts ports) {
    ScreenHandOver::accept(&PublicViewController::receive);
    if (!BaseScreenSupport::registerSceneOnce(
            kStoryboardName, kPublicIdentifier,
            [ports = std::move(ports)] { return std::make_shared<PublicViewController>(ports); }))
        return;
    PostViewController::registerScene();
    LikePostViewController::registerScene();
    BaseScreenSupport::registerPushSegues(
        kStoryboardName, kPublicIdentifier,
        {{PublicFlow::kPostDetailSegue, kPostIdentifier},
         {PublicFlow::kProfileSegue, ProfileScenes::kProfileIdentifier},
         {PublicFlow::kFollowerSegue, ProfileScenes::kUsersIdentifier},
         {PublicFlow::kFollowSegue, ProfileScenes::kUsersIdentifier}});
}
