/*
 * Turns a choice of the profile's block item into a request to the service's block list and passes
 * the answer to the screen. blockItemChosen settles membership first, toggle asks before a block
 * but not before an unblock, and send makes the request. The flow and the screen are held weakly
 * in the callbacks, so an answer that comes after either has gone changes nothing.
 */
#include "app/profile/ProfileBlockFlow.h"

#include <utility>

#include "app/service/SignedInMember.h"
#include "app/uikit/WindowOverlay.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"

ProfileBlockFlow::ProfileBlockFlow(Ports ports, std::weak_ptr<Screen> screen)
    : ports_(std::move(ports)), screen_(std::move(screen)) {}

void ProfileBlockFlow::blockItemChosen(std::int64_t identifier, bool blocked) {
    if (ports_.member->isMember()) {
        toggle(identifier, blocked, false);
        return;
    }
    auto screen = screen_.lock();
    if (!screen)
        return;
    std::weak_ptr<ProfileBlockFlow> weak = weak_from_this();
    // The callback also runs when sign-up is closed unfinished, so membership is asked again
    // before going on.
    screen->askRegistration([weak, identifier, blocked] {
        auto self = weak.lock();
        if (!self || !self->screen_.lock() || !self->ports_.member->isMember())
            return;
        self->toggle(identifier, blocked, true);
    });
}

void ProfileBlockFlow::toggle(std::int64_t identifier, bool blocked, bool reload) {
    if (blocked) {
        ports_.overlay->showProgress(WindowOverlay::Mask::Clear);
        // An unblock needs no question, and it stamps no tap.
        send(identifier, false, reload);
        return;
    }
    ports_.log->stamp(UsageEvent::ProfileBlockTapped, Json());
    auto screen = screen_.lock();
    if (!screen)
        return;
    std::weak_ptr<ProfileBlockFlow> weak = weak_from_this();
    screen->confirmBlock([weak, identifier, reload] {
        auto self = weak.lock();
        // No progress without a screen to end it.
        if (!self || !self->screen_.lock())
            return;
        self->ports_.overlay->showProgress(WindowOverlay::Mask::Clear);
        self->send(identifier, true, reload);
    });
}

void ProfileBlockFlow::send(std::int64_t identifier, bool add, bool reload) {
    std::weak_ptr<ProfileBlockFlow> weak = weak_from_this();
    auto done = [weak, add, reload](bool blocked, std::int64_t blockedIdentifier) {
        auto self = weak.lock();
        auto screen = self ? self->screen_.lock() : nullptr;
        if (!screen)
            return;
        // A follow ends only on a confirmed block: add and blocked both true give true, an unblock
        // gives false.
        screen->showBlocked(blocked, add && blocked);
        if (add)
            self->ports_.log->stamp(
                UsageEvent::ProfileBlocked,
                Json{{"block_user_id", blockedIdentifier},
                     {"block_owner_user_id", self->ports_.member->identifier().value_or(0)}});
        if (reload)
            screen->reloadUserProfileAndDataSource();
    };
    // The overlay is captured by itself, so an error is shown even when the flow is gone by then.
    auto overlay = ports_.overlay;
    auto failed = [overlay](const foundation::Error& error) { overlay->showError(error); };
    if (add)
        ports_.blocks->add(identifier, std::move(done), std::move(failed));
    else
        ports_.blocks->remove(identifier, std::move(done), std::move(failed));
}
