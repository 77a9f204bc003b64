/*
 * Keeps one Twitter session and posts with it. The session is a set of stored account values plus
 * a client made from the token pair, and signing in or closing changes both through
 * setCurrentTwitterID. Sign-in works down a ladder: refresh the session held, use an account of
 * the device, then open the web page. Each step that succeeds stores the account before it
 * completes. Callbacks reach the manager through the shared instance instead of capturing it, and
 * the account getters answer nothing while no session is open.
 */
#include "app/social/LRVTWManager.h"

#include "app/social/LRVSocialComposeSheet.h"
#include "app/social/LRVTwitterAuthViewController.h"
#include "app/support/ErrorManager.h"
#include "app/support/NSError+LRVUtilities.h"
#include "app/support/NSString+LRVUtilities.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "app/uikit/URLLinkManager.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Utf16.h"
#include "platform/graphics/ImageIO.h"
#include "platform/kits/TwitterAccountStore.h"
#include "platform/kits/TwitterClient.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComposeViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Window.h"

LRVTWManager& LRVTWManager::sharedManager() {
    return foundation::Shared<LRVTWManager>::instance();
}

// Picks up the session of an earlier run. Both halves of the token pair are needed for a user
// client; with one missing the app's own client is used, so the client pointer is set in either
// case.
LRVTWManager::LRVTWManager() : accountStore_(std::make_unique<kits::TwitterAccountStore>()) {
    auto token = defaults_.twitterToken();
    auto secret = defaults_.twitterTokenSecret();
    twitterAPI_ = std::make_unique<kits::TwitterClient>(
        token && secret ? kits::TwitterClient::userClient(*token, *secret)
                        : kits::TwitterClient::appClient());
}

LRVTWManager::~LRVTWManager() = default;

// A null client is ignored because the other methods dereference the pointer without a check. Only
// the client changes; the stored account values stay.
void LRVTWManager::setTwitterAPI(std::unique_ptr<kits::TwitterClient> client) {
    if (client)
        twitterAPI_ = std::move(client);
}

// Takes both halves of the state: a client with an access token and a stored ID that isn't blank.
// After closeSession the stored ID is gone, which alone makes this false.
bool LRVTWManager::isSessionOpen() const {
    return !twitterAPI_->accessToken().empty() &&
           LRVUtilities::nonEmptyTrimmedStringOrNil(defaults_.twitterID()).has_value();
}

// Hides stored values that have no usable session behind them, so callers don't take leftovers for
// a signed-in account.
std::optional<std::string> LRVTWManager::whileOpen(std::optional<std::string> value) const {
    return isSessionOpen() ? value : std::nullopt;
}

std::optional<std::string> LRVTWManager::twitterID() const {
    return whileOpen(defaults_.twitterID());
}

std::optional<std::string> LRVTWManager::twitterName() const {
    return whileOpen(defaults_.twitterName());
}

std::optional<std::string> LRVTWManager::twitterToken() const {
    return whileOpen(defaults_.twitterToken());
}

std::optional<std::string> LRVTWManager::twitterTokenSecret() const {
    return whileOpen(defaults_.twitterTokenSecret());
}

std::optional<std::string> LRVTWManager::twitterScreenName() const {
    return whileOpen(defaults_.twitterScreenName());
}

std::optional<std::string> LRVTWManager::twitterProfileImageURLString() const {
    return whileOpen(defaults_.twitterProfileImageURLString());
}

// Tells two empty cases apart: nullopt means no open session, an empty string means an open one
// with neither a name nor a screen name stored.
std::optional<std::string> LRVTWManager::displayProfileName() const {
    if (!isSessionOpen())
        return std::nullopt;
    if (auto name = defaults_.twitterName(); !LRVUtilities::isNullString(name))
        return name;
    if (auto screenName = defaults_.twitterScreenName(); !LRVUtilities::isNullString(screenName))
        return screenName;
    return std::string();
}

// Prefers the screen name, the reverse of displayProfileName, and only that gets the "@". Screen
// name "ann" gives "@ann"; with just the name "Ann Lee" stored the result is "Ann Lee".
std::optional<std::string> LRVTWManager::displayAccountIDOrProfileName() const {
    if (!isSessionOpen())
        return std::nullopt;
    if (auto screenName = defaults_.twitterScreenName(); !LRVUtilities::isNullString(screenName))
        return "@" + *screenName;
    if (auto name = defaults_.twitterName(); !LRVUtilities::isNullString(name))
        return name;
    return std::string();
}

namespace {

// A user object's value as text: text, a number's decimal form; anything else is absent.
std::optional<std::string> userValue(const Json& user, const char* key) {
    const Json* value = foundation::json::get(user, key);
    // A JSON null or an object counts as absent, which lets setCurrentTwitterID apply its
    // fallbacks for the name and the picture.
    if (!value || !(value->is_string() || value->is_number()))
        return std::nullopt;
    return foundation::json::stringFromValue(value);
}

}  // namespace

void LRVTWManager::openSessionIfNeededWithCompletion(Completion completion,
                                                     Cancellation cancellation, Failure failure) {
    if (!isSessionOpen()) {
        openSessionWithCompletion(std::move(completion), std::move(cancellation),
                                  std::move(failure));
        return;
    }
    // An open session is checked with the service first. If that fails, its error is dropped and a
    // full sign-in begins, so an expired token leads to a new login instead of a failure.
    refreshSessionWithCompletion(
        completion, [completion, cancellation, failure](const foundation::Error&) {
            sharedManager().openSessionWithCompletion(completion, cancellation, failure);
        });
}

void LRVTWManager::openSessionWithCompletion(Completion completion, Cancellation cancellation,
                                             Failure failure) {
    // The fallback for a device without accounts and for an error while loading them. Refused
    // access is different: it ends in the cancellation and never reaches the web page.
    auto web = [completion, cancellation, failure] {
        sharedManager().openSessionWithNewAccountWithScreenName(std::nullopt, completion,
                                                                cancellation, failure);
    };
    loadSystemAccountsWithCompletion(
        [web, completion, cancellation,
         failure](const std::vector<kits::DeviceTwitterAccount>& accounts) {
            if (accounts.empty())
                web();
            else
                sharedManager().chooseSystemAccount(accounts, completion, cancellation, failure);
        },
        cancellation, [web](const foundation::Error&) { web(); });
}

// Expects at least one account; openSessionWithCompletion goes to the web page for an empty list.
// One account is confirmed in an alert, several are offered in an action sheet.
void LRVTWManager::chooseSystemAccount(const std::vector<kits::DeviceTwitterAccount>& accounts,
                                       Completion completion, Cancellation cancellation,
                                       Failure failure) {
    // Shared by the alert and the sheet. It brings back the overlay that is dismissed below for
    // the question, since the sign-in now talks to the service again.
    auto withAccount = [completion, failure](const kits::DeviceTwitterAccount& account) {
        ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Gradient);
        sharedManager().openSessionWithSystemAccount(account, completion, failure);
    };
    auto another = [completion, cancellation, failure] {
        ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Gradient);
        sharedManager().openSessionWithNewAccountWithScreenName(std::nullopt, completion,
                                                                cancellation, failure);
    };
    ui::ProgressOverlay::dismiss();
    if (accounts.size() == 1) {
        // An own copy, because the buttons act long after the list passed in may be gone.
        const kits::DeviceTwitterAccount account = accounts.front();
        auto alert = KVTCustomAlertView::alertViewWithTitle(
            std::nullopt,
            foundation::format("%@\n@%@", foundation::localizedString("ALERT_CONFIRM_LOGIN"),
                               account.username));
        // Accepting signs in with the device's account. The second button goes to the web page for
        // a different one, and only the third ends the sign-in.
        alert->addButtonWithTitle(
            foundation::localizedString("ALERT_BUTTON_OK"),
            [withAccount, account](KVTCustomAlertView&) { withAccount(account); });
        alert->addCancelButtonWithTitle(foundation::localizedString("ALERT_CONFIRM_LOGIN_ANOTHER"),
                                        [another](KVTCustomAlertView&) { another(); });
        alert->addCancelButtonWithTitle(foundation::localizedString("ACTION_SHEET_MENU_CANCEL"),
                                        [cancellation](KVTCustomAlertView&) {
                                            if (cancellation)
                                                cancellation();
                                        });
        alert->showWithMaskType(1);
        return;
    }
    auto windows = ui::Application::sharedApplication().windows();
    // There is no window to show the sheet in, so the sign-in ends as cancelled.
    if (windows.empty()) {
        if (cancellation)
            cancellation();
        return;
    }
    auto sheet = std::make_shared<ui::ActionSheet>("Select twitter account", nullptr, std::nullopt,
                                                   std::nullopt, std::vector<std::string>{});
    for (const auto& account : accounts) {
        // Each button captures its own copy of the account, for the list is only a reference and
        // the tap comes later.
        sheet->addButtonWithTitle("@" + account.username,
                                  [withAccount, account] { withAccount(account); });
    }
    sheet->addButtonWithTitle(foundation::localizedString("ALERT_CONFIRM_LOGIN_ANOTHER"), another);
    // Unlike the one-account question, cancelling the sheet also ends the session held.
    sheet->setCancelButtonIndex(sheet->addButtonWithTitle(
        foundation::localizedString("ACTION_SHEET_MENU_CANCEL"), [cancellation] {
            sharedManager().closeSession();
            if (cancellation)
                cancellation();
        }));
    sheet->showInView(windows.front());
}

// Trades the device's account for a token pair of the app, in a fixed order: the app client gets a
// header, the device client verifies its credentials, and then it exchanges the header for the
// tokens. A failure at any of these steps ends in `abort`.
void LRVTWManager::openSessionWithSystemAccount(const kits::DeviceTwitterAccount& account,
                                                Completion completion, Failure failure) {
    // Moves to the main thread, as it dismisses the overlay and calls the caller. It also closes
    // the session, so a failed sign-in leaves none behind, not even one held before. The error is
    // optional because a credential renewal can end without one.
    auto abort = [failure](const std::optional<foundation::Error>& error) {
        foundation::dispatch::main([failure, error] {
            sharedManager().closeSession();
            ui::ProgressOverlay::dismiss();
            if (!failure)
                return;
            // A renewal that ends without an error still fails with one.
            failure(error ? loginErrorFromError(*error) : LRVUtilities::tryAgainError());
        });
    };
    kits::TwitterClient app = kits::TwitterClient::appClient();
    app.reverseAuthToken(
        [account, completion, abort](const std::string& header) {
            kits::TwitterClient device = kits::TwitterClient::deviceClient(account);
            // The callback carries its own copy of the client, which keeps it usable after this
            // scope has ended; `mutable` lets the next call use that copy as a non-const object.
            device.verifyCredentials(
                [device, account, header, completion, abort](const std::string&) mutable {
                    device.reverseAuthAccessToken(
                        header,
                        [device, account, completion,
                         abort](const kits::TwitterClient::AccessToken& answer) {
                            if (answer.token.empty() || answer.tokenSecret.empty()) {
                                // The device's credential no longer holds: the user is asked
                                // to renew it, and this sign-in fails whatever they answer.
                                kits::TwitterAccountStore().renewCredentials(
                                    account, [abort](const std::optional<foundation::Error>& e) {
                                        abort(e);
                                    });
                                return;
                            }
                            // From here on the sign-in can't fail any more: storeSignedInUser
                            // completes whether or not the profile can be read.
                            storeSignedInUser(device, answer.userID, answer.token,
                                              answer.tokenSecret, answer.screenName, completion);
                        },
                        abort);
                },
                abort);
        },
        abort);
}

// Ends in one of three ways: the cancellation once a refusal alert is answered, the failure for an
// error despite granted access, or the completion with the accounts, which may be an empty list.
void LRVTWManager::loadSystemAccountsWithCompletion(
    std::function<void(const std::vector<kits::DeviceTwitterAccount>&)> completion,
    Cancellation cancellation, Failure failure) {
    accountStore_->requestAccess([completion, cancellation, failure](
                                     bool granted, const std::optional<foundation::Error>& error) {
        // The store's answer is carried to the main thread before any alert is shown or a callback
        // runs.
        foundation::dispatch::main([granted, error, completion, cancellation, failure] {
            // Tested before the error, so a refusal that comes with an error is still shown as a
            // refusal and ends as a cancellation.
            if (!granted) {
                ui::ProgressOverlay::dismiss();
                auto alert = KVTCustomAlertView::alertViewWithTitle(
                    std::nullopt, foundation::localizedString("HUD_MESSAGE_ERROR_23"));
                alert->addCancelButtonWithTitle(foundation::localizedString("ALERT_BUTTON_OK"),
                                                [cancellation](KVTCustomAlertView&) {
                                                    if (cancellation)
                                                        cancellation();
                                                });
                alert->showWithMaskType(1);
                return;
            }
            if (error) {
                if (failure)
                    failure(loginErrorFromError(*error));
                return;
            }
            // The accounts are read only now, after access has been granted.
            if (completion)
                completion(sharedManager().accountStore_->accounts());
        });
    });
}

void LRVTWManager::openSessionForTwitterScreenNameIfNeeded(
    const std::optional<std::string>& screenName, Completion completion, Cancellation cancellation,
    Failure failure) {
    // Without a name any account will do, so the general sign-in takes over.
    if (!screenName || screenName->empty()) {
        openSessionIfNeededWithCompletion(completion, cancellation, failure);
        return;
    }
    const std::string name = *screenName;
    // Only a session of exactly this screen name is worth refreshing. With "ann" stored and "bob"
    // asked for, the refresh is skipped and the search for a device account starts.
    if (isSessionOpen() && defaults_.twitterScreenName() == name) {
        // When the refresh fails, the same name is tried again through the device's accounts, and
        // its error isn't passed on.
        refreshSessionWithCompletion(
            completion, [name, completion, cancellation, failure](const foundation::Error&) {
                sharedManager().openSessionWithDeviceAccountNamed(name, completion, cancellation,
                                                                  failure);
            });
        return;
    }
    openSessionWithDeviceAccountNamed(name, completion, cancellation, failure);
}

// Uses the device's account of that name without asking the user. If there is none, or the
// accounts can't be loaded, the web page opens for the same name.
void LRVTWManager::openSessionWithDeviceAccountNamed(const std::string& screenName,
                                                     Completion completion,
                                                     Cancellation cancellation, Failure failure) {
    auto web = [screenName, completion, cancellation, failure] {
        sharedManager().openSessionWithNewAccountWithScreenName(screenName, completion,
                                                                cancellation, failure);
    };
    loadSystemAccountsWithCompletion(
        [screenName, web, completion](const std::vector<kits::DeviceTwitterAccount>& accounts) {
            for (const auto& account : accounts) {
                // The names must match exactly, including case, and the first match is taken.
                if (account.username == screenName) {
                    // A failure with the device's account leads to the web page instead of the
                    // caller's failure. By then openSessionWithSystemAccount has closed the
                    // session and dismissed the overlay.
                    sharedManager().openSessionWithSystemAccount(
                        account, completion, [web](const foundation::Error&) { web(); });
                    return;
                }
            }
            web();
        },
        cancellation, [web](const foundation::Error&) { web(); });
}

// The tokens are already granted at this point; the profile only adds the name and the picture.
// The ID and the screen name come from the token answer, not from the profile.
void LRVTWManager::storeSignedInUser(kits::TwitterClient client, const std::string& userID,
                                     const std::string& token, const std::string& tokenSecret,
                                     const std::string& screenName, Completion completion) {
    client.userInformation(
        screenName,
        [userID, token, tokenSecret, screenName, completion](const Json& user) {
            sharedManager().setCurrentTwitterID(userID, userValue(user, "name"), token, tokenSecret,
                                                screenName, userValue(user, "profile_image_url"));
            if (completion)
                completion();
        },
        [userID, token, tokenSecret, screenName, completion](const foundation::Error&) {
            // Without a profile the sign-in still counts. The absent values make
            // setCurrentTwitterID store the screen name as the name and the default picture.
            sharedManager().setCurrentTwitterID(userID, std::nullopt, token, tokenSecret,
                                                screenName, std::nullopt);
            if (completion)
                completion();
        });
}

// The web sign-in in its order: fetch a request token, show the page for it, dismiss the page,
// exchange the verifier for an access token, store the user. A given screen name is passed along
// with the token request.
void LRVTWManager::openSessionWithNewAccountWithScreenName(
    const std::optional<std::string>& screenName, Completion completion, Cancellation cancellation,
    Failure failure) {
    // Every failing step of the web sign-in ends here. The session is closed before the failure
    // runs, so the caller already sees the account as signed out.
    auto abort = [failure](const foundation::Error& error) {
        auto& manager = sharedManager();
        manager.closeSession();
        ui::ProgressOverlay::dismiss();
        if (failure)
            failure(loginErrorFromError(error));
    };
    kits::TwitterClient client = kits::TwitterClient::appClient();
    client.requestToken(
        false, true, screenName, LRVTwitterAuthViewController::callbackURLString(),
        [client, completion, cancellation, abort](const kits::TwitterClient::RequestToken& answer) {
            ui::ProgressOverlay::dismiss();
            auto window = ui::Application::sharedApplication().keyWindow();
            auto top =
                window
                    ? LRVUtilities::topmostViewControllerInHierarchy(window->rootViewController())
                    : nullptr;
            // No screen can show the page. This counts as a cancellation, and a session held
            // before is left as it is.
            if (!top) {
                if (cancellation)
                    cancellation();
                return;
            }
            // The page dismisses itself through whoever presented it.
            auto shownPage = std::make_shared<std::weak_ptr<ui::ViewController>>();
            const std::string requestToken = answer.token;
            // The page's callback is built before the page exists, so it gets a shared slot that
            // is filled in afterwards. The slot holds a weak pointer; a strong one would let the
            // page keep itself alive through its own callback.
            auto page = std::make_shared<LRVTwitterAuthViewController>(
                answer.authorizeURL,
                [shownPage, client, requestToken, completion, abort](
                    const std::optional<std::string>& token,
                    const std::optional<std::string>& verifier) {
                    // Put off until the page has been dismissed, so the overlay appears over the
                    // screen beneath it. If the page is already gone, the exchange starts at once.
                    auto exchange = [client, requestToken, token, verifier, completion, abort] {
                        ui::ProgressOverlay::showWithMaskType(
                            ui::ProgressOverlayMaskType::Gradient);
                        // Only the answer to this sign-in counts, and only with a verifier.
                        if (token != requestToken || !verifier) {
                            // A missing token fails as well, because an empty optional never
                            // equals a string. This domain and code get a message of their own in
                            // loginErrorFromError.
                            abort(foundation::Error(kits::kTwitterOAuthErrorDomain,
                                                    kits::kTwitterOAuthExchangeFailed));
                            return;
                        }
                        // Captured values are const inside this lambda, so the exchange works on a
                        // copy.
                        kits::TwitterClient exchanging = client;
                        exchanging.accessTokenWithVerifier(
                            verifier,
                            [exchanging, completion](const kits::TwitterClient::AccessToken& at) {
                                storeSignedInUser(exchanging, at.userID, at.token, at.tokenSecret,
                                                  at.screenName, completion);
                            },
                            abort);
                    };
                    if (auto shown = shownPage->lock())
                        shown->dismissViewControllerAnimated(true, exchange);
                    else
                        exchange();
                },
                [cancellation] {
                    // Leaving the page changes nothing in the stored account.
                    if (cancellation)
                        cancellation();
                });
            *shownPage = page;
            top->presentViewController(LRVUtilities::wrapInLightNavigationController(page), true);
        },
        abort);
}

// Verifies the tokens held and renews the stored profile from the service. Both requests must
// succeed for the completion to run.
void LRVTWManager::refreshSessionWithCompletion(Completion completion, Failure failure) {
    // Unlike the sign-in's `abort`, this leaves the session and the overlay alone, since callers
    // here go on to another way of signing in.
    auto fail = [failure](const foundation::Error& error) {
        if (failure)
            failure(loginErrorFromError(error));
    };
    // A copy, because setCurrentTwitterID replaces the manager's client while this answer is still
    // being handled.
    kits::TwitterClient client = *twitterAPI_;
    client.verifyCredentials(
        [client, completion, fail](const std::string& userName) mutable {
            client.userInformation(
                userName,
                [client, userName, completion](const Json& user) {
                    // The token pair is written back unchanged and only the profile values are
                    // new. If the profile has no screen name, the one just verified stands in.
                    sharedManager().setCurrentTwitterID(
                        userValue(user, "id_str"), userValue(user, "name"), client.accessToken(),
                        client.accessTokenSecret(),
                        userValue(user, "screen_name").value_or(userName),
                        userValue(user, "profile_image_url"));
                    if (completion)
                        completion();
                },
                fail);
        },
        fail);
}

// Passing nothing for the required values takes the clearing branch of setCurrentTwitterID, so
// closing and rejecting an incomplete account share one path.
void LRVTWManager::closeSession() {
    setCurrentTwitterID(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                        std::nullopt);
}

// Stores a whole account or none. ID, token, token secret and screen name are required; name and
// picture have fallbacks. With ID "42" and both tokens present but a screen name of "  ",
// everything stored is cleared.
void LRVTWManager::setCurrentTwitterID(
    const std::optional<std::string>& twitterID, const std::optional<std::string>& twitterName,
    const std::optional<std::string>& twitterToken,
    const std::optional<std::string>& twitterTokenSecret,
    const std::optional<std::string>& twitterScreenName,
    const std::optional<std::string>& twitterProfileImageURLString) {
    // Absent, empty and whitespace-only text all count as blank.
    auto blank = [](const std::optional<std::string>& text) {
        return !LRVUtilities::nonEmptyTrimmedStringOrNil(text).has_value();
    };
    if (blank(twitterID) || blank(twitterToken) || blank(twitterTokenSecret) ||
        blank(twitterScreenName)) {
        // The optional values are cleared too, so nothing of the previous account remains to be
        // read later.
        defaults_.setTwitterID(std::nullopt);
        defaults_.setTwitterName(std::nullopt);
        defaults_.setTwitterToken(std::nullopt);
        defaults_.setTwitterTokenSecret(std::nullopt);
        defaults_.setTwitterScreenName(std::nullopt);
        defaults_.setTwitterProfileImageURLString(std::nullopt);
        defaults_.save();
        // Back to the app's own client instead of null, which keeps the pointer usable for the
        // next call.
        twitterAPI_ = std::make_unique<kits::TwitterClient>(kits::TwitterClient::appClient());
        return;
    }
    defaults_.setTwitterID(twitterID);
    // The name is never stored blank: for screen name "ann" without a name, "ann" is stored as
    // both.
    defaults_.setTwitterName(blank(twitterName) ? twitterScreenName : twitterName);
    defaults_.setTwitterToken(twitterToken);
    defaults_.setTwitterTokenSecret(twitterTokenSecret);
    defaults_.setTwitterScreenName(twitterScreenName);
    std::string picture;
    auto trimmed = LRVUtilities::nonEmptyTrimmedStringOrNil(twitterProfileImageURLString);
    // Only text that parses as a URL is used. "a_normal.jpg" becomes "a.jpg", 7 being the length
    // of "_normal". The search starts over after each cut, so "_nor_normalmal" first shrinks to
    // "_normal" and then to nothing.
    if (trimmed && foundation::URL::parse(*trimmed)) {
        picture = *trimmed;
        // The full-size picture: every "_normal" goes.
        for (auto at = picture.rfind("_normal"); at != std::string::npos;
             at = picture.rfind("_normal"))
            picture.erase(at, 7);
    } else {
        // Without a usable picture address the default picture is stored, on a host the
        // configuration may replace.
        picture =
            foundation::Config::shared().string("twitter.imageBaseURL", "https://abs.twimg.com") +
            "/sticky/default_profile_images/default_profile_6.png";
    }
    defaults_.setTwitterProfileImageURLString(picture);
    // Made from the same pair that was just stored, so the client and the stored values describe
    // one account. The dereferences hold because blank tokens have already returned above.
    twitterAPI_ = std::make_unique<kits::TwitterClient>(
        kits::TwitterClient::userClient(*twitterToken, *twitterTokenSecret));
    defaults_.save();
    // The device keeps the account for other applications too; whether it could is of no
    // concern here (it may hold it already).
    if (accountStore_->accessGranted()) {
        kits::DeviceTwitterAccount account;
        account.username = *twitterScreenName;
        accountStore_->saveAccount(account, *twitterToken, *twitterTokenSecret, nullptr);
    }
}

foundation::Error LRVTWManager::loginErrorFromError(const foundation::Error& error) {
    // Not a failure of the login: the world that stands in for Twitter is another user's.
    if (ErrorManager::serviceCode(error) == ErrorManager::kOwnersOnly)
        return LRVUtilities::formattedErrorWithError(error);
    // The general login text, unless the error comes from the device's account store or is a
    // failed token exchange. Other codes of the OAuth domain keep the general text.
    const char* key = "HUD_MESSAGE_ERROR_04";
    if (error.domain == kits::kAccountStoreErrorDomain)
        key = "HUD_MESSAGE_ERROR_10";
    else if (error.domain == kits::kTwitterOAuthErrorDomain &&
             error.code == kits::kTwitterOAuthExchangeFailed)
        key = "HUD_MESSAGE_ERROR_27";
    return LRVUtilities::formattedErrorWithLocalizedDescription(error,
                                                                foundation::localizedString(key));
}

// Applied to the message before the link is added, so the limit of 90 never cuts into the link.
std::string LRVTWManager::cutMessage(const std::string& message) {
    return std::string(foundation::utf16::characterPrefix(message, 90));
}

// Message "hi" with a page gives "hi", a line break and the link. A blank message gives the link
// alone, without a leading break, and with no page either the result is empty. The message itself
// isn't trimmed.
std::string LRVTWManager::statusTextWithMessage(const std::string& message,
                                                const std::optional<std::string>& sharePageURL) {
    std::string status;
    if (LRVUtilities::nonEmptyTrimmedStringOrNil(message))
        status = message;
    if (sharePageURL) {
        if (!status.empty())
            status += "\n";
        status += *sharePageURL;
    }
    return status;
}

// Posts the picture directly and falls back to the system's compose sheet if that fails and the
// caller allows it. Once the sheet is used, the outcome is a completion or a cancellation, no
// longer a failure.
void LRVTWManager::shareImage(const graphics::Image& image, const std::string& message,
                              const std::optional<std::string>& sharePageURL,
                              bool allowSystemDialog, Completion completion,
                              Cancellation cancellation, Failure failure) {
    // Empty callbacks become ones that do nothing, so the lambdas below can call them without a
    // check; calling an empty std::function would throw.
    if (!completion)
        completion = [] {};
    if (!cancellation)
        cancellation = [] {};
    if (!failure)
        failure = [](const foundation::Error&) {};
    const std::string cut = cutMessage(message);
    const auto jpeg = graphics::encodeJPEG(image, 0.5);
    // The JPEG travels in a std::string that serves as a plain byte buffer, not as text.
    twitterAPI_->postStatusWithMedia(
        statusTextWithMessage(cut, sharePageURL), std::string(jpeg.begin(), jpeg.end()),
        [completion](const Json&) { completion(); },
        [image, cut, sharePageURL, allowSystemDialog, completion, cancellation,
         failure](const foundation::Error& error) {
            auto& manager = sharedManager();
            // Code 187 is Twitter's answer to a status that repeats an earlier one. Offering the
            // same text again in the sheet wouldn't help, so it fails even when the sheet is
            // allowed.
            const bool duplicate =
                error.domain == kits::kTwitterAPIErrorDomain && error.code == 187;
            if (duplicate || !allowSystemDialog) {
                failure(manager.postErrorFromError(error));
                return;
            }
            // With a share page the sheet carries the page alone; without one, the photo and
            // the product's site.
            std::vector<graphics::Image> images;
            std::vector<std::string> urls;
            if (sharePageURL) {
                urls.push_back(*sharePageURL);
            } else {
                images.push_back(image);
                urls.push_back(URLLinkManager::productSiteURL());
            }
            // The sheet gets the cut message without the link, because links are handed over
            // separately. Using the full status text here would show the link twice.
            LRVSocialComposeSheet::present(ui::kServiceTypeTwitter, cut, images, urls, completion,
                                           cancellation);
        });
}

// The cancellation is accepted but not called: this posts without asking the user, so there is no
// step to cancel.
void LRVTWManager::inviteTwitterFriendWithScreenName(const std::string& screenName,
                                                     Completion completion, Cancellation,
                                                     Failure failure) {
    // For screen name "ann" the status is "@ann", the localized invitation and the product's site,
    // separated by single spaces.
    const std::string status = "@" + screenName + " " +
                               foundation::localizedString("LIRVANE_SNS_INVITE_MESSAGE") + " " +
                               URLLinkManager::productSiteURL();
    twitterAPI_->postStatus(
        status, true,
        [completion](const Json&) {
            if (completion)
                completion();
        },
        [failure, screenName](const foundation::Error& error) {
            // The target's name goes along so that the message for a repeated invitation can
            // mention it.
            if (failure)
                failure(sharedManager().inviteErrorFromError(error, screenName));
        });
}

foundation::Error LRVTWManager::postErrorFromError(const foundation::Error& error) const {
    // The text for a repeated status names the signed-in account, so it needs an open session;
    // without one twitterScreenName gives nothing and the general posting text is used.
    if (error.domain == kits::kTwitterAPIErrorDomain && error.code == 187 && isSessionOpen()) {
        return LRVUtilities::formattedErrorWithLocalizedDescription(
            error, foundation::format(foundation::localizedString("HUD_MESSAGE_ERROR_25"),
                                      twitterScreenName().value_or("")));
    }
    return LRVUtilities::formattedErrorWithLocalizedDescription(
        error, foundation::localizedString("HUD_MESSAGE_ERROR_14"));
}

// Follows the same rule as postErrorFromError, but its text for a repeated status names the
// invited person instead of the signed-in account.
foundation::Error LRVTWManager::inviteErrorFromError(const foundation::Error& error,
                                                     const std::string& targetName) const {
    if (error.domain == kits::kTwitterAPIErrorDomain && error.code == 187 && isSessionOpen()) {
        return LRVUtilities::formattedErrorWithLocalizedDescription(
            error,
            foundation::format(foundation::localizedString("HUD_MESSAGE_ERROR_26"), targetName));
    }
    return LRVUtilities::formattedErrorWithLocalizedDescription(
        error, foundation::localizedString("LIRVANE_SNS_INVITE_FAIL"));
}
