#pragma once

#include <functional>
#include <memory>
#include <string>

namespace graphics {
class Image;
}

// The service's pictures the news rows show, by address.
class NewsPictures {
  public:
    using Picture = std::shared_ptr<const graphics::Image>;

    virtual ~NewsPictures() = default;
    // The picture at `url` when it is held already (then `loaded` never runs); else null,
    // and `loaded` runs on the main thread once it has come in, with null when it could not.
    virtual Picture picture(const std::string& url, std::function<void(Picture)> loaded) = 0;
};
