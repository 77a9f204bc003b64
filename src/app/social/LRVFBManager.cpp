/*
 * Handles Facebook login, photo sharing and invitations on the library's active session, and keeps
 * the account's ID, name, token and picture in the stored defaults. A login goes through up to
 * three ways of opening a session, loads the account, and asks the user to confirm it unless the
 * web page was used. Session and defaults are treated as one state: isSessionOpen() wants both,
 * and storing an incomplete account clears both. Callbacks go back to the manager through
 * sharedManager(). Sharing and inviting need an active session before they are called.
 */
#include "app/social/LRVFBManager.h"

#include <initializer_list>
#include <memory>

#include "app/social/LRVSocialComposeSheet.h"
#include "app/support/ErrorManager.h"
#include "app/support/NSError+LRVUtilities.h"
#include "app/support/NSString+LRVUtilities.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/URLLinkManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/ImageIO.h"
#include "platform/kits/FacebookRequest.h"
#include "platform/kits/FacebookSession.h"
#include "platform/kits/TwitterAccountStore.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComposeViewController.h"
#include "platform/ui/ProgressOverlay.h"

LRVFBManager& LRVFBManager::sharedManager() {
    return foundation::Shared<LRVFBManager>::instance();
}

LRVFBManager::LRVFBManager() {
    auto session = kits::FacebookSession::activeSession();
    kits::FacebookSession::setActiveSession(session);
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, ui::UIApplicationDidBecomeActiveNotification, nullptr,
        [this](const foundation::Notification&) { applicationDidBecomeActive(); });
    // A session whose token was loaded from an earlier login is opened straight away. No handler
    // is passed, so the outcome shows only in the session's state.
    if (session && session->state() == kits::FacebookSession::State::CreatedTokenLoaded)
        session->open(kits::FacebookSession::LoginBehavior::WithFallbackToWebView, nullptr);
}

// The notification handler captures `this`, so it has to be taken off before the object ends.
LRVFBManager::~LRVFBManager() {
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void LRVFBManager::applicationDidBecomeActive() {
    auto session = kits::FacebookSession::activeSession();
    if (!session)
        return;
    // A login the user walked away from in the browser does not stay half open.
    if (session->state() == kits::FacebookSession::State::CreatedOpening)
        session->close();
    // Comes after the close above, so the library handles the activation with the unfinished login
    // already ended.
    session->handleDidBecomeActive();
}

// An open session alone is not enough, a stored ID that is not blank is needed too. After a first
// login this therefore stays false until the account has been loaded and stored.
bool LRVFBManager::isSessionOpen() const {
    auto session = kits::FacebookSession::activeSession();
    return session && session->isOpen() &&
           LRVUtilities::nonEmptyTrimmedStringOrNil(defaults_.facebookID()).has_value();
}

// The gate of the four getters below: without an open session they answer nothing, even while the
// defaults still hold values.
std::optional<std::string> LRVFBManager::whileOpen(std::optional<std::string> value) const {
    return isSessionOpen() ? value : std::nullopt;
}

std::optional<std::string> LRVFBManager::facebookID() const {
    return whileOpen(defaults_.facebookID());
}

std::optional<std::string> LRVFBManager::facebookToken() const {
    return whileOpen(defaults_.facebookToken());
}

std::optional<std::string> LRVFBManager::facebookName() const {
    return whileOpen(defaults_.facebookName());
}

std::optional<std::string> LRVFBManager::facebookProfileImageURLString() const {
    return whileOpen(defaults_.facebookProfileImageURLString());
}

namespace {

using Session = kits::FacebookSession;

// A login the user cancelled, as the library reports it.
bool isCancellation(const std::optional<foundation::Error>& error,
                    std::initializer_list<const char*> reasons) {
    // The domain and code cover failed and cancelled logins alike, so only the reason in the
    // error's user info can tell them apart. Each caller names the reasons it counts.
    if (!error || error->domain != kits::kFacebookErrorDomain ||
        error->code != kits::kFacebookLoginFailedOrCancelled)
        return false;
    auto reason = foundation::json::string(error->userInfo(), kits::kFacebookLoginFailedReasonKey);
    for (const char* r : reasons) {
        if (reason == r)
            return true;
    }
    return false;
}

}  // namespace

const std::vector<std::string>& LRVFBManager::readPermissions() {
    static const std::vector<std::string> permissions{"public_profile", "user_friends", "email"};
    return permissions;
}

// Contains all the read permissions and "publish_actions", so a session granted these has what
// hasReadPermission() asks for as well.
const std::vector<std::string>& LRVFBManager::publishPermissions() {
    static const std::vector<std::string> permissions{"public_profile", "user_friends", "email",
                                                      "publish_actions"};
    return permissions;
}

bool LRVFBManager::hasReadPermission() const {
    auto session = Session::activeSession();
    return session && session->hasPermissions(readPermissions());
}

bool LRVFBManager::hasPublishPermission() const {
    auto session = Session::activeSession();
    return session && session->hasPermissions(publishPermissions());
}

// Takes the shortest way to a session with the wanted permission: a full login when none is open,
// a request for the missing permission when one is, and otherwise completion at once, without
// reloading the account.
void LRVFBManager::openSessionIfNeededWithPublishPermission(bool publish, Completion completion,
                                                            Cancellation cancellation,
                                                            Failure failure) {
    if (!isSessionOpen()) {
        openSessionWithPublishPermission(publish, std::move(completion), std::move(cancellation),
                                         std::move(failure));
        return;
    }
    // Answers both permission requests below. Success reloads the account before completing, which
    // also stores the session's current token. A refusal or an error does not close the session
    // here, whereas a failed full login does.
    auto answer = [completion, cancellation, failure](
                      Session&, const std::optional<foundation::Error>& error) {
        if (!error) {
            sharedManager().reloadAccountInfoWithCompletion(completion, failure);
        } else if (isCancellation(error, {kits::kFacebookReasonReauthorizeCancelledByUser,
                                          kits::kFacebookReasonUserCancelledLogin,
                                          kits::kFacebookReasonInlineLoginCancelled})) {
            if (cancellation)
                cancellation();
        } else if (failure) {
            failure(loginErrorFromError(*error));
        }
    };
    auto session = Session::activeSession();
    if (publish && !hasPublishPermission()) {
        session->requestNewPublishPermissions(publishPermissions(), Session::Audience::Friends,
                                              answer);
    } else if (!publish && !hasReadPermission()) {
        session->requestNewReadPermissions(readPermissions(), answer);
    } else if (completion) {
        completion();
    }
}

namespace {

// One login attempt's open handler, acting on its first call only.
Session::StateHandler once(
    std::function<void(Session&, const std::optional<foundation::Error>&)> handler) {
    // The flag is shared because a std::function can be copied, and all copies must know that the
    // attempt has been answered.
    auto answered = std::make_shared<bool>(false);
    return [answered, handler](Session& session, Session::State,
                               const std::optional<foundation::Error>& error) {
        if (*answered)
            return;
        *answered = true;
        // The flag is already set when the handler runs, so a further call set off from inside it,
        // for instance by closing the session, is ignored too.
        handler(session, error);
    };
}

// Leaves out the reauthorisation reason that openSessionIfNeededWithPublishPermission also
// accepts, as the attempts below are new logins.
bool isLoginCancellation(const std::optional<foundation::Error>& error) {
    return isCancellation(error, {kits::kFacebookReasonUserCancelledLogin,
                                  kits::kFacebookReasonInlineLoginCancelled});
}

// A new session for `permissions`, made the active one and opened with `behavior`.
void attempt(const std::vector<std::string>& permissions, Session::LoginBehavior behavior,
             Session::StateHandler handler) {
    // Made active before it is opened, because the handlers and closeSession() look the session up
    // through activeSession().
    auto session = Session::make(permissions, Session::Audience::Friends);
    Session::setActiveSession(session);
    session->open(behavior, std::move(handler));
}

}  // namespace

// The steps are defined from last to first, since each lambda copies those it leads to. Attempt A
// starts at the bottom. When it opens, the account is loaded and confirmed; when the system
// disallows it, C follows; when the user cancels it, B follows. For example, A opens, the alert
// shows the name, the user picks another account, and B opens the web page.
void LRVFBManager::openSessionWithPublishPermission(bool publish, Completion completion,
                                                    Cancellation cancellation, Failure failure) {
    const std::vector<std::string> permissions = publish ? publishPermissions() : readPermissions();
    // Cancelling and failing both close the session and clear the stored account before the caller
    // hears of it, so a callback that checks isSessionOpen() gets false.
    auto cancel = [cancellation] {
        sharedManager().closeSession();
        if (cancellation)
            cancellation();
    };
    auto fail = [failure](const foundation::Error& error) {
        sharedManager().closeSession();
        if (failure)
            failure(loginErrorFromError(error));
    };
    // The reload has already turned its error into a message for the user, so it is passed on as
    // it is.
    auto succeed = [completion, failure] {
        sharedManager().reloadAccountInfoWithCompletion(completion,
                                                        [failure](const foundation::Error& error) {
                                                            sharedManager().closeSession();
                                                            if (failure)
                                                                failure(error);
                                                        });
    };
    // Attempt B: the library's own web page, always.
    auto attemptB = [permissions, succeed, cancel, fail] {
        foundation::dispatch::main([permissions, succeed, cancel, fail] {
            // Clears the session and the stored account of the previous attempt, so nothing of an
            // account the user turned down stays behind.
            sharedManager().closeSession();
            attempt(permissions, Session::LoginBehavior::ForcingWebView,
                    once([succeed, cancel, fail](Session& opened,
                                                 const std::optional<foundation::Error>& error) {
                        // An account opened on the web page goes straight to the final step,
                        // without the confirming alert.
                        if (opened.isOpen()) {
                            ui::ProgressOverlay::showWithMaskType(
                                ui::ProgressOverlayMaskType::Gradient);
                            succeed();
                        } else if (isLoginCancellation(error) || !error) {
                            // A session that is neither open nor in error counts as cancelled.
                            // This test also ensures that the last branch has an error to read.
                            cancel();
                        } else {
                            fail(*error);
                        }
                    }));
        });
    };
    // The account found is shown for the user to confirm.
    auto confirm = [succeed, cancel, attemptB] {
        // The overlay makes way for the alert. OK and Cancel put it up again, and nothing in the
        // login takes it down after that, so the caller's callbacks have to.
        ui::ProgressOverlay::dismiss();
        auto alert = KVTCustomAlertView::alertViewWithTitle(
            std::nullopt,
            foundation::format("%@\n%@", foundation::localizedString("ALERT_CONFIRM_LOGIN"),
                               sharedManager().defaults().facebookName().value_or("")));
        alert->addButtonWithTitle(
            foundation::localizedString("ALERT_BUTTON_OK"), [succeed](KVTCustomAlertView&) {
                ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Gradient);
                succeed();
            });
        // Asking for another account is not a cancelled login: it moves on to the web page, and
        // only the next button ends the attempt.
        alert->addCancelButtonWithTitle(foundation::localizedString("ALERT_CONFIRM_LOGIN_ANOTHER"),
                                        [attemptB](KVTCustomAlertView&) { attemptB(); });
        alert->addCancelButtonWithTitle(
            foundation::localizedString("ACTION_SHEET_MENU_CANCEL"), [cancel](KVTCustomAlertView&) {
                ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Gradient);
                cancel();
            });
        alert->showWithMaskType(1);
    };
    // The account has to be loaded before the alert, which takes the name it shows from the
    // defaults.
    auto openedThenConfirm = [confirm, fail] {
        sharedManager().reloadAccountInfoWithCompletion(confirm, fail);
    };
    // Attempt C: the Facebook application or the browser, falling back to the web page.
    auto attemptC = [permissions, openedThenConfirm, cancel, fail] {
        sharedManager().closeSession();
        attempt(permissions, Session::LoginBehavior::WithFallbackToWebView,
                once([openedThenConfirm, cancel, fail](
                         Session& opened, const std::optional<foundation::Error>& error) {
                    if (opened.isOpen())
                        openedThenConfirm();
                    else if (isLoginCancellation(error) || !error)
                        cancel();
                    else
                        fail(*error);
                }));
    };
    // Drops the old session's token, so that the login starts afresh. The stored account details
    // stay until a reload replaces them or a cancelled or failed attempt clears them.
    if (auto active = Session::activeSession())
        active->closeAndClearTokenInformation();
    // Attempt A: the device's own Facebook account, when there is one.
    attempt(permissions, Session::LoginBehavior::UseSystemAccountIfPresent,
            once([openedThenConfirm, attemptB, attemptC, cancel, fail](
                     Session& opened, const std::optional<foundation::Error>& error) {
                // Unlike in B and C, a cancel by the user does not end the login here but leads to
                // the web page. Only a session left unopened without an error ends it as
                // cancelled.
                if (opened.isOpen())
                    openedThenConfirm();
                else if (isCancellation(error,
                                        {kits::kFacebookReasonSystemLoginDisallowedWithoutError}))
                    attemptC();
                else if (isLoginCancellation(error))
                    attemptB();
                else if (error)
                    fail(*error);
                else
                    cancel();
            }));
}

// Asks for the logged-in user's own record and stores ID, name, token and picture from it. On an
// error nothing stored is touched; closing the session is left to the caller's failure callback.
void LRVFBManager::reloadAccountInfoWithCompletion(Completion completion, Failure failure) {
    kits::FacebookRequest::requestForMe().start(
        [completion, failure](const Json& result, const std::optional<foundation::Error>& error) {
            if (error) {
                if (failure)
                    failure(loginErrorFromError(*error));
                return;
            }
            namespace json = foundation::json;
            auto identifier = LRVUtilities::nonEmptyTrimmedStringOrNil(
                json::stringFromValue(json::get(result, "id")));
            // Looked up when the answer arrives, so the token stored is that of the session active
            // then.
            auto session = Session::activeSession();
            std::optional<std::string> picture;
            // The picture address is built from the ID and not read from the answer: ID 42 gives a
            // path of "42/picture" with a size of 200 by 200.
            if (identifier) {
                picture = foundation::format(
                    "https://graph.facebook.com/%@/picture?width=200&height=200", *identifier);
            }
            sharedManager().setCurrentFacebookID(
                identifier, json::stringFromValue(json::get(result, "name")),
                session ? std::optional<std::string>(session->accessToken()) : std::nullopt,
                picture);
            if (completion)
                completion();
        });
}

// Passing nothing for all four values takes the clearing branch of setCurrentFacebookID, which
// also closes the library's session.
void LRVFBManager::closeSession() {
    setCurrentFacebookID(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
}

void LRVFBManager::setCurrentFacebookID(
    const std::optional<std::string>& facebookID, const std::optional<std::string>& facebookName,
    const std::optional<std::string>& facebookToken,
    const std::optional<std::string>& facebookProfileImageURLString) {
    auto blank = [](const std::optional<std::string>& text) {
        return !LRVUtilities::nonEmptyTrimmedStringOrNil(text).has_value();
    };
    // ID, name and token are stored together or not at all. If one is missing or only white space,
    // all four values are cleared and the session is closed; the picture alone may be absent.
    if (blank(facebookID) || blank(facebookName) || blank(facebookToken)) {
        defaults_.setFacebookID(std::nullopt);
        defaults_.setFacebookName(std::nullopt);
        defaults_.setFacebookToken(std::nullopt);
        defaults_.setFacebookProfileImageURLString(std::nullopt);
        defaults_.save();
        // Closed after the save, so anything the closing sets off already finds the defaults
        // empty.
        if (auto session = Session::activeSession())
            session->closeAndClearTokenInformation();
        return;
    }
    defaults_.setFacebookID(facebookID);
    defaults_.setFacebookName(facebookName);
    defaults_.setFacebookToken(facebookToken);
    // A picture address that cannot be parsed is left out, and the account is stored all the same.
    // Trimming serves only the test; the address is kept as it was given.
    std::optional<std::string> picture;
    if (facebookProfileImageURLString &&
        foundation::URL::parse(foundation::text::trimmed(*facebookProfileImageURLString)))
        picture = facebookProfileImageURLString;
    defaults_.setFacebookProfileImageURLString(picture);
    defaults_.save();
}

foundation::Error LRVFBManager::loginErrorFromError(const foundation::Error& error) {
    // Not a failure of the login: the world that stands in for Facebook is another user's.
    if (ErrorManager::serviceCode(error) == ErrorManager::kOwnersOnly)
        return LRVUtilities::formattedErrorWithError(error);
    // Errors of the device's account store get a message of their own, apart from those of the
    // Facebook library.
    if (error.domain == kits::kAccountStoreErrorDomain) {
        return LRVUtilities::formattedErrorWithLocalizedDescription(
            error, foundation::localizedString("HUD_MESSAGE_ERROR_11"));
    }
    // An HTTP error that carries a parsed answer asks the user to try again. One without it falls
    // through to the general login message.
    if (error.domain == kits::kFacebookErrorDomain && error.code == kits::kFacebookHTTPError &&
        foundation::json::get(error.userInfo(), kits::kFacebookParsedJSONResponseKey))
        return LRVUtilities::tryAgainError();
    return LRVUtilities::formattedErrorWithLocalizedDescription(
        error, foundation::localizedString("HUD_MESSAGE_ERROR_07"));
}

// Posts at once when publishing is already permitted, and otherwise asks for the permission first
// and posts once it is granted.
void LRVFBManager::shareImage(const graphics::Image& image,
                              const std::optional<std::string>& message, bool allowSystemDialog,
                              Completion completion, Cancellation cancellation, Failure failure) {
    // Empty callbacks become ones that do nothing, so the steps below can call them, or hand them
    // to the compose sheet, without checking.
    if (!completion)
        completion = [] {};
    if (!cancellation)
        cancellation = [] {};
    if (!failure)
        failure = [](const foundation::Error&) {};
    // The common end of a refused permission and a failed post. With the system dialog allowed,
    // the compose sheet takes over with the same image and message, and `failure` is not called
    // from here; otherwise the error is reported.
    auto refused = [image, message, allowSystemDialog, completion, cancellation,
                    failure](const foundation::Error& error) {
        if (allowSystemDialog)
            LRVSocialComposeSheet::present(ui::kServiceTypeFacebook, message, {image},
                                           {URLLinkManager::productSiteURL()}, completion,
                                           cancellation);
        else
            failure(postErrorFromError(error));
    };
    auto post = [image, message, completion, refused] {
        Json parameters = Json::object();
        // Without a message the key is left out instead of being sent empty.
        if (message)
            parameters["message"] = *message;
        kits::FacebookRequest request(Session::activeSession(), "me/photos", parameters, "POST");
        const auto jpeg = graphics::encodeJPEG(image, 0.9);
        // The string serves as a byte container: built from a range, it keeps the zero bytes a
        // JPEG may contain.
        request.addImage("source", std::string(jpeg.begin(), jpeg.end()));
        request.start(
            [completion, refused](const Json&, const std::optional<foundation::Error>& error) {
                if (error)
                    refused(*error);
                else
                    completion();
            });
    };
    if (hasPublishPermission()) {
        post();
        return;
    }
    // A cancel is not told apart here: whatever error comes back goes to `refused`, so it can open
    // the compose sheet too.
    Session::activeSession()->requestNewPublishPermissions(
        publishPermissions(), Session::Audience::Friends,
        [post, refused](Session&, const std::optional<foundation::Error>& error) {
            if (error)
                refused(*error);
            else
                post();
        });
}

void LRVFBManager::inviteFacebookFriendWithFacebookID(const std::string& facebookID,
                                                      Completion completion,
                                                      Cancellation cancellation, Failure failure) {
    auto session = Session::activeSession();
    // The dialog is addressed to the one friend in "to" and carries the token of the active
    // session.
    session->presentRequestsDialog(foundation::localizedString("LIRVANE_SNS_INVITE_MESSAGE"),
                                   std::string(),
                                   {{"to", facebookID}, {"access_token", session->accessToken()}},
                                   [facebookID, completion, cancellation, failure](
                                       Session::DialogResult result, const std::string&,
                                       const std::optional<foundation::Error>& error) {
                                       // The error is looked at before the result, so a failed
                                       // dialog is reported as a failure and not as a cancel. Each
                                       // callback may be empty and is then skipped.
                                       if (error) {
                                           if (failure)
                                               failure(inviteErrorFromError(*error, facebookID));
                                       } else if (result == Session::DialogResult::NotCompleted) {
                                           if (cancellation)
                                               cancellation();
                                       } else if (completion) {
                                           completion();
                                       }
                                   });
}

// Gives a failed post one message whatever its cause; the login's distinctions by domain are not
// made here.
foundation::Error LRVFBManager::postErrorFromError(const foundation::Error& error) {
    return LRVUtilities::formattedErrorWithLocalizedDescription(
        error, foundation::localizedString("HUD_MESSAGE_ERROR_01"));
}

// The message is the same for each friend, as the ID does not enter into it.
foundation::Error LRVFBManager::inviteErrorFromError(const foundation::Error& error,
                                                     const std::string&) {
    return LRVUtilities::formattedErrorWithLocalizedDescription(
        error, foundation::localizedString("LIRVANE_SNS_INVITE_FAIL"));
}
