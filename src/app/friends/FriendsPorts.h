#pragma once

#include <memory>

#include "app/friends/IDSearchFlow.h"

// What the friend-search screens reach outside the feature, wired once by the shell.
struct FriendsPorts {
    std::shared_ptr<IDSearchFlow::Finder> finder;
    std::shared_ptr<IDSearchFlow::Member> member;
    std::shared_ptr<IDSearchFlow::Follows> follows;
    std::shared_ptr<IDSearchFlow::Log> log;
};
