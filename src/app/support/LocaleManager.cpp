/*
 * Answers language questions from the head of the preferred list, read afresh on each call. With
 * an empty list every test is false; languages further down the list do not count.
 */
#include "app/support/LocaleManager.h"

#include <string>

#include "platform/foundation/Locale.h"

namespace {

bool firstLanguageIs(const char* code) {
    auto languages = foundation::Locale::preferredLanguages();
    return !languages.empty() && languages.front() == code;
}

}  // namespace

bool LocaleManager::isLocaleEN() {
    return firstLanguageIs("en");
}

bool LocaleManager::isLocaleFR() {
    return firstLanguageIs("fr");
}

bool LocaleManager::isLocaleKR() {
    return firstLanguageIs("ko");
}

bool LocaleManager::isLocaleJP() {
    return firstLanguageIs("ja");
}
