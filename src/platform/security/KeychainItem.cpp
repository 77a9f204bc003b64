#include "platform/security/KeychainItem.h"

namespace security {

bool isKnownAccessibility(const std::string& value) {
    for (const char* known :
         {kSecAttrAccessibleWhenUnlocked, kSecAttrAccessibleAfterFirstUnlock,
          kSecAttrAccessibleAlways, kSecAttrAccessibleWhenPasscodeSetThisDeviceOnly,
          kSecAttrAccessibleWhenUnlockedThisDeviceOnly,
          kSecAttrAccessibleAfterFirstUnlockThisDeviceOnly,
          kSecAttrAccessibleAlwaysThisDeviceOnly}) {
        if (value == known)
            return true;
    }
    return false;
}

bool KeychainQuery::matches(const KeychainItem& item) const {
    return (!itemClass || *itemClass == item.itemClass) &&
           (!accessGroup || *accessGroup == item.accessGroup) &&
           (!service || *service == item.service) && (!account || *account == item.account);
}

}  // namespace security
