/*
 * Connects the profile screens to the storyboard: it registers how each takes its hand-over, how
 * each is built, and which scene a segue pushes. The builders keep their own copy of the ports,
 * because they run later, when the caller's reference may have ended. It should run before a
 * profile segue is performed.
 */
#include "app/profile/ProfileScenes.h"

#include "app/profile/LRVProfileViewController.h"
#include "app/profile/ProfilePorts.h"
#include "app/profile/ProfileSettingViewController.h"
#include "app/profile/UsersViewController.h"
#include "app/social/handover/TimelineHandOvers.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/ScreenHandOver.h"

void ProfileScenes::registerScenes(const ProfilePorts& ports) {
    ScreenHandOver::accept(&LRVProfileViewController::receive);
    ScreenHandOver::accept(&UsersViewController::receive);
    ScreenHandOver::accept(&ProfileSettingViewController::receive);
    // The segues are registered only when the scene itself was, so a repeated call does not add
    // them again.
    if (BaseScreenSupport::registerSceneOnce(kStoryboardName, kProfileIdentifier, [ports] {
            return std::make_shared<LRVProfileViewController>(ports);
        }))
        BaseScreenSupport::registerPushSegues(
            kStoryboardName, kProfileIdentifier,
            {{LRVProfileViewController::kPhotoSegue, TimelineScenes::kPostIdentifier},
             {LRVProfileViewController::kCommentSegue, TimelineScenes::kPostIdentifier},
             {LRVProfileViewController::kOtherSegue, TimelineScenes::kPostIdentifier},
             {LRVProfileViewController::kLikeListSegue, kUsersIdentifier},
             {LRVProfileViewController::kFollowerListSegue, kUsersIdentifier},
             {LRVProfileViewController::kFollowListSegue, kUsersIdentifier},
             {LRVProfileViewController::kLikePostListSegue, TimelineScenes::kLikePostIdentifier},
             {LRVProfileViewController::kSettingProfileSegue, kProfileSettingIdentifier}});
    // The lists lead back to a profile, so profiles and lists can be pushed on one another in
    // turn.
    if (BaseScreenSupport::registerSceneOnce(kStoryboardName, kUsersIdentifier, [ports] {
            return std::make_shared<UsersViewController>(ports);
        }))
        BaseScreenSupport::registerPushSegues(
            kStoryboardName, kUsersIdentifier,
            {{UsersViewController::kUserProfileSegue, kProfileIdentifier}});
    // The settings get no push segues: the photo picker is presented from code.
    BaseScreenSupport::registerSceneOnce(kStoryboardName, kProfileSettingIdentifier, [ports] {
        return std::make_shared<ProfileSettingViewController>(ports);
    });
}
