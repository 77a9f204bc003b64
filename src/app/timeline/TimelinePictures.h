#pragma once

#include <functional>
#include <memory>
#include <string>

namespace graphics {
class Image;
}

// Where a row finds a member's icon picture; the row's owner gives it.
class TimelinePictures {
  public:
    using Picture = std::shared_ptr<const graphics::Image>;

    virtual ~TimelinePictures() = default;
    // The icon at `url`: returned when at hand; otherwise `fetched` gets it once it has come
    // (not called when it cannot be fetched).
    virtual Picture icon(const std::string& url, std::function<void(Picture picture)> fetched) = 0;
};
