#pragma once

#include <memory>

#include "app/news/NotificationFlow.h"

// What the news screens reach outside the feature, wired once by the shell.
struct NewsPorts {
    std::shared_ptr<NotificationFlow::News> news;
    std::shared_ptr<NotificationFlow::Follows> follows;
    std::shared_ptr<NotificationFlow::Wallpapers> wallpapers;
    std::shared_ptr<NotificationFlow::Member> member;
    std::shared_ptr<NotificationFlow::Overlay> overlay;
    std::shared_ptr<NotificationFlow::Badges> badges;
    std::shared_ptr<NotificationFlow::Log> log;
};
