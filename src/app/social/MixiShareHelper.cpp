/*
 * Signs the user in to mixi through the shared MixiClient and posts JPEG photos to the album. A
 * sign-in parks its callbacks in a single pending slot; the client's authorizer handler then moves
 * it on: a token leads to a request for the user information, whose answer ends the sign-in.
 * Events and answers find the helper through sharedInstance(). Posting stays outside the slot, so
 * photo callbacks and sign-in callbacks don't mix.
 */
#include "app/social/MixiShareHelper.h"

#include <cmath>
#include <vector>

#include "app/support/NSString+LRVUtilities.h"
#include "app/uikit/URLLinkManager.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/PropertyListTags.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Utf16.h"
#include "platform/graphics/ImageIO.h"
#include "platform/kits/MixiClient.h"
#include "platform/ui/ProgressOverlay.h"

namespace {

constexpr const char* kDisplayNameKey = "mx_display_name";
constexpr const char* kLegacyAuthorizationKey = "mx_auth_data";
constexpr std::size_t kMaximumTitle = 100;

// Shared by the migration and auth, so moved tokens are stored under the same scopes that a new
// sign-in asks for.
const std::vector<std::string>& scopes() {
    static const std::vector<std::string> list{"r_profile", "w_photo"};
    return list;
}

}  // namespace

// Either callback may be empty; finishAuthorization tests the one it picks before calling it.
struct MixiShareHelper::PendingAuthorization {
    Callback success;
    Callback failure;
};

MixiShareHelper& MixiShareHelper::sharedInstance() {
    return foundation::Shared<MixiShareHelper>::instance();
}

MixiShareHelper::MixiShareHelper() {
    initMixi();
}

MixiShareHelper::~MixiShareHelper() {
    // The handler calls sharedInstance(), so it is taken off before the helper is gone.
    if (auto client = client_.lock())
        client->setAuthorizerHandler(nullptr);
}

void MixiShareHelper::initMixi() {
    // Runs ahead of restore(), so that moved tokens are already in the client when it restores its
    // authorisation.
    migrateLegacyAuthorization();
    auto& client = kits::MixiClient::shared();
    client_ = foundation::Shared<kits::MixiClient>::pointer();
    // mixi sends the browser back to the product's site, the address registered for us.
    client.setRedirectURL(URLLinkManager::productSiteURL());
    // Set before restore() so that no later event goes unheard. The event crosses into the helper
    // as an int because the header only forward-declares MixiClient and so can't name its nested
    // enum.
    client.setAuthorizerHandler([](kits::MixiClient::AuthorizerEvent event,
                                   const std::string& endpoint,
                                   const std::optional<foundation::Error>&) {
        sharedInstance().authorizerAnswered(static_cast<int>(event), endpoint);
    });
    client.restore();
    if (client.isAuthorized())
        getUserInfo(nullptr, nullptr);
}

// Tokens move only when both are present. The old entry is removed either way, so an incomplete
// one is dropped and not tried again.
void MixiShareHelper::migrateLegacyAuthorization() {
    auto& defaults = foundation::UserDefaults::standard();
    auto legacy = defaults.dictionaryForKey(kLegacyAuthorizationKey);
    if (!legacy)
        return;
    namespace json = foundation::json;
    auto access = json::stringFromValue(json::get(*legacy, "mx_access_token"));
    auto refresh = json::stringFromValue(json::get(*legacy, "mx_refresh_token"));
    auto lifetime = json::numberFromValue(json::get(*legacy, "mx_expire_time"));
    const Json* obtained = json::get(*legacy, "mx_token_get_date");
    auto obtainedAt = obtained ? foundation::plist::dateFromValue(*obtained) : std::nullopt;
    if (access && refresh) {
        // An entry obtained at 1000 with a lifetime of 3600.9 expires at 4600. Without a date or a
        // finite lifetime the expiry stays 0.
        double expiry = 0;
        if (obtainedAt && lifetime && std::isfinite(*lifetime))
            expiry = *obtainedAt + std::trunc(*lifetime);
        kits::MixiClient::shared().storeAuthorization(*access, *refresh, expiry, scopes());
    }
    // Removed only after the client has been given the tokens, so an interruption before this
    // point leaves the entry for the next start.
    defaults.removeObjectForKey(kLegacyAuthorizationKey);
    defaults.synchronize();
}

bool MixiShareHelper::mixiIsLogined() const {
    return kits::MixiClient::shared().isAuthorized();
}

std::string MixiShareHelper::mixiGetAccountName() const {
    return foundation::UserDefaults::standard().stringForKey(kDisplayNameKey).value_or("");
}

void MixiShareHelper::auth(const std::shared_ptr<ui::ViewController>&, Callback success,
                           Callback failer) {
    // Success runs before auth returns here, and a pending request is left as it is.
    if (mixiIsLogined()) {
        if (success)
            success();
        return;
    }
    // A newer request takes over: the one it replaces ends as failed rather than never.
    finishAuthorization(false);
    // Stored before authorize() is called, so that an early answer already finds its callbacks.
    pendingAuthorization_ = std::make_shared<PendingAuthorization>(
        PendingAuthorization{std::move(success), std::move(failer)});
    ui::ProgressOverlay::dismiss();
    if (!kits::MixiClient::shared().authorize(scopes()))
        finishAuthorization(false);
}

void MixiShareHelper::finishAuthorization(bool succeeded) {
    // The slot is emptied before the callback runs: a callback may call auth again without losing
    // its new request, and a second finish finds nothing to end.
    auto pending = std::move(pendingAuthorization_);
    pendingAuthorization_.reset();
    if (!pending)
        return;
    Callback& callback = succeeded ? pending->success : pending->failure;
    if (callback)
        callback();
}

void MixiShareHelper::authorizerAnswered(int event, const std::string& endpoint) {
    switch (static_cast<kits::MixiClient::AuthorizerEvent>(event)) {
        case kits::MixiClient::AuthorizerEvent::Success:
            // A token alone doesn't end the sign-in; the callbacks wait for the user information,
            // so the display name is stored before success is reported.
            if (endpoint == "/token")
                getUserInfo(nullptr, nullptr);
            else if (endpoint == "/authorize/revoke")
                finishAuthorization(true);
            break;
        case kits::MixiClient::AuthorizerEvent::Cancel:
            if (endpoint == "/token")
                kits::MixiClient::shared().logout();
            finishAuthorization(false);
            break;
        case kits::MixiClient::AuthorizerEvent::Failure:
            finishAuthorization(false);
            break;
    }
}

void MixiShareHelper::getUserInfo(Callback, Callback) {
    kits::MixiClient::shared().get(
        "/people/@me/@self", Json::object(),
        [](const Json& result, const std::optional<foundation::Error>& error) {
            auto& helper = sharedInstance();
            if (error) {
                helper.finishAuthorization(false);
                return;
            }
            // An answer without a display name leaves the stored one unchanged and still ends in
            // success; only an error ends in failure.
            const Json* entry = foundation::json::get(result, "entry");
            if (entry && entry->is_object()) {
                if (auto name = foundation::json::stringFromValue(
                        foundation::json::get(*entry, "displayName"))) {
                    auto& defaults = foundation::UserDefaults::standard();
                    defaults.setObject(*name, kDisplayNameKey);
                    defaults.synchronize();
                }
            }
            helper.finishAuthorization(true);
        });
}

std::optional<std::string> MixiShareHelper::postTitle(const std::optional<std::string>& title) {
    // Trimming comes before the cut, so outer blanks don't use up the limit: 10 spaces followed by
    // 120 letters give the first 100 letters.
    auto trimmed = LRVUtilities::nonEmptyTrimmedStringOrNil(title);
    if (!trimmed)
        return std::nullopt;
    return std::string(foundation::utf16::characterPrefix(*trimmed, kMaximumTitle));
}

void MixiShareHelper::post(const graphics::Image& image,
                           const std::optional<std::string>& WithTitle, Callback suceess,
                           Callback failer) {
    // The body's type travels as the request's content type.
    Json parameters = Json::object();
    if (auto title = postTitle(WithTitle))
        parameters["title"] = *title;
    const auto jpeg = graphics::encodeJPEG(image, 0.9);
    // The request owns both callbacks, so overlapping posts each answer their own caller.
    kits::MixiClient::shared().postData(
        "/photo/mediaItems/@me/@self/@default", std::string(jpeg.begin(), jpeg.end()), "image/jpeg",
        parameters,
        [suceess = std::move(suceess), failer = std::move(failer)](
            const Json&, const std::optional<foundation::Error>& error) {
            const Callback& callback = error ? failer : suceess;
            if (callback)
                callback();
        });
}

void MixiShareHelper::mixiLogout() {
    kits::MixiClient::shared().logout();
}
