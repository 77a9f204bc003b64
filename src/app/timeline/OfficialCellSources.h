#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace graphics {
class Image;
}

// Where an official user's row finds what the user does not carry: whether it is the
// signed-in member, the shop badge's count and the icon picture. The row's owner gives it.
class OfficialCellSources {
  public:
    using Picture = std::shared_ptr<const graphics::Image>;

    virtual ~OfficialCellSources() = default;
    // The signed-in member has no follow button on their own row.
    virtual bool isMember(std::optional<std::int64_t> identifier) = 0;
    virtual long badgeCount(std::optional<std::int64_t> identifier) = 0;
    // The icon at `url`: returned when at hand; otherwise `fetched` gets it once it has come
    // (not called when it cannot be fetched).
    virtual Picture icon(const std::string& url, std::function<void(Picture picture)> fetched) = 0;
};
