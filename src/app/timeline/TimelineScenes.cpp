/*
 * Connects the timeline screens to the storyboard: scene identifiers are tied to factories holding
 * their own copy of the ports, and the push segue tables name the scene that a segue identifier
 * leads to. The receivers accepted here are the other half of ScreenHandOver::give, which a screen
 * calls while it prepares a segue. Everything after the first scene registration depends on its
 * result.
 */
#include "app/timeline/TimelineScenes.h"

#include <utility>

#include "app/social/handover/ProfileHandOvers.h"
#include "app/timeline/LikePostViewController.h"
#include "app/timeline/PostViewController.h"
#include "app/timeline/PublicViewController.h"
#include "app/timeline/TimelinePorts.h"
#include "app/timeline/TimelineViewController.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/ScreenHandOver.h"

void TimelineScenes::registerScenes(TimelinePorts ports) {
    ScreenHandOver::accept(&PublicViewController::receive);
    // A false result ends the function, so on such a call the remaining scenes, the segues and the
    // post receiver are not registered; only the receiver above has been passed on again.
    if (!BaseScreenSupport::registerSceneOnce(kStoryboardName, kPublicIdentifier, [ports] {
            return std::make_shared<PublicViewController>(ports);
        }))
        return;
    BaseScreenSupport::registerSceneOnce(kStoryboardName, kTimelineIdentifier, [ports] {
        return std::make_shared<TimelineViewController>(ports);
    });
    BaseScreenSupport::registerPushSegues(
        kStoryboardName, kTimelineIdentifier,
        {{TimelineFlow::kDirectPostSegue, kPostIdentifier},
         {TimelineFlow::kDirectUserSegue, ProfileScenes::kProfileIdentifier},
         {TimelineFlow::kDirectLikeListSegue, ProfileScenes::kUsersIdentifier},
         {TimelineFlow::kPostDetailSegue, kPostIdentifier},
         {TimelineFlow::kLikeListSegue, ProfileScenes::kUsersIdentifier},
         {TimelineFlow::kProfileSegue, ProfileScenes::kProfileIdentifier},
         {TimelineFlow::kMentionProfileSegue, ProfileScenes::kProfileIdentifier}});
    ScreenHandOver::accept(&PostViewController::receive);
    // Both are copied before the ports are moved into the factory below; read afterwards, they
    // would be null when given to LikePostViewController.
    auto log = ports.usageLog;
    auto member = ports.member;
    BaseScreenSupport::registerSceneOnce(
        kStoryboardName, kPostIdentifier,
        [ports = std::move(ports)] { return std::make_shared<PostViewController>(ports); });
    BaseScreenSupport::registerPushSegues(
        kStoryboardName, kPostIdentifier,
        {{PostViewController::kProfileSegue, ProfileScenes::kProfileIdentifier},
         {PostViewController::kMentionProfileSegue, ProfileScenes::kProfileIdentifier},
         {PostViewController::kLikeListSegue, ProfileScenes::kUsersIdentifier},
         {PostViewController::kCommentLikeListSegue, ProfileScenes::kUsersIdentifier}});
    LikePostViewController::registerScene(std::move(log), std::move(member));
    BaseScreenSupport::registerPushSegues(
        kStoryboardName, kPublicIdentifier,
        {{PublicFlow::kPostDetailSegue, kPostIdentifier},
         {PublicFlow::kProfileSegue, ProfileScenes::kProfileIdentifier},
         {PublicFlow::kFollowerSegue, ProfileScenes::kUsersIdentifier},
         {PublicFlow::kFollowSegue, ProfileScenes::kUsersIdentifier}});
}
