#pragma once

#include <memory>

#include "app/share/ShareSequence.h"
#include "app/share/ShareTargets.h"

class NetworkSessions;
class SignedInMember;
class UsageLogPort;
class WindowOverlay;

// What the share screens reach outside themselves, wired once by the shell: the own service,
// the rewards and the user status of the share sequence, the questionnaire and the other
// applications of the share targets, and the member, the outside networks, the window's
// overlay and the usage log every feature shares. The screens add their
// own Screen ports and the stored toggles.
struct SharePorts {
    std::shared_ptr<ShareSequence::OwnService> ownService;
    std::shared_ptr<ShareSequence::Rewards> rewards;
    std::shared_ptr<ShareSequence::UserStatus> status;
    std::shared_ptr<ShareTargets::Questionnaire> questionnaire;
    std::shared_ptr<ShareTargets::Applications> applications;

    std::shared_ptr<SignedInMember> member;
    std::shared_ptr<NetworkSessions> networks;
    std::shared_ptr<WindowOverlay> overlay;
    std::shared_ptr<UsageLogPort> usageLog;
};
