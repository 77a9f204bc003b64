/*
 * Builds the country list once, as two parallel arrays of codes and names, and turns a typed phone
 * number into international form. The locale read at creation stays in locale_, and the lookups of
 * names and of the current country go by it.
 */
#include "app/friends/SNSSettingLocaleManager.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/foundation/Locale.h"

namespace {

constexpr std::array<const char*, 5> kFirstCountries = {"JP", "CN", "US", "FR", "KR"};
constexpr std::array<std::pair<const char*, const char*>, 5> kDialingCodes = {
    {{"us", "1"}, {"fr", "33"}, {"jp", "81"}, {"kr", "82"}, {"cn", "86"}}};

}  // namespace

std::shared_ptr<SNSSettingLocaleManager> SNSSettingLocaleManager::getNewInstance() {
    auto manager = std::make_shared<SNSSettingLocaleManager>();
    // Must come before the first getDisplayName, which reads locale_. A later setLocale changes
    // single lookups but leaves the arrays built here as they are.
    manager->locale_ = foundation::Locale::currentLocaleIdentifier();
    for (const char* code : kFirstCountries) {
        manager->countryCodeArray_.push_back(code);
        manager->countryDisplaynameArray_.push_back(manager->getDisplayName(code));
    }
    for (const auto& code : foundation::Locale::isoCountryCodes()) {
        // These five already stand at the front, so they are passed over here and not listed
        // twice.
        if (std::find(kFirstCountries.begin(), kFirstCountries.end(), code) !=
            kFirstCountries.end())
            continue;
        manager->countryCodeArray_.push_back(code);
        manager->countryDisplaynameArray_.push_back(manager->getDisplayName(code));
    }
    return manager;
}

std::string SNSSettingLocaleManager::getDisplayName(const std::string& code) const {
    return foundation::Locale::displayNameForCountry(code, locale_);
}

std::string SNSSettingLocaleManager::getDisplayNameCurrentCountry() const {
    return getDisplayName(getCurrentCountryCode());
}

std::string SNSSettingLocaleManager::getCurrentCountryCode() const {
    return foundation::Locale::countryCode(locale_);
}

// The match is case-sensitive against lower-case codes, and a single leading 0 is dropped:
// "090123" with "jp" gives "+8190123".
std::string SNSSettingLocaleManager::getPhoneNumberLocalized(const std::string& number,
                                                             const std::string& withCode) {
    std::string prefix = "+";
    for (const auto& [code, dialing] : kDialingCodes) {
        if (withCode == code) {
            prefix += dialing;
            break;
        }
    }
    if (!number.empty() && number.front() == '0')
        return prefix + number.substr(1);
    return prefix + number;
}
