#include "app/service/LRVSNSUserIdentityProtocol.h"

#include <utility>

#include "platform/foundation/Shared.h"

namespace {

struct SellerTestHolder {
    LRVSNSUserIdentityProtocol::SellerTest test;
};

}  // namespace

void LRVSNSUserIdentityProtocol::setSellerUserIDTest(SellerTest test) {
    foundation::Shared<SellerTestHolder>::instance().test = std::move(test);
}

bool LRVSNSUserIdentityProtocol::isSellerUserID(std::optional<std::int64_t> identifier) {
    const auto& test = foundation::Shared<SellerTestHolder>::instance().test;
    return identifier && test && test(*identifier);
}
