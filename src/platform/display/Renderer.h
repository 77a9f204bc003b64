#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>

#include "platform/graphics/Image.h"
#include "platform/ui/Geometry.h"

using cairo_surface_t = struct _cairo_surface;

namespace graphics {
class Color;
class Context;
}  // namespace graphics

namespace ui {
class View;
}

namespace display {

// Draws a view tree with cairo and pango. Views the renderer knows (every view's
// background, border and corner radius; labels, image views and buttons' background
// images) are drawn here; any other view draws its own content in drawRect(), with the
// target pushed as the current graphics context (graphics::Context::current()), in the
// view's bounds coordinates. Hidden and fully transparent views are skipped with their
// subviews; alpha below 1 composites the view and its subviews as one group; transforms
// (the view's and its layer's) turn around the view's centre; clipsToBounds clips the
// subviews (to the rounded rectangle when there is a corner radius). Each view drawn has
// its needs-display mark cleared.
//
// Image surfaces are cached from frame to frame: converting an image costs a pass over
// its pixels, and a screen shows the same images frame after frame.
class Renderer {
  public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws `root` (at its frame's size, its origin at the top left) into `context`.
    void draw(graphics::Context& context, ui::View& root);
    // Draws again only `area` of what draw() drew (whole pixels of the target, whose other
    // pixels are left as they are), on `ground`. What lies under the last view that hides
    // all of the area behind opaque pixels is left out, the ground too; the pixels come out
    // as draw() makes them.
    void drawArea(graphics::Context& context, ui::View& root, const ui::Rect& area,
                  const graphics::Color& ground);
    // The last view that hides all of `area` (pixels of the target) behind opaque pixels,
    // everything drawn before it left unseen; null when none does.
    const ui::View* opaqueCover(graphics::Context& context, ui::View& root, const ui::Rect& area);
    // A new image of `root` at `scale` pixels per point, on an opaque white ground
    // unless `opaque` is false.
    graphics::Image snapshot(ui::View& root, double scale, bool opaque = true);

    std::size_t cachedSurfaceCount() const { return surfaces_.size(); }

  private:
    struct CoverSearch;
    void drawTree(graphics::Context& context, ui::View& root);
    void dropUnusedSurfaces();
    void findCover(CoverSearch& search, ui::View& view, const ui::Rect& clip, bool eligible);
    bool isOpaqueImage(const graphics::Image& image);
    void drawView(graphics::Context& context, ui::View& view);
    void drawContent(graphics::Context& context, ui::View& view);
    void drawImage(graphics::Context& context, const graphics::Image& image, const ui::Rect& rect);
    cairo_surface_t* surfaceFor(const graphics::Image& image);
    std::shared_ptr<cairo_surface_t> reusedSurface(const graphics::Image& image);

    // Keyed by the pixel buffer (its address and its serial), its size and a sample of its
    // pixels; entries unused for a frame are dropped.
    using SurfaceKey = std::tuple<const std::uint8_t*, std::uint64_t, int, int, std::uint64_t>;
    struct CachedSurface {
        std::shared_ptr<cairo_surface_t> surface;
        std::uint64_t frame = 0;
    };
    std::map<SurfaceKey, CachedSurface> surfaces_;
    std::uint64_t frame_ = 0;
    // While drawing an area: the view hiding it (null when none) and whether the drawing
    // has reached it yet; views before it are left out, its ancestors' own drawing too.
    const ui::View* cover_ = nullptr;
    bool coverReached_ = true;
};

}  // namespace display
