#pragma once

#include <functional>
#include <memory>
#include <string>

class MemberSession;

// The member a spending request is made as (nothing is sent without a token and a device),
// and what follows a bought filter. Apart from LRVRewardTransactionManager so that the points
// ports can name it without the manager's header.
struct RewardBuyer {
    // The token of `session`.
    std::string token;
    std::string uuid;
    std::function<void()> filterBought;
    // The sign-in the spending is made in: the balance its answer reports is the member's only
    // while it is still the current one. None: kept whenever it comes.
    std::shared_ptr<const MemberSession> session{};
};
