#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"

namespace kits {

// The banner-ad network's kit. Nothing is fetched: started, it serves placeholder banners,
// so a banner's load succeeds on the main queue; before start it fails. Recorded under
// "ads".
class AdKit {
  public:
    using LoadHandler = std::function<void(const std::optional<foundation::Error>&)>;

    static AdKit& shared();

    void start();
    bool isStarted() const { return started_; }

    // Loads a banner of `width`×`height` points for the ad unit; `done` runs on the main
    // queue with no error once the placeholder is ready.
    void loadBanner(const std::string& adUnitId, double width, double height, LoadHandler done);

  private:
    bool started_ = false;
};

}  // namespace kits
