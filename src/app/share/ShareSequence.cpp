/*
 * Carries one press of the share button from the own service through the outside networks to the
 * finish. Control moves by callbacks: start() reaches afterOwnPost() directly or through
 * postForLirvane(), postToNetwork() calls itself for the following network, and finishSharing()
 * closes the run. request_.delivered grows with each target reached, while results_ collects the
 * page address and the errors for the finish. A failed own-service post ends the run before an
 * outside network is tried.
 */
#include "app/share/ShareSequence.h"

#include <utility>

#include "app/support/NSString+LRVUtilities.h"
#include "app/uikit/WindowOverlay.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/URL.h"

// The object has to be owned by a shared_ptr, because the steps call shared_from_this() to stay
// alive until their answers come.
std::shared_ptr<ShareSequence> ShareSequence::make(Ports ports, Request request) {
    return std::make_shared<ShareSequence>(std::move(ports), std::move(request));
}

ShareSequence::ShareSequence(Ports ports, Request request)
    : ports_(std::move(ports)), request_(std::move(request)) {}

std::optional<std::int64_t> ShareSequence::photoIdentifierOf(const Json& answer) {
    const Json* value = foundation::json::get(answer, "photo_id");
    if (!value)
        return std::nullopt;
    if (value->is_number_integer())
        return value->get<std::int64_t>();
    // A float counts only when it is whole: 12.0 gives 12, 12.5 gives none. NaN fails the range
    // test and gives none too.
    if (value->is_number_float()) {
        const double number = value->get<double>();
        // Beyond ±2^63 the conversion below is undefined.
        if (!(number > -9.2e18 && number < 9.2e18))
            return std::nullopt;
        if (number == static_cast<double>(static_cast<std::int64_t>(number)))
            return static_cast<std::int64_t>(number);
        return std::nullopt;
    }
    if (value->is_string()) {
        // At most 18 digits are taken, so the largest value, 999999999999999999, fits 64 bits and
        // stoll cannot overflow. "0042" gives 42, while "-5" and "4.2" give none.
        const std::string text = foundation::text::trimmed(value->get<std::string>());
        if (text.empty() || text.size() > 18 ||
            text.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        return std::stoll(text);
    }
    return std::nullopt;
}

std::optional<std::string> ShareSequence::sharePageOf(const Json& answer) {
    auto text = LRVUtilities::nonEmptyTrimmedStringOrNil(
        foundation::json::stringFromValue(foundation::json::get(answer, "url")));
    if (!text || !foundation::URL::parse(*text))
        return std::nullopt;
    return text;
}

void ShareSequence::start() {
    if (std::exchange(started_, true))
        return;
    ports_.overlay->showProgress(WindowOverlay::Mask::Black);
    // With the own toggle off no page address is passed on, so the networks get the product site,
    // even if an earlier press made a post.
    if (!request_.targets.own) {
        afterOwnPost(std::nullopt, std::nullopt);
        return;
    }
    const Delivered& delivered = request_.delivered;
    if (delivered.own) {
        // Already on the own service: the networks get that post's page again.
        afterOwnPost(delivered.photoIdentifier, delivered.sharePageURL);
        return;
    }
    postForLirvane();
}

bool ShareSequence::screenStillThere() {
    if (ports_.screen->isPresent())
        return true;
    ports_.overlay->dismiss();
    return false;
}

void ShareSequence::postForLirvane() {
    auto self = shared_from_this();
    ports_.ownService->postPhoto(
        request_.photo, request_.message, request_.mentions,
        [self](const Json& answer) {
            // The stamp and the delivered record come before the presence check in afterOwnPost(),
            // so a successful post is recorded even when the screen has gone meanwhile.
            self->ports_.usageLog->stamp(UsageEvent::PostAction, self->ports_.status->attributes());
            Delivered& delivered = self->request_.delivered;
            delivered.own = true;
            delivered.photoIdentifier = photoIdentifierOf(answer);
            delivered.sharePageURL = sharePageOf(answer);
            self->ports_.screen->setDelivered(delivered);
            self->afterOwnPost(delivered.photoIdentifier, delivered.sharePageURL);
        },
        [self](const foundation::Error&) {
            if (!self->screenStillThere())
                return;
            // The post failed: nothing else is tried, the toggles and caption stay.
            self->ports_.overlay->dismiss();
            self->ports_.screen->showErrorMessage(
                foundation::localizedString("HUD_MESSAGE_ERROR_08"));
        });
}

void ShareSequence::afterOwnPost(std::optional<std::int64_t> photoIdentifier,
                                 std::optional<std::string> sharePageURL) {
    if (!screenStillThere())
        return;
    results_.photoIdentifier = photoIdentifier;
    results_.sharePageURL = std::move(sharePageURL);
    ports_.screen->setSharePageURL(results_.sharePageURL);
    postToNetwork(OutsideNetwork::Facebook);
}

void ShareSequence::postToNetwork(OutsideNetwork network) {
    struct Step {
        bool on;
        Error* error;
    };
    // A network that took the photo on an earlier press is not sent it again.
    const Delivered& delivered = request_.delivered;
    auto stepOf = [this, &delivered](OutsideNetwork which) -> Step {
        const Targets& on = request_.targets;
        switch (which) {
            case OutsideNetwork::Facebook:
                return {on.facebook && !delivered.facebook, &results_.facebook};
            case OutsideNetwork::Twitter:
                return {on.twitter && !delivered.twitter, &results_.twitter};
            case OutsideNetwork::Mixi:
                return {on.mixi && !delivered.mixi, &results_.mixi};
        }
        return {false, nullptr};
    };
    if (network == OutsideNetwork::Twitter)
        ports_.overlay->showProgress(WindowOverlay::Mask::Gradient);
    const Step step = stepOf(network);
    // Going on by number relies on Facebook, Twitter and Mixi being consecutive in that order, and
    // Mixi has to be last because it leads to the finish.
    auto next = [network](ShareSequence& sequence) {
        if (!sequence.screenStillThere())
            return;
        if (network == OutsideNetwork::Mixi)
            sequence.finishSharing();
        else
            sequence.postToNetwork(static_cast<OutsideNetwork>(static_cast<int>(network) + 1));
    };
    // A skipped network goes on at once in the same call, so with every target off start() reaches
    // finishSharing() before it returns.
    if (!step.on || !ports_.networks) {
        next(*this);
        return;
    }
    auto self = shared_from_this();
    const std::string page = results_.sharePageURL.value_or(request_.productSiteURL);
    ports_.networks->share(
        network, request_.photo, request_.caption, page,
        [self, network, next, error = step.error](Outcome outcome, Error failure) {
            // An outcome that is neither Posted nor Failed leaves no error and no delivered mark,
            // so a later press may send to that network again. A Failed without an error gets a
            // default one, since finishSharing() knows a failure only by its stored error.
            if (outcome == Outcome::Posted) {
                self->stampShare(network);
                self->markDelivered(network);
            } else if (outcome == Outcome::Failed) {
                *error = failure ? std::move(failure) : foundation::Error("Lirvane", 0, {});
            }
            next(*self);
        });
}

void ShareSequence::markDelivered(OutsideNetwork network) {
    Delivered& delivered = request_.delivered;
    switch (network) {
        case OutsideNetwork::Facebook:
            delivered.facebook = true;
            break;
        case OutsideNetwork::Twitter:
            delivered.twitter = true;
            break;
        case OutsideNetwork::Mixi:
            delivered.mixi = true;
            break;
    }
    ports_.screen->setDelivered(delivered);
}

void ShareSequence::stampShare(OutsideNetwork network) {
    stampShare(*ports_.usageLog, *ports_.status, static_cast<int>(network));
}

void ShareSequence::stampShare(UsageLogPort& log, UserStatus& status, int snsID) {
    Json attributes = status.attributes();
    attributes["sns_id"] = snsID;
    log.stamp(UsageEvent::OutsideNetworkPostAction, attributes);
}

void ShareSequence::finishSharing() {
    ports_.overlay->dismiss();
    for (const Error* error : {&results_.facebook, &results_.twitter, &results_.mixi}) {
        if (*error)
            ports_.screen->showErrorMessage((*error)->localizedDescription());
    }
    // Both flags are fixed before the incentive is asked. A member who shared to the own service
    // goes straight back; the same member sharing to Facebook alone has straightBack false and
    // sees the success message first.
    const bool anyError = results_.facebook || results_.twitter || results_.mixi;
    const bool straightBack = request_.member && request_.targets.own;
    auto self = shared_from_this();
    // The completion can run before this call returns, when there is no incentive to ask for.
    // Otherwise the wallpaper and the stamp below go ahead without waiting for the service's
    // answer.
    openPostIncentive([self, anyError, straightBack](bool) {
        // With an outside error the member stays to read it and may press share again.
        if (anyError || !self->ports_.screen->isPresent())
            return;
        if (straightBack) {
            self->ports_.screen->goTimeline();
            return;
        }
        self->ports_.overlay->showSuccess(
            foundation::localizedString("SNS_POST_ACTIONSHEET_TWEET_COMPLETE"));
        foundation::dispatch::after(kSuccessMessageDelay, [self] {
            if (self->ports_.screen->isPresent())
                self->ports_.screen->goTimeline();
        });
    });
    ports_.rewards->releaseWallpaper();
    ports_.usageLog->stamp(UsageEvent::SharePostAlertShown, Json());
}

void ShareSequence::openPostIncentive(std::function<void(bool granted)> completion) {
    auto& incentives = *ports_.rewards;
    if (incentives.isPostIncentiveCompleted() || request_.deviceOnly) {
        completion(false);
        return;
    }
    auto self = shared_from_this();
    incentives.permitPostIncentive([self, completion](int result, int code) {
        // Both values have to agree: result 2 with code 0 is a grant, result 2 with code 1 is not.
        // The completion runs either way, and finishSharing() ignores the grant when it leads back
        // to the timeline.
        const bool granted = result == kIncentiveGranted && code == 0;
        // A grant without a photo identifier is stamped with photo_id 0.
        if (granted)
            self->ports_.usageLog->stamp(
                UsageEvent::PostRewardGranted,
                Json{{"photo_id", self->results_.photoIdentifier.value_or(0)}});
        completion(granted);
    });
}
