/*
 * Reads the identifier and the user-log segment out of a user dictionary, the instance methods
 * passing their own dictionary to the static ones.
 */
#include "app/service/NSDictionary+LRVSNSUserIdentityProtocol.h"

std::optional<std::int64_t> LRVSNSUserDictionaryIdentity::identifier() const {
    return identifierOfDictionary(dictionary_);
}

int LRVSNSUserDictionaryIdentity::accountSegmentTypeForUserLog() const {
    return accountSegmentTypeOfDictionary(dictionary_);
}

std::int64_t LRVSNSUserDictionaryIdentity::numberFromIdentifierValue(const Json& value) {
    return foundation::json::integerFromValue(&value);
}

std::int64_t LRVSNSUserDictionaryIdentity::identifierOfDictionary(const Json& dictionary) {
    const Json* value = foundation::json::get(dictionary, "identifier");
    return value ? numberFromIdentifierValue(*value) : 0;
}

int LRVSNSUserDictionaryIdentity::accountSegmentTypeOfDictionary(const Json& dictionary) {
    // Checked first, so a seller's identifier gives 2 even when "userType" is missing.
    if (isSellerUserID(identifierOfDictionary(dictionary)))
        return 2;
    const Json* userType = foundation::json::get(dictionary, "userType");
    if (!userType)
        return -1;
    // Both 2 and "2" give 1, while 1 or 3 gives 0.
    return numberFromIdentifierValue(*userType) == 2 ? 1 : 0;
}
