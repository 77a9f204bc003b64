/*
 * Carries out the edit screen's decisions: pop-ups on appearance, the strip's download and
 * incentive questions, saving, and leaving. start() supplies the screen, held weakly, and
 * willAppear() makes the flow the album's delegate. Finishing runs through pressFinishButton(),
 * gotoShareViewController(), the screen's render and the album's save, and ends in photoSaved().
 * An incentive answer leads to a seller's page, to leaveForIncentive() for members, or to a
 * sign-up that can return there. The progress overlay and the screen's touch lock are shared
 * state, so whatever ends a save has to release them.
 */
#include "app/camera/EditFlow.h"

#include "app/camera/CameraGuidance.h"
#include "app/camera/CameraPorts.h"
#include "app/camera/EditFilters.h"
#include "app/filters/LirvaneFilter.h"
#include "app/service/IncentiveDataManager.h"
#include "app/service/SignedInMember.h"
#include "app/support/NSError+LRVUtilities.h"
#include "app/uikit/WindowOverlay.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"

namespace {

using foundation::localizedString;
using Alert = EditFlow::Dialogs::Alert;

// Where an incentive filter's OK leads once the user is a member.
enum class IncentiveGoal { None, TimeLine, SearchFriends, SellerPage };

// Maps the fixed codes first and asks IncentiveDataManager only about the rest: 1 gives TimeLine,
// 5 gives SearchFriends, 3 gives None, and a code outside 1 to 9 gives SellerPage if it is a
// reward code, otherwise None.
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

}  // namespace

EditFlow::EditFlow(const CameraPorts& ports)
    : filters_(ports.filters),
      host_(ports.edit),
      album_(ports.album),
      dialogs_(ports.dialogs),
      overlay_(ports.overlay),
      guidance_(ports.guidance),
      member_(ports.member),
      log_(ports.log) {}

bool EditFlow::isDeviceOnly() const {
    return !member_->isMember();
}

void EditFlow::start(std::weak_ptr<Screen> screen) {
    screen_ = std::move(screen);
}

void EditFlow::willAppear() {
    album_->setDelegate(shared_from_this());
}

void EditFlow::appeared() {
    log_->stamp(UsageEvent::EditorShown, Json());
    setPopupWhenDidAppear();
}

void EditFlow::alertOK(const std::string& message) {
    dialogs_->alert(Alert{std::nullopt,
                          message,
                          std::nullopt,
                          {{localizedString("ALERT_BUTTON_OK"), false, nullptr}}});
}

// MARK: - The pop-up after an appearance

void EditFlow::setPopupWhenDidAppear() {
    // At most one pop-up per appearance: the first-time guidance wins, and the host is not even
    // asked for a due alert then.
    if (guidance_->firstTime(kFilterGuidanceKey)) {
        guidance_->showGuidance(kFilterGuidance);
        return;
    }
    const auto due = host_->dueFilterAlert();
    // An alert without an image address or a message is dropped; a missing title only becomes an
    // empty one.
    if (!due || due->imageURL.empty() || !due->message)
        return;
    Alert alert{due->title.value_or(""),
                *due->message,
                std::nullopt,
                {{localizedString("ALERT_BUTTON_OK"), true, nullptr}}};
    // The alert waits for the image's answer and is shown even when that holds no image. The
    // callback keeps its own copies of dialogs_ and the alert, so it does not need the flow to be
    // alive; mutable lets it fill in the copied alert.
    host_->loadImage(due->imageURL, [dialogs = dialogs_,
                                     alert](const std::optional<graphics::Image>& image) mutable {
        alert.topImage = image;
        dialogs->alert(alert);
    });
}

// MARK: - The strip's questions

void EditFlow::filterScrollViewDidAskDownload(long section,
                                              std::function<void()> withCompleteHandler,
                                              std::function<void()> cancelHandler) {
    // Each way out ends in one of the two handlers, where it is set: no filter, no network and
    // Cancel lead to cancelHandler, an accepted download to withCompleteHandler.
    auto filter = filters_->filterAt(section);
    if (!filter) {
        if (cancelHandler)
            cancelHandler();
        return;
    }
    auto filters = filters_;
    Alert alert{
        std::nullopt,
        foundation::localizedFormat("DOWNLOAD_ASK_MESSAGE", filter->displayName()),
        std::nullopt,
        {{localizedString("ALERT_BUTTON_CANCEL"), true,
          [cancelHandler] {
              if (cancelHandler)
                  cancelHandler();
          }},
         {localizedString("ALERT_BUTTON_OK"), false, [filters, filter, withCompleteHandler] {
              // The download's end, whatever it was, lets the strip look at the
              // filter again.
              filters->download(filter, [withCompleteHandler] {
                  if (withCompleteHandler)
                      withCompleteHandler();
              });
          }}}};
    // Whether the network answers is asked on the next main turn, as the question shows.
    foundation::dispatch::main(
        [host = host_, dialogs = dialogs_, overlay = overlay_, alert, cancelHandler] {
            if (host->isOnline()) {
                dialogs->alert(alert);
                return;
            }
            if (cancelHandler)
                cancelHandler();
            overlay->showError(localizedString("ERROR_MESSAGE_500"));
        });
}

void EditFlow::filterScrollViewDidAskGetIncentive(long section) {
    auto filter = filters_->filterAt(section);
    if (!filter)
        return;
    const long code = static_cast<long>(filter->incentiveIdentifier().value_or(0));
    if (filters_->isIncentiveComplete(code))
        return;
    const std::string message =
        IncentiveDataManager::getIncentiveAlertMessageForEdit(code).value_or("");
    const bool member = member_->isMember();
    // For a member code 2 leads nowhere further, so the message comes with a plain OK and no usage
    // stamps.
    if (code == 2 && member) {
        alertOK(message);
        return;
    }
    // 0 a device-only user, 2 a member who answered the shop questionnaire, 1 other members.
    const int userType = isDeviceOnly() ? 0 : (host_->answeredShopQuestionnaire() ? 2 : 1);
    const bool reward = IncentiveDataManager::isRewardFilterIncentive(code);
    const Json filterName = filter->displayName().value_or("");
    // Who asks, read as the stamp is made: a device-only user has no member number yet.
    const auto rewardStamp = [account = member_, log = log_, filterName, userType,
                              member](UsageEvent stampCode) {
        // The member flag is fixed when the prompt is built, while the number is looked up for
        // each stamp. A user who was not a member then keeps user_id 0 for this prompt, and a
        // member without an identifier gets 0 too.
        long userId = 0;
        if (member)
            userId = account->identifier().value_or(0);
        log->stamp(stampCode,
                   Json{{"filter_name", filterName}, {"user_type", userType}, {"user_id", userId}});
    };
    if (reward)
        rewardStamp(UsageEvent::PointsFilterDialogShown);
    // Records the choice, "0" for Cancel and "1" for OK, and unlike rewardStamp is not limited to
    // reward codes. It holds the log and the directory name itself, so the OK button stamps even
    // when the flow can no longer be locked.
    const auto answered = [log = log_,
                           directory = filter->directoryName().value_or("")](const char* action) {
        log->stamp(UsageEvent::EditorNoFilterChosen,
                   Json{{"filter_type", directory}, {"alert_action", action}});
    };
    // Stays empty for a filter that names no shop;
    // moveSceneToFiltersLimitedPageWithUserIdentifier() then shows an error instead of a page.
    std::optional<std::int64_t> seller;
    if (const auto shop = filter->rewardFilterShopUserId())
        seller = static_cast<std::int64_t>(*shop);
    std::weak_ptr<EditFlow> weak = weak_from_this();
    dialogs_->alert(Alert{std::nullopt,
                          message,
                          std::nullopt,
                          {{localizedString("ALERT_BUTTON_CANCEL"), true,
                            [reward, rewardStamp, answered] {
                                if (reward)
                                    rewardStamp(UsageEvent::PointsFilterDialogCloseTapped);
                                answered("0");
                            }},
                           {localizedString("ALERT_BUTTON_OK"), false,
                            [weak, code, member, rewardStamp, answered, seller] {
                                if (auto flow = weak.lock()) {
                                    // The seller's page comes before the membership test, so codes
                                    // with that goal skip the sign-up. For the rest, membership as
                                    // it was when the prompt opened decides: code 5 sends a member
                                    // towards the friend search and anyone else to the sign-up.
                                    const auto goal = goalOfIncentive(code);
                                    if (goal == IncentiveGoal::SellerPage) {
                                        rewardStamp(UsageEvent::PointsFilterDialogGetTapped);
                                        flow->moveSceneToFiltersLimitedPageWithUserIdentifier(
                                            seller);
                                    } else if (member) {
                                        flow->leaveForIncentive(static_cast<int>(goal));
                                    } else {
                                        flow->signUpForIncentive(code, static_cast<int>(goal));
                                    }
                                }
                                answered("1");
                            }}}});
}

// The goal travels as an int because IncentiveGoal is local to this source file. None and
// SellerPage do nothing here, so a member answering OK to code 3 just closes the prompt.
void EditFlow::leaveForIncentive(int goal) {
    const auto target = static_cast<IncentiveGoal>(goal);
    if ((target != IncentiveGoal::TimeLine && target != IncentiveGoal::SearchFriends) || !screen())
        return;
    std::weak_ptr<EditFlow> weak = weak_from_this();
    auto leave = [weak, target] {
        auto flow = weak.lock();
        auto screen = flow ? flow->screen() : nullptr;
        if (!screen)
            return;
        if (target == IncentiveGoal::TimeLine) {
            screen->transScreenTimeLineForIncentive();
        } else {
            flow->host_->forceFriendSearch();
            screen->transScreenSearchFriendsForIncentive();
        }
    };
    if (!album_->isAccessable()) {
        leave();
        return;
    }
    overlay_->showProgress(WindowOverlay::Mask::Clear);
    // The overlay is dismissed before the move, and both happen whether or not the write
    // succeeded, as saveImage() runs its block either way. If saving is not authorized the block
    // is not run, and the user stays on the editor with a warning.
    saveImage([leave, overlay = overlay_] {
        overlay->dismiss();
        leave();
    });
}

void EditFlow::signUpForIncentive(long code, int goal) {
    // Only the programme's nine actions lead through a sign-up; for a code the programme does
    // not know, and that opens no seller's page, the answer only closes the prompt.
    if (code < 1 || code > 9)
        return;
    auto s = screen();
    if (!s)
        return;
    std::weak_ptr<EditFlow> weak = weak_from_this();
    // Once the flow closes, a user who became a member goes on as a member would.
    std::function<void()> then = [weak, goal] {
        // Membership is read afresh here: a user who closed the sign-up without joining stays on
        // the editor.
        auto flow = weak.lock();
        if (flow && flow->member_->isMember())
            flow->leaveForIncentive(goal);
    };
    if (code == 2 || code == 3)
        then = [] {};
    s->showSignUp(code, std::move(then));
}

void EditFlow::moveSceneToFiltersLimitedPageWithUserIdentifier(
    std::optional<std::int64_t> identifier) {
    if (identifier && host_->isSeller(*identifier)) {
        host_->openSeller(*identifier);
        return;
    }
    overlay_->showError(LRVUtilities::tryAgainError().localizedDescription());
}

void EditFlow::transScreenWelcomeForIncentive() {
    host_->noteSignUpFromIncentive();
    if (auto s = screen())
        s->showSignUp(0, nullptr);
}

// MARK: - Finish, save and back

void EditFlow::pressFinishButton() {
    log_->stamp(UsageEvent::EditorSaveTapped, Json());
    // Access is settled before the overlay goes up and the screen is locked, so a refusal has only
    // the warning to show.
    if (!album_->isAccessable()) {
        accessAlbumLibraryDenied();
        return;
    }
    if (isDeviceOnly())
        host_->noteSignificantEvent();
    overlay_->showProgress(WindowOverlay::Mask::Clear);
    gotoShareViewController();
}

void EditFlow::gotoShareViewController() {
    auto s = screen();
    if (!s)
        return;
    // Touch stays off while the photo is rendered and saved; photoSaved() or the access warning
    // turns it on again.
    s->setTouchable(false);
    std::weak_ptr<EditFlow> weak = weak_from_this();
    s->editImageWithSelection([weak](const graphics::Image& image) {
        auto flow = weak.lock();
        if (!flow)
            return;
        flow->album_->saveImage(image, [weak](bool saved, const graphics::Image& photo) {
            if (auto flow = weak.lock())
                flow->photoSaved(saved, photo);
        });
        flow->host_->countUpSave();
    });
}

// Saves on the way out to an incentive, without the saved notice or the share screen that the
// finish path adds. The block is the caller's continuation and may be empty.
void EditFlow::saveImage(std::function<void()> block) {
    if (album_->isNotAuthorized()) {
        // leaveForIncentive() has already put the overlay up, and its block will not run to take
        // it down, so it is dismissed here.
        overlay_->dismiss();
        popupWarningOnNoAccessToLocalLibrary();
        return;
    }
    auto s = screen();
    if (!s)
        return;
    // The block runs once the photo is written, whether or not the screen is still there.
    s->editImageWithSelection(
        [album = album_, log = log_, weakScreen = screen_, block](const graphics::Image& image) {
            album->writeToSavedPhotos(image, [log, weakScreen, block](bool written) {
                auto screen = weakScreen.lock();
                const std::string name = screen ? screen->selectedFilterName() : std::string();
                log->stamp(UsageEvent::EditorSaved,
                           Json{{"filter_type", name}, {"done_flg", written ? "1" : "0"}});
                if (block)
                    block();
            });
        });
}

void EditFlow::stampSaved(bool done) {
    auto s = screen();
    log_->stamp(UsageEvent::EditorSaved,
                Json{{"filter_type", s ? s->selectedFilterName() : std::string()},
                     {"done_flg", done ? "1" : "0"}});
}

// The overlay shown by pressFinishButton() comes down on both outcomes. On failure the warning
// also gives touch back; on success that happens here, before the share screen is pushed, so the
// editor responds when the user returns to it.
void EditFlow::photoSaved(bool saved, const graphics::Image& photo) {
    overlay_->dismiss();
    if (!saved) {
        popupWarningOnNoAccessToLocalLibrary();
        stampSaved(false);
        return;
    }
    stampSaved(true);
    dialogs_->savedNotice();
    if (auto s = screen()) {
        s->setTouchable(true);
        s->pushShareViewController(photo);
    }
}

// Answers about saves the editor did not ask for only close the overlay, and a failure warns.
void EditFlow::succeedToSaveImageToAlbumLibraryWithURL(const std::string&) {
    overlay_->dismiss();
}

void EditFlow::failedToSaveImageToAlbumLibraryWithError(const foundation::Error&) {
    overlay_->dismiss();
    popupWarningOnNoAccessToLocalLibrary();
}

// Called by the album as its delegate and directly by pressFinishButton(), which has not put the
// overlay up at that point.
void EditFlow::accessAlbumLibraryDenied() {
    overlay_->dismiss();
    popupWarningOnNoAccessToLocalLibrary();
}

void EditFlow::popupWarningOnNoAccessToLocalLibrary() {
    alertOK(localizedString("ALERT_BODY_REFUSE_ACCESS_PHOTO"));
    // Undoes the lock from gotoShareViewController(); without it the editor would stay dead to
    // touches after a failed save.
    if (auto s = screen())
        s->setTouchable(true);
}

void EditFlow::pressBackButton() {
    std::weak_ptr<EditFlow> weak = weak_from_this();
    dialogs_->alert(Alert{std::nullopt,
                          localizedString("ALERT_BODY_RETAKE_ATTENTION"),
                          std::nullopt,
                          {{localizedString("ALERT_CANCEL_BUTTON_RETAKE_ATTENTION"), true, nullptr},
                           {localizedString("ALERT_OK_BUTTON_RETAKE_ATTENTION"), false, [weak] {
                                auto flow = weak.lock();
                                auto screen = flow ? flow->screen() : nullptr;
                                if (!screen)
                                    return;
                                // The local flow pointer is a strong reference for the length of
                                // this callback, so log_ can still be used after the screen has
                                // gone back, even if that released the last other owner.
                                screen->discardAndGoBack();
                                flow->log_->stamp(UsageEvent::EditorBackTapped, Json());
                            }}}});
}
