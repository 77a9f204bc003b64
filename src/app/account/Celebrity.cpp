/*
 * Fills a celebrity's fields from a JSON dictionary; loading again overwrites all five of them, so
 * nothing from an earlier dictionary is kept.
 */
#include "app/account/Celebrity.h"

std::shared_ptr<Celebrity> Celebrity::initWithDictionary(const Json& dictionary) {
    return make<Celebrity>(dictionary);
}

void Celebrity::loadDictionary(const Json& dictionary) {
    identifier_ = stringForKey(dictionary, "identifier");
    displayName_ = stringForKey(dictionary, "displayName");
    iconFile_ = stringForKey(dictionary, "iconFile");
    candidateType_ = numberForKey(dictionary, "candidateType");
    isSelected_ = boolForKey(dictionary, "isSelected");
}
