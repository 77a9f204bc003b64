/*
 * Decides what the four share toggles show and what a tap on them does, keeping the stored choices
 * in step with the networks' sessions and links. A tap on a Facebook or Twitter toggle that shows
 * off runs link(), for a member by way of confirmLink(), and the outcomes meet in linkEnded();
 * mixi has its own path in linkMixi(). Answers change the stored choice first and then have the
 * screen reload its buttons, since shown() works the display out afresh. Callbacks hold the object
 * through shared_from_this(), so a shared_ptr has to own it.
 */
#include "app/share/ShareTargets.h"

#include <utility>

#include "app/service/SignedInMember.h"
#include "app/social/NetworkSessions.h"
#include "app/uikit/WindowOverlay.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"

namespace {

using Target = ShareTargets::Target;

struct LinkTexts {
    const char* title;
    const char* change;
};

LinkTexts linkTexts(Target network) {
    if (network == Target::Facebook)
        return {"ACCOUNT_SNS_FACEBOOK_TITLE", "ACCOUNT_SNS_FACEBOOK_CHANGE_ACCOUNT"};
    return {"ACCOUNT_SNS_TWITTER_TITLE", "ACCOUNT_SNS_TWITTER_CHANGE_ACCOUNT"};
}

}  // namespace

ShareTargets::ShareTargets(Ports ports) : ports_(std::move(ports)) {}

ShareSequence::Targets ShareTargets::shown() {
    auto& networks = *ports_.networks;
    auto& choices = *ports_.choices;
    const bool member = ports_.member->isMember();
    // A stored choice alone does not turn a toggle on. With the Facebook choice on and its session
    // open but no link, a member sees it off, while a device-only user sees it on, as only the
    // session counts there.
    auto networkOn = [&](Target network) {
        return choices.isOn(network) && networks.isOpen(networkOf(network)) &&
               (!member || networks.hasLinked(networkOf(network)));
    };
    return {choices.isOn(Target::Lirvane), networkOn(Target::Facebook), networkOn(Target::Twitter),
            choices.isOn(Target::Mixi) && networks.isOpen(OutsideNetwork::Mixi)};
}

bool ShareTargets::lirvaneFixed() {
    return ports_.member->isMember();
}

void ShareTargets::willAppear() {
    const bool member = ports_.member->isMember();
    if (member) {
        ports_.choices->setOn(Target::Lirvane, true);
        ports_.screen->reloadButtons(false);
    }
    // The stored choices are tested, not shown(), so a choice that is on but hidden by a closed
    // session is rechecked too.
    if (member && (ports_.choices->isOn(Target::Facebook) || ports_.choices->isOn(Target::Twitter)))
        recheckLinkedNetworks();
    else
        ports_.screen->reloadButtons(false);
}

void ShareTargets::recheckLinkedNetworks() {
    auto self = shared_from_this();
    ports_.networks->reloadLinks(
        [self] {
            if (!self->ports_.screen->isPresent())
                return;
            auto& networks = *self->ports_.networks;
            // The recheck only takes choices away, so a network the member turned off stays off.
            for (Target network : {Target::Facebook, Target::Twitter}) {
                if (!networks.sessionIsLinked(networkOf(network)) &&
                    self->ports_.choices->isOn(network))
                    self->ports_.choices->setOn(network, false);
            }
            self->ports_.screen->reloadButtons(false);
        },
        [self](const foundation::Error&) {
            if (!self->ports_.screen->isPresent())
                return;
            // Without an answer the links cannot be confirmed, so both choices go off; mixi is not
            // part of this check.
            self->ports_.choices->setOn(Target::Facebook, false);
            self->ports_.choices->setOn(Target::Twitter, false);
            self->ports_.screen->reloadButtons(false);
        });
}

void ShareTargets::didAppear() {
    auto& questionnaire = *ports_.questionnaire;
    // markExplained() has to come first: it is called on each appearance, and its false on the
    // first one ends the method before the questionnaire is looked at.
    if (!questionnaire.markExplained() || !questionnaire.isVisible())
        return;
    ports_.screen->dismissKeyboard();
    if (ports_.member->isMember() || questionnaire.deviceLanguageCode() != "ja")
        return;
    auto applications = ports_.applications;
    ports_.screen->askQuestionnaire(questionnaire.dialogMessage(),
                                    [applications, url = questionnaire.url()] {
                                        if (url)
                                            applications->openURL(*url);
                                    });
    // Marked as soon as the question is put, so a "no" counts as shown too.
    questionnaire.setShown();
}

void ShareTargets::tap(Target target, bool on) {
    auto& choices = *ports_.choices;
    switch (target) {
        case Target::Lirvane:
            if (ports_.member->isMember()) {
                choices.setOn(Target::Lirvane, true);
                ports_.screen->reloadButtons(false);
            } else {
                choices.setOn(Target::Lirvane, !choices.isOn(Target::Lirvane));
                ports_.screen->reloadButtons(true);
            }
            return;
        // `on` is what the toggle shows, not the stored choice: with a choice stored as on but its
        // session closed, the toggle shows off and the tap starts linking instead of clearing the
        // choice.
        case Target::Facebook:
        case Target::Twitter:
            if (on) {
                choices.setOn(target, false);
                ports_.screen->reloadButtons(true);
            } else {
                link(target);
            }
            return;
        case Target::Mixi:
            if (on) {
                choices.setOn(Target::Mixi, false);
                ports_.screen->reloadButtons(false);
            } else {
                linkMixi();
            }
            return;
    }
}

// This may change the stored choice but not `showing`, so the targets for the share have to be
// read again afterwards. A device-only user with no network on gets the own service chosen and
// then false; with Facebook showing and the own service off the answer is true.
bool ShareTargets::readyToShare(const ShareSequence::Targets& showing) {
    if (!showing.facebook && !showing.twitter && !showing.mixi)
        ports_.choices->setOn(Target::Lirvane, true);
    return !(ports_.choices->isOn(Target::Lirvane) && !ports_.member->isMember());
}

void ShareTargets::linkEnded(Target network, bool linked,
                             const std::optional<foundation::Error>& error) {
    auto& overlay = *ports_.overlay;
    if (!ports_.screen->isPresent()) {
        overlay.dismiss();
        return;
    }
    // linkStarted() has already turned the toggle on, so a cancelled link needs this false and the
    // reload below to take it back.
    ports_.choices->setOn(network, linked);
    if (error)
        overlay.showError(error->localizedDescription());
    else
        overlay.dismiss();
    ports_.screen->reloadButtons(true);
}

void ShareTargets::link(Target network) {
    ports_.screen->linkStarted(network);
    ports_.overlay->showProgress(WindowOverlay::Mask::Gradient);
    auto self = shared_from_this();
    auto outcome = [self, network](bool linked, std::optional<foundation::Error> error) {
        self->linkEnded(network, linked, error);
    };
    Done success = [outcome] { outcome(true, std::nullopt); };
    Done cancellation = [outcome] { outcome(false, std::nullopt); };
    Failure failure = [outcome](const foundation::Error& error) { outcome(false, error); };
    auto& networks = *ports_.networks;
    // A device-only user has no account to link, so an open session is already success. For a
    // member the links are loaded before the session opens, because confirmLink() then checks the
    // session against them.
    if (!ports_.member->isMember()) {
        networks.openIfNeeded(networkOf(network), NetworkSessions::Access::Publish, success,
                              cancellation, failure);
        return;
    }
    networks.reloadLinks(
        [self, network, success, cancellation, failure] {
            self->ports_.networks->openIfNeeded(
                networkOf(network), NetworkSessions::Access::Publish,
                [self, network, success, cancellation, failure] {
                    self->confirmLink(network, success, cancellation, failure);
                },
                cancellation, failure);
        },
        failure);
}

void ShareTargets::confirmLink(Target network, Done success, Done cancellation, Failure failure) {
    auto& networks = *ports_.networks;
    const OutsideNetwork outside = networkOf(network);
    if (networks.sessionIsLinked(outside)) {
        success();
        return;
    }
    // The overlay comes down while the question stands; the OK handler below puts it up again for
    // the linking.
    ports_.overlay->dismiss();
    if (ports_.screen->isPresent())
        ports_.screen->dismissKeyboard();
    const LinkTexts texts = linkTexts(network);
    std::string message;
    const std::string sessionName =
        NetworkSessions::shortName(outside, networks.session(outside)).value_or("");
    // A link that exists but does not match the session means a change of account: the text takes
    // the linked name first, then the session's. A missing name becomes an empty string.
    if (networks.hasLinked(outside)) {
        message = foundation::format(
            foundation::localizedString(texts.change),
            NetworkSessions::shortName(outside, networks.linked(outside)).value_or(""),
            sessionName);
    } else {
        message = foundation::format("%@\n%@", foundation::localizedString("ALERT_CONFIRM_LOGIN"),
                                     sessionName);
    }
    auto self = shared_from_this();
    ports_.screen->confirm(foundation::localizedString(texts.title), message, cancellation,
                           [self, outside, success, failure] {
                               self->ports_.overlay->showProgress(WindowOverlay::Mask::Gradient);
                               NetworkSessions::linkOrEndTaken(self->ports_.networks, outside,
                                                               success, failure);
                           });
}

void ShareTargets::linkMixi() {
    ports_.screen->linkStarted(Target::Mixi);
    ports_.overlay->showProgress(WindowOverlay::Mask::Gradient);
    auto self = shared_from_this();
    ports_.networks->authorizeMixi(
        ports_.screen->presenter(),
        [self] {
            // Unlike linkEnded(), this stores the choice before looking at the screen, so an
            // authorization that finishes after the screen has gone still counts.
            self->ports_.choices->setOn(Target::Mixi, true);
            self->ports_.overlay->dismiss();
            if (self->ports_.screen->isPresent())
                self->ports_.screen->reloadButtons(true);
        },
        [self] {
            self->ports_.choices->setOn(Target::Mixi, false);
            self->ports_.overlay->showError(
                foundation::localizedString("SHAREVIEW_ALERT_MIXI_POST_FAILED"));
            if (self->ports_.screen->isPresent())
                self->ports_.screen->reloadButtons(true);
        });
}
