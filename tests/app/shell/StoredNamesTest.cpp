// The names under which the program keeps what outlives a version: user-defaults keys and
// archive files. Written out here once, letter for letter: the other tests read them through
// the program's own constants, so a misspelt constant would pass there while every stored
// value of an updated device was lost.

#include <string>

#include <gtest/gtest.h>

#include "app/account/LRVWelcomeViewController.h"
#include "app/account/NewSettingViewController.h"
#include "app/account/SettingMailBaseViewController.h"
#include "app/account/SettingModelChangeViewController.h"
#include "app/account/SettingTileViewController.h"
#include "app/camera/FiltersAlertManager.h"
#include "app/camera/LRVCamera.h"
#include "app/camera/NewCameraViewController.h"
#include "app/friends/AuthenticationSMSBaseViewController.h"
#include "app/friends/SettingFriendViewController.h"
#include "app/news/InfoMainViewController.h"
#include "app/points/LRVShopManager.h"
#include "app/profile/LRVProfileTabView.h"
#include "app/service/IncentiveWallpaperManager.h"
#include "app/shell/LRVRootViewController.h"
#include "app/timeline/LRVPopularsAlertManager.h"
#include "app/timeline/TimelineViewController.h"
#include "app/usage/KVTUserLogManager.h"
#include "app/usage/LirvaneLog.h"
#include "platform/foundation/Sandbox.h"
#include "support/TestFixture.h"

namespace {

// Both sides are plain C strings, so a listed constant has to convert to const char*.
struct StoredName {
    const char* in_code;
    const char* stored;
};

TEST(StoredNamesTest, UserDefaultsKeys) {
    // Three literals stand here twice, because two classes each hold their own constant for one
    // key: KEY_FORCE_TRANS_FRIEND_SEARCH, FROM_MODEL_CHANGE and
    // KEY_KVTUSERLOG_INCENTIVE_CREATE_ACCOUNT_FROM. Both constants of such a pair must keep the
    // same text, or what one class stores would no longer be found by the other. Odd spellings,
    // such as DRID in the guidance key, belong to the stored name and must stay as they are.
    const StoredName names[] = {
        {LRVCamera::kFrontCameraKey, "cameraSetting_FrontCamera"},
        {LRVCamera::kAntiShakeKey, "cameraSetting_AntiShake"},
        {LRVCamera::kImageSaveKey, "setting_ImageSave"},
        {LRVCamera::kTimerKey, "cameraSetting_Timer"},
        {LRVCamera::kGridKey, "cameraSetting_Grid"},
        {LRVCamera::kFlashModeKey, "cameraSetting_FlashMode"},
        {NewCameraViewController::kSavePopupKey, "KEY_CAMERA_POPUP_SAVE_FLG"},
        {NewCameraViewController::kShakePopupKey, "KEY_CAMERA_POPUP_SHAKE_FLG"},
        {NewCameraViewController::kSilentKey, "cameraSetting_Silent"},
        {FiltersAlertManager::kCheckedAlertsKey, "CHECKED_FILTERS_ALERTS"},
        {LRVRootViewController::kFirstScreenCameraKey, "SettingFirstScreenCamera"},
        {LirvaneLog::kUserLogKey, "LIRVANE_USER_LOG"},
        {KVTUserLogManager::kTimeStampsKey, "KVTUserLogTimeStampsIdentifier"},
        {TimelineViewController::kAfterShootingKey, "TIMELINE_AFTER_SHOOTING"},
        {LRVPopularsAlertManager::kCheckIdentifiersKey, "popularCheckIdentifiers"},
        {LRVProfileTabView::kGuidanceShownKey, "KEY_SHOW_GUIDANCE_DRID_LIMITED_TAB"},
        {InfoMainViewController::kOldNoticesKey, "ud_notice_oldNotices"},
        {NewSettingViewController::kMixiToggleKey, "mixiToggleBtn"},
        {SettingTileViewController::kForceFriendSearchKey, "KEY_FORCE_TRANS_FRIEND_SEARCH"},
        {SettingFriendViewController::kForceKey, "KEY_FORCE_TRANS_FRIEND_SEARCH"},
        {SettingMailBaseViewController::kPrevScreenTrackerKey,
         "KEY_PREV_SCREEN_TRACKER_FOR_USERLOG"},
        {SettingMailBaseViewController::kFromModelChangeKey, "FROM_MODEL_CHANGE"},
        {SettingModelChangeViewController::kFromModelChangeKey, "FROM_MODEL_CHANGE"},
        {LRVWelcomeViewController::kCreateAccountFromKey,
         "KEY_KVTUSERLOG_INCENTIVE_CREATE_ACCOUNT_FROM"},
        {AuthenticationSMSBaseViewController::kCreateAccountFromKey,
         "KEY_KVTUSERLOG_INCENTIVE_CREATE_ACCOUNT_FROM"},
        {IncentiveWallpaperManager::kDataKey, "KEY_INCENTIVE_WALLPAPER_DATA"},
        {IncentiveWallpaperManager::kCompleteCountKey, "KEY_INCENTIVE_WALLPAPER_COMPLETE_COUNT"},
    };
    // Turning one side into std::string makes EXPECT_EQ compare characters; two const char* values
    // would be compared by address. EXPECT instead of ASSERT lets the loop go on after a mismatch,
    // so one run reports each wrong key with both spellings.
    for (const StoredName& name : names)
        EXPECT_EQ(std::string(name.in_code), name.stored);
}

// The key test above compares constants and runs without a fixture; the archive path is worked out
// at run time from the sandbox, so its test runs on the shared one.
class StoredFilesTest : public testsupport::Fixture {};

TEST_F(StoredFilesTest, ArchiveFiles) {
    // The whole path is compared, so another folder, another file name or an added extension fails
    // the test. The base directory comes from the sandbox itself, which leaves only the part below
    // it, archives/shop, fixed here.
    EXPECT_EQ(LRVShopManager::archivePath(),
              foundation::Sandbox::applicationSupport() / "archives" / "shop");
}

}  // namespace
