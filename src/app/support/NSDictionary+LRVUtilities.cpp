/*
 * Turns a JSON dictionary into URL parameter text; anything but a dictionary gives "".
 */
#include "app/support/NSDictionary+LRVUtilities.h"

#include "app/support/NSString+LRVUtilities.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"

namespace LRVUtilities {

std::string URLParametersString(const Json& dictionary) {
    std::string result;
    if (!dictionary.is_object())
        return result;
    for (auto it = dictionary.begin(); it != dictionary.end(); ++it) {
        std::string description;
        // Plain values are tried first, since compact JSON would put quotes around text. Nested
        // arrays and dictionaries go in as compact JSON.
        if (auto text = foundation::json::stringFromValue(*it)) {
            description = *text;
        } else if (it->is_null()) {
            description = "<null>";
        } else {
            description = foundation::json::compact(*it);
        }
        if (!result.empty())
            result += "&";
        // Name and value are encoded apart, so the joining "=" and "&" stay unencoded.
        result +=
            foundation::format("%@=%@", URLEncodedString(it.key()), URLEncodedString(description));
    }
    return result;
}

}  // namespace LRVUtilities
