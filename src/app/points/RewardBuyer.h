#pragma once

#include <functional>
#include <string>

// The member a spending request is made as (nothing is sent without a token and a device),
// and what follows a bought filter. Apart from LRVRewardTransactionManager so that the points
// ports can name it without the manager's header.
struct RewardBuyer {
    std::string token;
    std::string uuid;
    std::function<void()> filterBought;
};
