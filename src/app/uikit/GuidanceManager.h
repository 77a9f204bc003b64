#pragma once

#include <memory>

namespace foundation {
template <class T>
class Shared;
}
class GuidanceViewController;

// Shows the tutorial overlays of the storyboard "guidance" over the whole application
// window: 0 camera, 1 filter, 2 menu, 3 blur, 4 blur (new), 5 filter (new). It shows
// whatever it is asked for; the one-time rule belongs to the screens.
class GuidanceManager {
  public:
    static GuidanceManager& sharedManager();

    // A type above 5 shows nothing.
    void showGuidanceWithType(unsigned long type);
    // Closes the overlay shown last, as its OK button would; nothing when there is none.
    void dismissGuidance();
    std::shared_ptr<GuidanceViewController> nowController() const { return nowController_; }

    static std::shared_ptr<GuidanceViewController> guidanceViewControllerForCamera();
    static std::shared_ptr<GuidanceViewController> guidanceViewControllerForFilter();
    static std::shared_ptr<GuidanceViewController> guidanceViewControllerForMenu();
    static std::shared_ptr<GuidanceViewController> guidanceViewControllerForBlur();
    static std::shared_ptr<GuidanceViewController> guidanceViewControllerForBlur2();
    static std::shared_ptr<GuidanceViewController> guidanceViewControllerForFilter2();

    // Registers the six scenes of the storyboard "guidance" (once per registry).
    static void registerStoryboard();

  private:
    friend class foundation::Shared<GuidanceManager>;
    GuidanceManager() = default;

    std::shared_ptr<GuidanceViewController> nowController_;
};
