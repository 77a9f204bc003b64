#pragma once

#include <cstdint>
#include <optional>

#include "app/timeline/TimelinePictures.h"

// Where an official user's row finds what the user does not carry: the shop badge's count and
// the icon picture. The row's owner gives it.
class OfficialCellSources : public TimelinePictures {
  public:
    virtual long badgeCount(std::optional<std::int64_t> identifier) = 0;
};
