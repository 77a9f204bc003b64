#pragma once

#include <memory>

#include "app/timeline/OfficialCellSources.h"
#include "app/timeline/PostThread.h"
#include "app/timeline/PublicFlow.h"
#include "app/timeline/TimelineFlow.h"
#include "app/timeline/TimelineRequester.h"

// What the timeline's screens reach outside the feature, wired once by the shell. The screens
// add their own Screen ports.
struct TimelinePorts {
    std::shared_ptr<PublicFlow::Populars> populars;
    std::shared_ptr<PublicFlow::Officials> officials;
    std::shared_ptr<PublicFlow::Settings> settings;
    std::shared_ptr<PublicFlow::Hashtags> hashtags;
    std::shared_ptr<PublicFlow::Member> member;
    std::shared_ptr<PublicFlow::Log> log;
    std::shared_ptr<PublicFlow::Alerts> alerts;
    std::shared_ptr<PublicFlow::Observed> observed;
    std::shared_ptr<OfficialCellSources> officialCells;
    // The icons of comments (the official rows' source serves them too).
    std::shared_ptr<TimelinePictures> pictures;
    std::shared_ptr<TimelineRequesters> requesters;
    std::shared_ptr<PostThread::Service> threadService;
    std::shared_ptr<PostThread::Member> threadMember;
    std::shared_ptr<PostThread::Log> threadLog;
    // The home timeline's; it deletes and reports posts through `threadService`.
    std::shared_ptr<TimelineFlow::Store> home;
    std::shared_ptr<TimelineFlow::Member> homeMember;
    std::shared_ptr<TimelineFlow::Device> homeDevice;
    std::shared_ptr<TimelineFlow::Observed> homeObserved;
    // The usage log, for what only stamps.
    std::shared_ptr<UsageLogPort> usageLog;
};
