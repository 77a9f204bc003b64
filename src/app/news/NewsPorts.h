#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/news/NewsPictures.h"
#include "app/news/NoticeBodyLinks.h"
#include "app/news/NotificationFlow.h"

class MemberRelations;
class OfficialNew;
class SignedInMember;
class UsageLogPort;
class WindowOverlay;

// What the news screens reach outside the feature, wired once by the shell.
struct NewsPorts {
    using Done = std::function<void()>;
    using Failure = std::function<void(const foundation::Error&)>;

    // The official notices of the device language as the other menu and its news screen keep
    // them. A load shows the network activity while it runs; exactly one handler runs.
    class OfficialNotices {
      public:
        virtual ~OfficialNotices() = default;
        virtual std::vector<std::shared_ptr<OfficialNew>>& officialNews() = 0;
        virtual void load(long page, Done done, Failure failed) = 0;
        virtual void save() = 0;
    };

    // The signed-out news and timeline: the device-only user becoming a member, by a name or
    // through Facebook or Twitter.
    class Guest {
      public:
        virtual ~Guest() = default;
        virtual void signUp(const std::string& nickname, Done done, Failure failed) = 0;
        // The network's session, asked for when none is open: `opened`, `cancelled` or
        // `failed` runs.
        virtual void openSession(bool facebook, Done opened, Done cancelled, Failure failed) = 0;
        // Logs in with the open session, or signs up when no member holds it yet.
        virtual void login(bool facebook, const std::optional<std::string>& nickname, Done loggedIn,
                           Done signedUp, Failure failed) = 0;
    };

    std::shared_ptr<NotificationFlow::News> news;
    std::shared_ptr<NotificationFlow::Wallpapers> wallpapers;
    std::shared_ptr<NotificationFlow::Questionnaire> questionnaire;
    std::shared_ptr<NotificationFlow::Badges> badges;
    std::shared_ptr<OfficialNotices> officialNotices;
    std::shared_ptr<NoticeBodyLinks::Links> bodyLinks;
    std::shared_ptr<Guest> guest;
    std::shared_ptr<NewsPictures> pictures;

    // Shared with every feature.
    std::shared_ptr<SignedInMember> member;
    std::shared_ptr<WindowOverlay> overlay;
    std::shared_ptr<UsageLogPort> log;
    std::shared_ptr<MemberRelations> relations;
};
