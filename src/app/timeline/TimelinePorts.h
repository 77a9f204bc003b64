#pragma once

#include <memory>

#include "app/timeline/OfficialCellSources.h"
#include "app/timeline/PostThread.h"
#include "app/timeline/PublicFlow.h"
#include "app/timeline/TimelineFlow.h"

class ConfigurationPort;
class MemberRelations;
class RatingPrompt;
class SignedInMember;
class UsageLogPort;

// What the timeline's screens reach outside the feature, wired once by the shell. The screens
// add their own Screen ports.
struct TimelinePorts {
    std::shared_ptr<PublicFlow::Populars> populars;
    std::shared_ptr<PublicFlow::Officials> officials;
    std::shared_ptr<PublicFlow::Settings> settings;
    std::shared_ptr<PublicFlow::Hashtags> hashtags;
    std::shared_ptr<PublicFlow::Alerts> alerts;
    std::shared_ptr<PublicFlow::Observed> observed;
    std::shared_ptr<OfficialCellSources> officialCells;
    // The icons of comments (the official rows' source serves them too).
    std::shared_ptr<TimelinePictures> pictures;
    std::shared_ptr<PostThread::Service> threadService;
    std::shared_ptr<PostThread::UserStatus> threadStatus;
    std::shared_ptr<PostThread::Hashtags> threadHashtags;
    // The home timeline's; it deletes and reports posts through `threadService`.
    std::shared_ptr<TimelineFlow::Store> home;
    std::shared_ptr<TimelineFlow::Observed> homeObserved;
    // Shared with the other features.
    std::shared_ptr<SignedInMember> member;
    std::shared_ptr<MemberRelations> relations;
    std::shared_ptr<UsageLogPort> usageLog;
    std::shared_ptr<ConfigurationPort> configuration;
    std::shared_ptr<RatingPrompt> ratingPrompt;
};
