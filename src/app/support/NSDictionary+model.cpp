/*
 * Looks up a dictionary member without copying it. The pointer leads into the caller's dictionary,
 * so it must not outlive it.
 */
#include "app/support/NSDictionary+model.h"

#include "platform/foundation/Json.h"

namespace model {

const Json* objectForKey(const Json& dictionary, const std::string& key, bool isNullToNil) {
    if (!dictionary.is_object())
        return nullptr;
    auto it = dictionary.find(key);
    if (it == dictionary.end())
        return nullptr;
    if (isNullToNil && it->is_null())
        return nullptr;
    return &*it;
}

}  // namespace model
