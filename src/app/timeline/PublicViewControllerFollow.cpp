// The popular screen: following an official user from its row, signing up first when the
// user is not a member.

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/User.h"
#include "app/service/UserFollowManager.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/support/ErrorManager.h"
#include "app/timeline/PublicViewController.h"
#include "app/usage/UserLogManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"

namespace {

// The follow-button registration opens the flow for this reason.
constexpr long kFollowViewType = 6;

}  // namespace

// Switches the button off first, so a second tap cannot send the opposite request while this one
// is pending. An SNS user goes straight to the overload below, without callbacks; anyone else goes
// through registration, and the follow continues from its callback.
void PublicViewController::followUser(const std::shared_ptr<User>& user,
                                      const std::shared_ptr<ui::Button>& forButton,
                                      long inSection) {
    if (forButton)
        forButton->setUserInteractionEnabled(false);
    if (LRVAccountManager::currentAccount().isSNSUser()) {
        followUser(user, inSection, nullptr, nullptr);
        return;
    }
    // The registration callback can outlive this screen, so it holds the screen weakly and does
    // nothing once it is gone.
    std::weak_ptr<PublicViewController> weak = self<PublicViewController>();
    std::shared_ptr<ui::ViewController> host = tabBarController();
    if (!host)
        host = self<ui::ViewController>();
    LRVRegistrationNavigationController::showFromViewController(
        host, kFollowViewType, [weak, user, inSection] {
            auto screen = weak.lock();
            if (!screen)
                return;
            // Runs even when registration ended without an SNS user: rebuilding the official rows
            // switches their follow buttons back on.
            screen->tableView()->reloadData();
            if (!LRVAccountManager::currentAccount().isSNSUser())
                return;
            // Used for both outcomes of the follow, so the first page is loaded again for the new
            // member even if the request fails.
            auto reload = [weak] {
                if (auto screen = weak.lock())
                    screen->loadFirstPage();
            };
            screen->followUser(user, inSection, reload,
                               [reload](const foundation::Error&) { reload(); });
        });
}

void PublicViewController::followUser(const std::shared_ptr<User>& user, long inSection,
                                      std::function<void()> completion,
                                      std::function<void(const foundation::Error& error)> failure) {
    if (!user)
        return;
    // Sections 1 and 3 hold the shop and ranking users; for another section nothing is stamped,
    // but the follow still goes out.
    const Users* list = inSection == 1 ? &shopUsers_ : inSection == 3 ? &rankingUsers_ : nullptr;
    if (list) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            if ((*list)[i] == user) {
                // The logged position counts from one: the user at index 0 is stamped as
                // list_number 1.
                UserLogManager::sharedManager().stamp(
                    UsageEvent::CelebritiesFollowTapped,
                    Json{{"user_id", identifierValue(user->identifier())}, {"list_number", i + 1}});
                break;
            }
        }
    }
    // Toggles the state, taking an unset one as not followed. The new value is shown before the
    // server answers.
    const bool follow = !user->follow().value_or(false);
    user->setFollow(follow);
    tableView()->reloadData();
    // Remembers who sent the request. If another account is current when the answer comes, the
    // user is left as it is, the table is only reloaded, and neither callback runs.
    const Json member = identifierValue(LRVAccountManager::currentAccount().SNSIdentifier());
    std::weak_ptr<PublicViewController> weak = self<PublicViewController>();
    UserFollowManager::sendFollow(
        follow, *user,
        [weak, user, member, completion](bool followed, std::int64_t count) {
            auto screen = weak.lock();
            if (!screen)
                return;
            if (LRVAccountManager::currentAccount().hasSNSIdentifier(member)) {
                // The server's state and count replace the value assumed above.
                user->setFollow(followed);
                user->setFollowersCount(count);
                screen->tableView()->reloadData();
                if (completion)
                    completion();
            } else {
                screen->tableView()->reloadData();
            }
        },
        [weak, user, member, failure](const foundation::Error& error) {
            auto screen = weak.lock();
            if (!screen)
                return;
            if (LRVAccountManager::currentAccount().hasSNSIdentifier(member)) {
                // Flips the assumed value back: false became true on the tap and is false again
                // here.
                user->setFollow(!user->follow().value_or(false));
                screen->tableView()->reloadData();
                ui::ProgressOverlay::showErrorWithStatus(
                    ErrorManager::getErrorMessage(ErrorManager::getErrorCode(error)));
                if (failure)
                    failure(error);
            } else {
                screen->tableView()->reloadData();
            }
        });
    // Runs without waiting for the answer, so the outcome of the request does not matter to it.
    countSignificantEventIfFromNews();
}
