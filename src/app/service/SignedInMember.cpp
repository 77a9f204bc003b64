/*
 * Turns the optional member identifier into JSON, with null standing for none.
 */
#include "app/service/SignedInMember.h"

#include "platform/foundation/Json.h"

Json SignedInMember::identity() {
    const auto own = identifier();
    return own ? Json(*own) : Json();
}
