#pragma once

#include <cstdint>
#include <optional>

#include "app/timeline/TimelinePictures.h"

// Where an official user's row finds what the user does not carry: whether it is the
// signed-in member, the shop badge's count and the icon picture. The row's owner gives it.
class OfficialCellSources : public TimelinePictures {
  public:
    // The signed-in member has no follow button on their own row.
    virtual bool isMember(std::optional<std::int64_t> identifier) = 0;
    virtual long badgeCount(std::optional<std::int64_t> identifier) = 0;
};
