#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/camera/ColorParams.h"
#include "app/camera/FilterKey.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

class LirvaneFilter;

// The editor's render session: from the source photo, the picked filter, the colour
// settings, the blur and the frame to the picture on screen. Every change renders a small
// working copy first and then the whole photo; only the newest request's pictures reach the
// screen, and of one request a preview never replaces its own full render.
//
// The picked filter is resolved to the filter object once, on the main thread, when it is
// picked; the renders get that object and never look into the shared filter list.
//
// Main thread only, except the renderer's work.
class EditRenderSession : public std::enable_shared_from_this<EditRenderSession> {
  public:
    using Image = std::shared_ptr<const graphics::Image>;
    using Filter = std::shared_ptr<const LirvaneFilter>;

    // A picked filter, resolved.
    struct Choice {
        FilterKey key;
        Filter filter;  // none: nothing to apply
    };
    // The blur panel's state (type 0: none).
    struct Blur {
        unsigned type = 0;
        float radius = 0;
        graphics::Point point;
        float size = 0;
        float angle = 0;
        float width = 0;
    };
    // One render as the renderer gets it: everything it needs, resolved on the main thread.
    struct Job {
        Image source;  // already turned by `rotation`
        Choice choice;
        std::optional<ColorParams> color;
        // The blur and the frame go into the whole render only.
        std::optional<Blur> blur;
        float blurSizeScale = 1;
        std::optional<std::string> frame;
        int rotation = 0;
        bool preview = false;
    };

    // Runs renders off the main thread, one at a time, previews first.
    class Renderer {
      public:
        using Done = std::function<void(const Image& image)>;
        virtual ~Renderer() = default;
        // `done` runs on the worker with the picture (none when the render gave none); not
        // at all for a job cancelled before it finished.
        virtual void enqueue(Job job, Done done) = 0;
        // Every queued job is dropped, a running one hands nothing over.
        virtual void cancelAll() = 0;
        // Renders at once on the calling thread.
        virtual void renderNow(Job job, Done done) = 0;
    };

    struct Ports {
        std::shared_ptr<Renderer> renderer;
        // Puts a picture on screen (main thread).
        std::function<void(const graphics::Image& image)> display;
        // Hands work to the main thread.
        std::function<void(std::function<void()>)> toMain;
    };

    static constexpr int kWorkingSide = 90;
    // The blur strength is chosen on the 320-point photo view.
    static constexpr double kBlurViewWidth = 320;

    explicit EditRenderSession(Ports ports);

    // The photo being edited; none drops it.
    void setSource(Image original);
    const Image& source() const { return original_; }
    // The 90 × 90 working copy of the previews, made from the source.
    void makeWorkingCopy();
    const Image& workingCopy() const { return small_; }
    int rotation() const { return rotation_; }
    void setRotation(int degrees) { rotation_ = degrees; }

    // The strip's selection: its colour settings are the ones adjusted and rendered.
    void select(Choice choice) { selected_ = std::move(choice); }
    const std::optional<Choice>& selected() const { return selected_; }
    // The selected filter's colour settings, none while untouched.
    const ColorParams* selectedColorParams() const;
    // Made on first use.
    ColorParams& colorParamsForSelectedFilter();
    void clearColorSettings() { colorSettings_.clear(); }
    std::size_t colorSettingsCount() const { return colorSettings_.size(); }
    void setBlur(const Blur& blur) { blur_ = blur; }
    void setFrame(std::optional<std::string> name) { frame_ = std::move(name); }

    // A preview and a whole render of `choice` with the current settings; whatever was
    // queued before is cancelled and its pictures dropped. False without a photo.
    bool render(const Choice& choice);
    // The selection again.
    bool render();
    // The number of the newest request.
    std::uint64_t request() const { return request_; }
    // The whole render of `original` with `choice` and the settings, on this thread; `done`
    // gets it on a later main-thread turn. Queued renders are cancelled.
    void renderFinal(const graphics::Image& original, const Choice& choice,
                     std::function<void(const graphics::Image&)> done);

  private:
    // What one request's two renders share.
    struct Request {
        std::uint64_t number = 0;
        std::atomic<bool> fullRenderDone{false};  // set on the worker
        bool fullRenderShown = false;             // main thread
    };

    Job makeJob(Image source, const Choice& choice, bool preview, float blurSizeScale) const;
    // The working copy and the photo turned by the rotation (as they are without one).
    std::pair<Image, Image> turnedSources();
    void show(const Image& image, const std::shared_ptr<Request>& request, bool full);

    Ports ports_;
    Image original_;
    Image small_;
    int rotation_ = 0;
    // The turned pictures, made once for each rotation: the looks keep what they compute from
    // a photo for that very picture, which a new copy at every render would make anew.
    struct Turned {
        int rotation = 0;
        Image small;
        Image full;
    } turned_;
    std::optional<Choice> selected_;
    std::map<std::int64_t, ColorParams> colorSettings_;
    Blur blur_;
    std::optional<std::string> frame_;
    std::uint64_t request_ = 0;
};
