#pragma once

#include <memory>

#include "app/share/ShareSequence.h"
#include "app/share/ShareTargets.h"

// What the share screens reach outside themselves, wired once by the shell: the own service,
// the networks, the post incentive, the wallpapers and the usage log of the share sequence,
// and the account, the stored toggles, the questionnaire and the other applications of the
// share targets. The screens add their own Screen ports.
struct SharePorts {
    std::shared_ptr<ShareSequence::OwnService> ownService;
    std::shared_ptr<ShareSequence::OutsideNetwork> facebook;
    std::shared_ptr<ShareSequence::OutsideNetwork> twitter;
    std::shared_ptr<ShareSequence::OutsideNetwork> mixi;
    std::shared_ptr<ShareSequence::Incentives> incentives;
    std::shared_ptr<ShareSequence::Gallery> gallery;
    std::shared_ptr<ShareSequence::Log> log;
    std::shared_ptr<ShareTargets::Accounts> accounts;
    std::shared_ptr<ShareTargets::Choices> choices;
    std::shared_ptr<ShareTargets::Questionnaire> questionnaire;
    std::shared_ptr<ShareTargets::Applications> applications;
};
