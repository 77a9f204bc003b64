#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/Geometry.h"

using cairo_surface_t = struct _cairo_surface;
using cairo_t = struct _cairo;
using cairo_matrix_t = struct _cairo_matrix;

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
// subviews (to the rounded rectangle when there is a corner radius). A view's own content
// stays inside the whole pixels around its drawing extent (ui::View::drawingExtent), and
// drawing a window tells each view where that was (ui::View::setDrawnArea). Each view drawn
// has its needs-display mark cleared.
//
// Image surfaces are cached from frame to frame: converting an image costs a pass over
// its pixels, and a screen shows the same images frame after frame. A picture drawn at
// another size than its pixels', or between pixels (the controls of a screen at a window's
// scale between the pictures'), is kept as the target's pixels show it and copied from then
// on, rather than reduced again at every frame; so its pixels are the same whichever part of
// it a frame draws again. A picture of a stream (a camera's, ui::ImageView::showsStream),
// shown once, is drawn as it is; one made for the pixels it covers, as the camera's is, is
// copied onto the nearest whole pixels (a fraction of a pixel from where its view would put
// it, its size a pixel at most from its rectangle's) rather than sampled again between them,
// so that a part of it drawn again has the pixels of the whole (a stream's picture that is
// scaled may differ there by a unit of a colour, where the drawing steps along a row from
// another pixel).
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
    // all of the area behind opaque pixels is left out, the ground too; views outside the
    // area are passed over; the pixels come out as draw() makes them.
    void drawArea(graphics::Context& context, ui::View& root, const ui::Rect& area,
                  const graphics::Color& ground);
    // The same for several areas, as one frame.
    void drawAreas(graphics::Context& context, ui::View& root, const std::vector<ui::Rect>& areas,
                   const graphics::Color& ground);
    // The last view that hides all of `area` (pixels of the target) behind opaque pixels,
    // everything drawn before it left unseen; null when none does.
    const ui::View* opaqueCover(graphics::Context& context, ui::View& root, const ui::Rect& area);
    // Hands the pictures a frame of `root` would draw that are still to be decoded (those of
    // the image views and buttons shown) to a worker, which decodes them the last first while
    // the frame is drawn from the first: the program's first frame, before which the pictures
    // of its screens are all still in their files, does so (draw() and drawAreas() while
    // foundation::FirstFrame holds).
    static void decodeAhead(ui::View& root);
    // A new image of `root` at `scale` pixels per point, on an opaque white ground
    // unless `opaque` is false.
    graphics::Image snapshot(ui::View& root, double scale, bool opaque = true);

    std::size_t cachedSurfaceCount() const { return surfaces_.size(); }
    // Pictures kept as the target shows them, and how many were made so far.
    std::size_t placedPictureCount() const;
    std::uint64_t placedPicturesMade() const { return placedMade_; }
    static constexpr std::size_t kPlacedPictureBytes = 48u << 20;

  private:
    struct CoverSearch;
    struct CachedSurface;
    void drawTree(graphics::Context& context, ui::View& root);
    void drawOneArea(graphics::Context& context, ui::View& root, const ui::Rect& area,
                     const graphics::Color& ground);
    void dropUnusedSurfaces();
    void findCover(CoverSearch& search, ui::View& view, const ui::Rect& clip, bool eligible);
    bool isOpaqueImage(const graphics::Image& image);
    void drawView(graphics::Context& context, ui::View& view);
    void drawContent(graphics::Context& context, ui::View& view);
    void drawImage(graphics::Context& context, const graphics::Image& image, const ui::Rect& rect,
                   bool stream);
    // Draws `image`, stretched over `rect` of the user space `user`, which `toTarget` takes its
    // pixels to the target's, as kept at the target's pixels; false when it is not kept (yet).
    bool drawPlaced(cairo_t* cr, const cairo_matrix_t& toTarget, const cairo_matrix_t& user,
                    const ui::Rect& rect, const graphics::Image& image);
    // Draws a stream's `image` that `toTarget` takes to the target's pixels, give or take one
    // over its whole size, on the nearest whole pixels as it is; false when it lands otherwise.
    bool drawAsItIs(cairo_t* cr, const cairo_matrix_t& toTarget, const graphics::Image& image);
    // An ARGB32 surface of that size for a picture to keep: one left over, cleared, else a new
    // one while they all stay within kPlacedPictureBytes; null when none.
    std::shared_ptr<cairo_surface_t> placedSurface(int width, int height);
    cairo_surface_t* surfaceFor(const graphics::Image& image);
    std::shared_ptr<cairo_surface_t> reusedSurface(const graphics::Image& image);

    // Keyed by the pixel buffer (its address and its serial), its size and a sample of its
    // pixels; entries unused for a frame are dropped.
    using SurfaceKey = std::tuple<const std::uint8_t*, std::uint64_t, int, int, std::uint64_t>;
    static SurfaceKey surfaceKey(const graphics::Image& image);
    struct CachedSurface {
        std::shared_ptr<cairo_surface_t> surface;
        std::uint64_t frame = 0;
    };
    std::map<SurfaceKey, CachedSurface> surfaces_;
    // A picture as the target shows it: keyed by the picture and how it lands on the target's
    // pixels (its scale in each direction and where between pixels it starts); entries
    // unused for a frame are dropped.
    using PlacedKey = std::tuple<SurfaceKey, double, double, double, double>;
    struct PlacedPicture {
        std::shared_ptr<cairo_surface_t> surface;
        std::uint64_t frame = 0;
        std::size_t bytes = 0;
    };
    std::map<PlacedKey, PlacedPicture> placed_;
    std::size_t placedBytes_ = 0;
    std::uint64_t placedMade_ = 0;
    std::uint64_t frame_ = 0;
    // While drawing an area: the view hiding it (null when none) and whether the drawing
    // has reached it yet; views before it are left out, its ancestors' own drawing too.
    const ui::View* cover_ = nullptr;
    bool coverReached_ = true;
    // The target's pixels being drawn (the area, or the whole target).
    ui::Rect drawing_;
    // While drawing a window: from the target's pixels to the window's points, to tell the
    // views where they were drawn.
    bool tellsDrawnAreas_ = false;
    double targetLeft_ = 0, targetTop_ = 0, targetScaleX_ = 1, targetScaleY_ = 1;
};

}  // namespace display
