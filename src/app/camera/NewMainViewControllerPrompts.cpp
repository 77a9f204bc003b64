// The edit screen's prompts: the download question for filters that are not on the device,
// the way to an incentive filter (do the action, sign up first, or the seller's shop), and
// the pop-up after each appearance (the filter guidance once, later a filter alert).

#include "app/camera/FiltersAlertManager.h"
#include "app/camera/LRVCameraNavigationController.h"
#include "app/camera/NewMainViewController.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/LirvaneFilter.h"
#include "app/service/ImageCacheManager.h"
#include "app/service/IncentiveDataManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAlbumLibraryManager.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/LRVUserAccount.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/support/NSError+LRVUtilities.h"
#include "app/support/UserDefaultManager.h"
#include "app/uikit/GuidanceManager.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/RootSceneNavigation.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/ui/ProgressOverlay.h"

// Ends in one of two ways for the strip: the complete handler once a download has finished, or the
// cancel handler for a bad index, a Cancel tap or no connection. Either handler may be empty, so
// both are tested before the call.
void NewMainViewController::filterScrollViewDidAskDownload(
    const ui::IndexPath& indexPath, std::function<void()> withCompleteHandler,
    std::function<void()> cancelHandler) {
    auto& manager = FiltersManager::sharedManager();
    // The section is the filter's place in the shared list. It is compared while still signed:
    // cast first, a section of -1 would become a huge index.
    if (indexPath.section < 0 || indexPath.section >= static_cast<long>(manager.countOfFilters())) {
        // The strip is told of a cancel, so that it is not left waiting for an answer.
        if (cancelHandler)
            cancelHandler();
        return;
    }
    auto filter = manager.objectInFiltersAtIndex(static_cast<std::size_t>(indexPath.section));
    auto alert = KVTCustomAlertView::alertViewWithTitle(
        std::nullopt, foundation::localizedFormat("DOWNLOAD_ASK_MESSAGE", filter->displayName()));
    alert->addCancelButtonWithTitle(foundation::localizedString("ALERT_BUTTON_CANCEL"),
                                    [cancelHandler](KVTCustomAlertView&) {
                                        if (cancelHandler)
                                            cancelHandler();
                                    });
    alert->addButtonWithTitle(
        foundation::localizedString("ALERT_BUTTON_OK"),
        [filter, withCompleteHandler](KVTCustomAlertView&) {
            // The download's end, whatever it was, lets the strip look at the filter again.
            FiltersManager::sharedManager().makeAndAddDownloadOperationWithFilter(
                filter, foundation::QueuePriority::High, [withCompleteHandler] {
                    if (withCompleteHandler)
                        withCompleteHandler();
                });
        });
    // The connection is tested in the main-queue block, just before the alert would show. The
    // block holds the alert, which keeps it alive after this method has returned.
    foundation::dispatch::main([alert, cancelHandler] {
        if (net::Reachability::reachabilityForInternetConnection()->isReachable()) {
            alert->showWithMaskType(1);
            return;
        }
        // Offline the question is never shown, so no button could answer the strip; the cancel is
        // sent from here, and the error takes the alert's place.
        if (cancelHandler)
            cancelHandler();
        ui::ProgressOverlay::showErrorWithStatus(foundation::localizedString("ERROR_MESSAGE_500"));
    });
}

namespace {

// Where an incentive filter's OK leads once the user is a member.
enum class IncentiveGoal { None, TimeLine, SearchFriends, SellerPage };

// Codes 1 to 9 have fixed goals and never reach the reward test; for example 9 gives the time
// line, 6 the friend search and 3 nothing. Any other code, including the 0 of a filter without an
// identifier, leads to the seller's page only if it is a reward code.
IncentiveGoal goalOfIncentive(long code) {
    switch (code) {
        case 1:
        case 9:
            return IncentiveGoal::TimeLine;
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
            return IncentiveGoal::SearchFriends;
        case 2:
        case 3:
            return IncentiveGoal::None;
        default:
            return IncentiveDataManager::isRewardFilterIncentive(code) ? IncentiveGoal::SellerPage
                                                                       : IncentiveGoal::None;
    }
}

// 0 a device-only user, 2 a member who answered the shop questionnaire, 1 other members.
int incentiveUserType(const LRVUserAccount& account) {
    // Device-only users are sorted out first, so the questionnaire counts for the others alone.
    // Only the presence of an answer matters, not its value.
    if (account.isROMUser())
        return 0;
    return account.SNSIsGRIDSurveyCompleted().has_value() ? 2 : 1;
}

}  // namespace

void NewMainViewController::filterScrollViewDidAskGetIncentive(const ui::IndexPath& indexPath) {
    auto& manager = FiltersManager::sharedManager();
    // There is no handler to inform here, so a section outside the list simply ends the request.
    if (indexPath.section < 0 || indexPath.section >= static_cast<long>(manager.countOfFilters()))
        return;
    auto filter = manager.objectInFiltersAtIndex(static_cast<std::size_t>(indexPath.section));
    const long code = static_cast<long>(filter->incentiveIdentifier().value_or(0));
    auto& incentives = IncentiveDataManager::sharedManager();
    // No prompt and no usage stamp once the action counts as completed.
    if (incentives.checkCompleteAction(code))
        return;
    const std::string message =
        IncentiveDataManager::getIncentiveAlertMessageForEdit(code).value_or("");
    auto& account = LRVAccountManager::currentAccount();
    // Code 2 has no goal to lead a member to, so the prompt only informs: one button, no handler,
    // and none of the stamps below.
    if (code == 2 && account.isSNSUser()) {
        auto alert = KVTCustomAlertView::alertViewWithTitle(std::nullopt, message);
        alert->addButtonWithTitle(foundation::localizedString("ALERT_BUTTON_OK"), nullptr);
        alert->showWithMaskType(1);
        return;
    }
    // The user type and the membership are fixed when the prompt opens. The button handlers use
    // these copies, so the stamps of one prompt agree with each other even if the account changes
    // meanwhile.
    const int userType = incentiveUserType(account);
    const bool reward = IncentiveDataManager::isRewardFilterIncentive(code);
    const bool member = account.isSNSUser();
    const Json filterName = filter->displayName().value_or("");
    // Who asks: a device-only user has no member number yet.
    const auto rewardStamp = [filterName, userType, member](UsageEvent stampCode) {
        // The number is read at the moment of the stamp, unlike `member`; without one, 0 is logged
        // as the user id.
        const auto identifier =
            member ? LRVAccountManager::currentAccount().SNSIdentifier() : std::nullopt;
        UserLogManager::sharedManager().stamp(stampCode, Json{{"filter_name", filterName},
                                                              {"user_type", userType},
                                                              {"user_id", identifier.value_or(0)}});
    };
    if (reward)
        rewardStamp(UsageEvent::PointsFilterDialogShown);
    const std::string directory = filter->directoryName().value_or("");
    // Logged for reward and other codes alike, with "0" for Cancel and "1" for OK.
    const auto answered = [directory](const char* action) {
        UserLogManager::sharedManager().stamp(
            UsageEvent::EditorNoFilterChosen,
            Json{{"filter_type", directory}, {"alert_action", action}});
    };
    // Stays empty when the filter names no shop; the move to the seller's page then shows an error
    // instead.
    std::optional<std::int64_t> seller;
    if (const auto shop = filter->rewardFilterShopUserId())
        seller = static_cast<std::int64_t>(*shop);
    // The alert's handler holds the screen weakly, so an open prompt does not keep a closed editor
    // alive.
    std::weak_ptr<NewMainViewController> weak = self<NewMainViewController>();
    auto alert = KVTCustomAlertView::alertViewWithTitle(std::nullopt, message);
    alert->addCancelButtonWithTitle(foundation::localizedString("ALERT_BUTTON_CANCEL"),
                                    [reward, rewardStamp, answered](KVTCustomAlertView&) {
                                        if (reward)
                                            rewardStamp(UsageEvent::PointsFilterDialogCloseTapped);
                                        answered("0");
                                    });
    alert->addButtonWithTitle(
        foundation::localizedString("ALERT_BUTTON_OK"),
        [weak, code, member, rewardStamp, answered, seller](KVTCustomAlertView&) {
            if (auto screen = weak.lock()) {
                // The seller's page comes first because it needs no membership. Otherwise a member
                // goes straight to the goal and others sign up first: code 6 from a device-only
                // user becomes `signUpForIncentive(6, 2)`, 2 being `SearchFriends`.
                const auto goal = goalOfIncentive(code);
                if (goal == IncentiveGoal::SellerPage) {
                    rewardStamp(UsageEvent::PointsFilterDialogGetTapped);
                    screen->moveSceneToFiltersLimitedPageWithUserIdentifier(seller);
                } else if (member) {
                    screen->leaveForIncentive(static_cast<int>(goal));
                } else {
                    screen->signUpForIncentive(code, static_cast<int>(goal));
                }
            }
            // Outside the check above, so the answer is logged even when the screen is gone.
            answered("1");
        });
    alert->showWithMaskType(1);
}

// Takes the integer value of an `IncentiveGoal`. Only 1 (time line) and 2 (friend search) go on; 0
// and 3 return before anything is saved.
void NewMainViewController::leaveForIncentive(int goal) {
    const auto target = static_cast<IncentiveGoal>(goal);
    if (target != IncentiveGoal::TimeLine && target != IncentiveGoal::SearchFriends)
        return;
    // The save may finish after the screen has gone, in which case leaving does nothing.
    std::weak_ptr<NewMainViewController> weak = self<NewMainViewController>();
    auto leave = [weak, target] {
        auto screen = weak.lock();
        if (!screen)
            return;
        if (target == IncentiveGoal::TimeLine)
            screen->transScreenTimeLineForIncentive();
        else
            screen->transScreenSearchFriendsForIncentive();
    };
    // Without access to the album there is nowhere to save the photo, so the scene is left at
    // once.
    if (!LRVAlbumLibraryManager::sharedManager().isAccessable()) {
        leave();
        return;
    }
    // The overlay stays up until the save calls its block, which takes it down before leaving.
    // Both depend on that call: a save that never calls back would leave the overlay showing.
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Clear);
    saveImage([leave] {
        ui::ProgressOverlay::dismiss();
        leave();
    });
}

// Opens the sign-up that suits the code and carries the goal through it, so that a new member
// continues in `leaveForIncentive` without answering the prompt again.
void NewMainViewController::signUpForIncentive(long code, int goal) {
    // Only the programme's nine actions lead through a sign-up; for a code the programme does
    // not know, and that opens no seller's page, the answer only closes the prompt.
    if (code < 1 || code > 9)
        return;
    std::weak_ptr<NewMainViewController> weak = self<NewMainViewController>();
    // Once the flow closes, a user who became a member goes on as a member would.
    LRVRegistrationNavigationController::CompleteHandler then = [weak, goal] {
        // Closing the flow does not prove that the user signed up, so the membership is read
        // afresh here.
        auto screen = weak.lock();
        if (screen && LRVAccountManager::currentAccount().isSNSUser())
            screen->leaveForIncentive(goal);
    };
    constexpr long kPreviousViewType = 3;
    auto self = this->self<NewMainViewController>();
    // Codes 4 and 5 open a registration flow of their own type; when none can be made, nothing is
    // shown.
    if (code == 4 || code == 5) {
        auto flow = LRVRegistrationNavigationController::registrationNavigationControllerWithType(
            static_cast<unsigned>(code));
        if (flow)
            LRVRegistrationNavigationController::showWithNavigationController(
                flow, self, kPreviousViewType, then);
        return;
    }
    // These codes have no goal, so there is nothing to go on to after the sign-up.
    if (code == 2 || code == 3)
        then = [] {};
    // Reached by codes 1 to 3 and 6 to 9.
    LRVRegistrationNavigationController::showFromViewController(self, kPreviousViewType, then);
}

// Closes only a camera navigation controller; under another kind the cast gives null and nothing
// happens.
void NewMainViewController::transScreenTimeLineForIncentive() {
    if (auto camera =
            std::dynamic_pointer_cast<LRVCameraNavigationController>(navigationController()))
        camera->close();
}

void NewMainViewController::transScreenSearchFriendsForIncentive() {
    auto& defaults = UserDefaultManager::sharedManager();
    // Stored and synchronised before the scene closes, so the flag is already in place when the
    // friends tab comes up.
    defaults.setBoolValue(true, "KEY_FORCE_TRANS_FRIEND_SEARCH");
    defaults.ud().synchronize();
    if (auto camera =
            std::dynamic_pointer_cast<LRVCameraNavigationController>(navigationController()))
        camera->closeWithTabIndex(3);
}

void NewMainViewController::moveSceneToFiltersLimitedPageWithUserIdentifier(
    std::optional<std::int64_t> identifier) {
    // A missing number and one that is not a seller's end alike, in the try-again error.
    if (identifier && LRVApplicationMetadata::isSellerUserID(Json(*identifier))) {
        RootSceneNavigation::openShopUserProfileWithSNSIdentifier(Json(*identifier));
        return;
    }
    ui::ProgressOverlay::showErrorWithStatus(LRVUtilities::tryAgainError().localizedDescription());
}

void NewMainViewController::transScreenWelcomeForIncentive() {
    // Stored before the flow is shown, so the value is there once the flow opens. No block is
    // passed, so nothing follows when it closes.
    UserDefaultManager::sharedManager().setObjectValue(
        "5", LRVRegistrationNavigationController::kCreateAccountFromKey);
    LRVRegistrationNavigationController::showFromViewController(self<NewMainViewController>(), 3,
                                                                nullptr);
}

// At most one pop-up is started per call. The guidance comes first and returns, so a filter alert
// can appear at the next appearance at the earliest.
void NewMainViewController::setPopupWhenDidAppear() {
    auto& defaults = UserDefaultManager::sharedManager();
    if (!defaults.getBoolValueForKey("KEY_SHOW_GUIDANCE_FILTER")) {
        // Written before it shows, so that no later appearance shows it again.
        defaults.setBoolValue(true, "KEY_SHOW_GUIDANCE_FILTER");
        GuidanceManager::sharedManager().showGuidanceWithType(5);
        return;
    }
    const auto alert = FiltersAlertManager::sharedManager().filtersAlertBeforeCheck();
    if (!alert)
        return;
    const std::string imageURL = foundation::json::string(*alert, "imageurl");
    const auto entry = FiltersAlertManager::messageAtSelectLocaleFromAlert(*alert);
    // An alert without an image address, or without a message entry for the locale, is skipped
    // entirely.
    if (imageURL.empty() || !entry)
        return;
    // Holds its own copy of the entry, because the image may arrive after this method has
    // returned. A null image leaves out the picture but still shows the title and message.
    auto show = [entry](const graphics::Image* image) {
        auto view = KVTCustomAlertView::alertViewWithTitle(
            foundation::json::string(*entry, "title"), foundation::json::string(*entry, "message"));
        if (image)
            view->setTopImage(*image);
        view->addCancelButtonWithTitle(foundation::localizedString("ALERT_BUTTON_OK"), nullptr);
        view->showWithMaskType(1);
    };
    // A cached image comes back at once and the block is not called: shown exactly once.
    auto cached = ImageCacheManager::sharedInstance().imageWithURL(
        imageURL,
        [show](RemoteImageCache::ImagePtr image, const std::optional<foundation::Error>&) {
            // A failed load arrives as a null image, so the alert still appears, without its
            // picture.
            show(image ? image.get() : nullptr);
        });
    if (cached)
        show(cached.get());
}
