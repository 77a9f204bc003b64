/*
 * Gives the share toggles their starting values on top of a record that may hold none yet. The
 * three network toggles read as off while unset and store nothing by being read. The own-service
 * getter may write, which is why it alone is not const.
 */
#include "app/share/LRVShareUsersConfigure.h"

#include "platform/foundation/Shared.h"

LRVShareUsersConfigure& LRVShareUsersConfigure::standardConfigure() {
    return foundation::Shared<LRVShareUsersConfigure>::instance();
}

bool LRVShareUsersConfigure::lirvaneToggleButtonOn() {
    // Tests for a missing value, not for false: a stored "off" is a value and is left alone.
    if (!shareViewUserDefaults_.lirvaneToggleButtonOn())
        shareViewUserDefaults_.setLirvaneToggleButtonOn(true);
    return shareViewUserDefaults_.lirvaneToggleButtonOn().value_or(true);
}

void LRVShareUsersConfigure::setLirvaneToggleButtonOn(bool on) {
    shareViewUserDefaults_.setLirvaneToggleButtonOn(on);
}

bool LRVShareUsersConfigure::facebookToggleButtonOn() const {
    return shareViewUserDefaults_.facebookToggleButtonOn().value_or(false);
}

void LRVShareUsersConfigure::setFacebookToggleButtonOn(bool on) {
    shareViewUserDefaults_.setFacebookToggleButtonOn(on);
}

bool LRVShareUsersConfigure::twitterToggleButtonOn() const {
    return shareViewUserDefaults_.twitterToggleButtonOn().value_or(false);
}

void LRVShareUsersConfigure::setTwitterToggleButtonOn(bool on) {
    shareViewUserDefaults_.setTwitterToggleButtonOn(on);
}

bool LRVShareUsersConfigure::mixiToggleButtonOn() const {
    return shareViewUserDefaults_.mixiToggleButtonOn().value_or(false);
}

void LRVShareUsersConfigure::setMixiToggleButtonOn(bool on) {
    shareViewUserDefaults_.setMixiToggleButtonOn(on);
}
