#include "platform/display/Renderer.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FirstFrame.h"
#include "platform/foundation/MainThread.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace display {
namespace {

graphics::Rect toGraphics(const ui::Rect& r) {
    return graphics::Rect(r.x(), r.y(), r.width(), r.height());
}

void setSource(cairo_t* cr, const graphics::Color& c) {
    cairo_set_source_rgba(cr, c.redComponent(), c.greenComponent(), c.blueComponent(), c.alpha());
}

void roundedRectPath(cairo_t* cr, const ui::Rect& r, double radius) {
    radius = std::min({radius, r.width() / 2, r.height() / 2});
    if (radius <= 0) {
        cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
        return;
    }
    double x0 = r.x(), y0 = r.y(), x1 = r.x() + r.width(), y1 = r.y() + r.height();
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - radius, y0 + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x0 + radius, y1 - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x0 + radius, y0 + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// A cheap fingerprint of an image's pixels, so that a buffer freed and reused at the
// same address for another picture of the same size is not mistaken for the old one.
std::uint64_t sampleHash(const graphics::Image& image) {
    std::uint64_t h = 1469598103934665603ull;
    const auto& px = image.pixels();
    if (px.empty())
        return h;
    std::size_t step = std::max<std::size_t>(1, px.size() / 61);
    for (std::size_t i = 0; i < px.size(); i += step)
        h = (h ^ px[i]) * 1099511628211ull;
    return h;
}

void concat(cairo_t* cr, const ui::AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr, &m);
}

void concat(cairo_matrix_t& m, const ui::AffineTransform& t) {
    cairo_matrix_t step;
    cairo_matrix_init(&step, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_matrix_multiply(&m, &step, &m);
}

// Where `rect` lands on the target under `m`, which turns nothing.
ui::Rect onTarget(const cairo_matrix_t& m, const ui::Rect& rect) {
    double x0 = rect.x(), y0 = rect.y();
    double x1 = rect.x() + rect.width(), y1 = rect.y() + rect.height();
    cairo_matrix_transform_point(&m, &x0, &y0);
    cairo_matrix_transform_point(&m, &x1, &y1);
    return ui::Rect(std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0));
}

// The whole pixels of the target around `rect` (user space of `m`), however `m` turns it.
ui::Rect pixelsAround(const cairo_matrix_t& m, const ui::Rect& rect) {
    double xs[4] = {rect.x(), rect.x() + rect.width(), rect.x(), rect.x() + rect.width()};
    double ys[4] = {rect.y(), rect.y(), rect.y() + rect.height(), rect.y() + rect.height()};
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
    for (int i = 0; i < 4; ++i) {
        cairo_matrix_transform_point(&m, &xs[i], &ys[i]);
        left = std::min(left, xs[i]);
        right = std::max(right, xs[i]);
        top = std::min(top, ys[i]);
        bottom = std::max(bottom, ys[i]);
    }
    left = std::floor(left);
    top = std::floor(top);
    return ui::Rect(left, top, std::ceil(right) - left, std::ceil(bottom) - top);
}

bool meets(const ui::Rect& a, const ui::Rect& b) {
    return RectIntersectsRect(a, b);
}

// Clips to `pixels` of the target, whatever the user space is.
void clipToPixels(cairo_t* cr, const ui::Rect& pixels) {
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, pixels.x(), pixels.y(), pixels.width(), pixels.height());
    cairo_set_matrix(cr, &matrix);
    cairo_clip(cr);
}

// The pictures of the views under `view` that drawContent would draw and that are still to be
// decoded, in drawing order.
void collectUndecoded(ui::View& view, std::vector<graphics::Image>& found) {
    if (view.isHidden() || view.alpha() <= 0.01)
        return;
    if (dynamic_cast<ui::Label*>(&view) == nullptr) {
        if (auto* imageView = dynamic_cast<ui::ImageView*>(&view)) {
            if (imageView->currentImage().isDecodePending())
                found.push_back(imageView->currentImage());
        } else if (auto* button = dynamic_cast<ui::Button*>(&view)) {
            if (auto background = button->currentBackgroundImage(); background.isDecodePending())
                found.push_back(std::move(background));
        }
    }
    for (const auto& sub : view.subviews())
        collectUndecoded(*sub, found);
}

bool contains(const ui::Rect& outer, const ui::Rect& inner) {
    return outer.x() <= inner.x() && outer.y() <= inner.y() &&
           outer.x() + outer.width() >= inner.x() + inner.width() &&
           outer.y() + outer.height() >= inner.y() + inner.height();
}

}  // namespace

struct Renderer::CoverSearch {
    ui::Rect area;
    cairo_matrix_t matrix;
    const ui::View* cover = nullptr;
};

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

void Renderer::decodeAhead(ui::View& root) {
    std::vector<graphics::Image> undecoded;
    collectUndecoded(root, undecoded);
    if (undecoded.size() < 2)
        return;
    // Whichever thread comes to a picture first decodes it, and the other waits for it or
    // passes it over: a worker the system holds back leaves it all to this thread, as before.
    foundation::dispatch::global(
        foundation::dispatch::Priority::High, [undecoded = std::move(undecoded)] {
            for (auto it = undecoded.rbegin(); it != undecoded.rend(); ++it)
                it->decode();
        });
}

void Renderer::draw(graphics::Context& context, ui::View& root) {
    foundation::dispatch::assertMainThread();
    if (foundation::FirstFrame::isHeld())
        decodeAhead(root);
    ++frame_;
    drawing_ = ui::Rect(0, 0, context.pixelWidth(), context.pixelHeight());
    drawTree(context, root);
    dropUnusedSurfaces();
}

void Renderer::drawArea(graphics::Context& context, ui::View& root, const ui::Rect& area,
                        const graphics::Color& ground) {
    drawAreas(context, root, {area}, ground);
}

void Renderer::drawAreas(graphics::Context& context, ui::View& root,
                         const std::vector<ui::Rect>& areas, const graphics::Color& ground) {
    foundation::dispatch::assertMainThread();
    if (foundation::FirstFrame::isHeld())
        decodeAhead(root);
    ++frame_;
    for (const ui::Rect& area : areas)
        drawOneArea(context, root, area, ground);
    drawing_ = ui::Rect(0, 0, context.pixelWidth(), context.pixelHeight());
    dropUnusedSurfaces();
}

void Renderer::drawOneArea(graphics::Context& context, ui::View& root, const ui::Rect& area,
                           const graphics::Color& ground) {
    drawing_ = RectIntersection(area, ui::Rect(0, 0, context.pixelWidth(), context.pixelHeight()));
    if (RectIsNull(drawing_) || RectIsEmpty(drawing_))
        return;
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, area.x(), area.y(), area.width(), area.height());
    cairo_clip(cr);
    cairo_set_matrix(cr, &matrix);
    cover_ = opaqueCover(context, root, area);
    if (!cover_) {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        setSource(cr, ground);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    coverReached_ = cover_ == nullptr;
    drawTree(context, root);
    cover_ = nullptr;
    coverReached_ = true;
    cairo_restore(cr);
}

const ui::View* Renderer::opaqueCover(graphics::Context& context, ui::View& root,
                                      const ui::Rect& area) {
    CoverSearch search;
    search.area = area;
    cairo_get_matrix(context.cairo(), &search.matrix);
    cairo_matrix_translate(&search.matrix, -root.frame().x(), -root.frame().y());
    findCover(search, root, ui::Rect(0, 0, context.pixelWidth(), context.pixelHeight()), true);
    return search.cover;
}

// Follows drawView's placing of each view; `eligible` tells whether the view's pixels reach
// the target as they are (no group alpha, no turn, no rounded clip on the way).
void Renderer::findCover(CoverSearch& search, ui::View& view, const ui::Rect& clip, bool eligible) {
    if (view.isHidden() || view.alpha() <= 0.01)
        return;
    const cairo_matrix_t outer = search.matrix;
    const ui::Rect bounds = view.bounds();
    cairo_matrix_translate(&search.matrix, view.center().x, view.center().y);
    if (!view.transform().isIdentity())
        concat(search.matrix, view.transform());
    if (!view.layer().affineTransform().isIdentity())
        concat(search.matrix, view.layer().affineTransform());
    cairo_matrix_translate(&search.matrix, -bounds.width() / 2, -bounds.height() / 2);
    eligible = eligible && view.alpha() >= 0.999 && search.matrix.xy == 0 && search.matrix.yx == 0;
    const double radius = view.layer().cornerRadius();
    const ui::Rect local = onTarget(search.matrix, ui::Rect(0, 0, bounds.width(), bounds.height()));
    if (eligible && radius <= 0) {
        auto background = view.backgroundColor();
        if (background && background->alpha() >= 1.0 &&
            contains(RectIntersection(local, clip), search.area))
            search.cover = &view;
    }
    ui::Rect inside = clip;
    bool eligibleInside = eligible;
    if (view.clipsToBounds()) {
        inside = RectIntersection(clip, local);
        eligibleInside = eligible && radius <= 0;
    }
    // Nothing inside a clip that leaves out some of the area can hide all of it.
    if (!contains(inside, search.area)) {
        search.matrix = outer;
        return;
    }
    cairo_matrix_translate(&search.matrix, -bounds.x(), -bounds.y());
    auto* imageView = dynamic_cast<ui::ImageView*>(&view);
    if (eligibleInside && imageView && !dynamic_cast<ui::Label*>(&view)) {
        const graphics::Image& image = imageView->currentImage();
        if (!image.empty() && !image.isResizable() &&
            contains(RectIntersection(onTarget(search.matrix, imageView->imageRect()), inside),
                     search.area) &&
            isOpaqueImage(image))
            search.cover = &view;
    }
    for (const auto& sub : view.subviews())
        findCover(search, *sub, inside, eligibleInside);
    search.matrix = outer;
}

bool Renderer::isOpaqueImage(const graphics::Image& image) {
    return graphics::Context::isOpaqueSurface(surfaceFor(image));
}

void Renderer::drawTree(graphics::Context& context, ui::View& root) {
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    // Views of a window learn where on it they were drawn (in its points).
    cairo_matrix_t base;
    cairo_get_matrix(cr, &base);
    tellsDrawnAreas_ = dynamic_cast<ui::Window*>(&root) && base.xy == 0 && base.yx == 0 &&
                       base.xx > 0 && base.yy > 0;
    targetLeft_ = base.x0;
    targetTop_ = base.y0;
    targetScaleX_ = base.xx;
    targetScaleY_ = base.yy;
    // The root is drawn at the origin whatever its frame says.
    ui::Rect frame = root.frame();
    cairo_translate(cr, -frame.x(), -frame.y());
    drawView(context, root);
    cairo_restore(cr);
    tellsDrawnAreas_ = false;
}

void Renderer::dropUnusedSurfaces() {
    for (auto it = surfaces_.begin(); it != surfaces_.end();) {
        if (it->second.frame + 1 < frame_) {
            it = surfaces_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = placed_.begin(); it != placed_.end();) {
        if (it->second.frame + 1 < frame_) {
            placedBytes_ -= it->second.bytes;
            it = placed_.erase(it);
        } else {
            ++it;
        }
    }
}

std::size_t Renderer::placedPictureCount() const {
    return placed_.size();
}

graphics::Image Renderer::snapshot(ui::View& root, double scale, bool opaque) {
    ui::Rect frame = root.frame();
    graphics::Context context(graphics::Size{frame.width(), frame.height()}, false, scale);
    if (opaque) {
        context.setFillColor(graphics::Color::white());
        context.fillRect(graphics::Rect(0, 0, frame.width(), frame.height()));
    }
    draw(context, root);
    return context.makeImage();
}

void Renderer::drawView(graphics::Context& context, ui::View& view) {
    if (view.isHidden() || view.alpha() <= 0.01)
        return;
    // Drawing an area hidden by a cover: what comes before the cover is left out, save the
    // cover's ancestors, whose placing and clips its drawing needs.
    if (!coverReached_) {
        if (&view == cover_) {
            coverReached_ = true;
        } else if (!cover_->isDescendantOfView(&view)) {
            return;
        }
    }
    const bool ownDrawing = coverReached_;
    cairo_t* cr = context.cairo();
    cairo_save(cr);

    // Into the view's bounds space: its centre, its transforms about the centre, then
    // the bounds origin (a scrolled view moves its content by moving that).
    ui::Rect bounds = view.bounds();
    ui::Point center = view.center();
    cairo_translate(cr, center.x, center.y);
    if (!view.transform().isIdentity())
        concat(cr, view.transform());
    if (!view.layer().affineTransform().isIdentity())
        concat(cr, view.layer().affineTransform());
    cairo_translate(cr, -bounds.width() / 2, -bounds.height() / 2);

    ui::Rect local(0, 0, bounds.width(), bounds.height());
    cairo_matrix_t placing;
    cairo_get_matrix(cr, &placing);
    const ui::Rect boundsPixels = pixelsAround(placing, local);
    // A view that clips, outside what is drawn, is passed over with its subviews.
    if (view.clipsToBounds() && !meets(boundsPixels, drawing_)) {
        cairo_restore(cr);
        return;
    }

    bool group = view.alpha() < 0.999;
    if (group)
        cairo_push_group(cr);

    double radius = view.layer().cornerRadius();
    if (auto background = view.backgroundColor();
        ownDrawing && background && background->alpha() > 0 && meets(boundsPixels, drawing_)) {
        setSource(cr, *background);
        roundedRectPath(cr, local, radius);
        cairo_fill(cr);
    }

    cairo_save(cr);
    if (view.clipsToBounds()) {
        roundedRectPath(cr, local, radius);
        cairo_clip(cr);
    }
    cairo_translate(cr, -bounds.x(), -bounds.y());
    if (ownDrawing) {
        // The content stays inside the whole pixels around the view's extent, which is what
        // the window draws again when it changes.
        const ui::Rect extent =
            pixelsAround(placing, RectOffset(view.drawingExtent(), -bounds.x(), -bounds.y()));
        if (meets(extent, drawing_)) {
            cairo_save(cr);
            clipToPixels(cr, extent);
            drawContent(context, view);
            cairo_restore(cr);
            if (tellsDrawnAreas_)
                view.setDrawnArea(ui::Rect((extent.x() - targetLeft_) / targetScaleX_,
                                           (extent.y() - targetTop_) / targetScaleY_,
                                           extent.width() / targetScaleX_,
                                           extent.height() / targetScaleY_));
            view.clearNeedsDisplay();
        }
    }
    for (const auto& sub : view.subviews())
        drawView(context, *sub);
    cairo_restore(cr);

    // The border lies over the subviews, inside the edge.
    double border = view.layer().borderWidth();
    if (border > 0 && meets(boundsPixels, drawing_)) {
        setSource(cr, view.layer().borderColor());
        cairo_set_line_width(cr, border);
        roundedRectPath(
            cr, ui::Rect(border / 2, border / 2, local.width() - border, local.height() - border),
            std::max(0.0, radius - border / 2));
        cairo_stroke(cr);
    }

    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, view.alpha());
    }
    cairo_restore(cr);
}

void Renderer::drawContent(graphics::Context& context, ui::View& view) {
    ui::Rect bounds = view.bounds();
    if (auto* label = dynamic_cast<ui::Label*>(&view)) {
        bool hasAttributed = label->attributedText() && !label->attributedText()->string().empty();
        if (!hasAttributed && (!label->text() || label->text()->empty()))
            return;
        ui::Rect textRect = label->textRectForBounds(bounds, label->numberOfLines());
        double y = bounds.y() + std::floor((bounds.height() - textRect.height()) / 2);
        graphics::Rect rect(bounds.x(), y, bounds.width(), textRect.height());
        if (auto* links = dynamic_cast<ui::LinkLabel*>(label)) {
            // Links are drawn in their colour and underline, found ones included.
            graphics::TextLayout::draw(context, links->displayedText(), rect,
                                       int(label->numberOfLines()));
        } else if (hasAttributed) {
            graphics::TextLayout::draw(context, *label->attributedText(), rect,
                                       int(label->numberOfLines()));
        } else {
            graphics::Color color = label->textColor();
            if (label->isHighlighted() && label->highlightedTextColor())
                color = *label->highlightedTextColor();
            graphics::Font font = label->font();
            double size = label->fittingFontSize();
            if (size > 0 && size != font.pointSize())
                font = font.withSize(size);
            graphics::TextLayout::draw(context, *label->text(), rect, font, color,
                                       label->lineBreakMode(), label->textAlignment(),
                                       int(label->numberOfLines()));
        }
        return;
    }
    if (auto* imageView = dynamic_cast<ui::ImageView*>(&view)) {
        const graphics::Image& image = imageView->currentImage();
        if (image.empty())
            return;
        cairo_t* cr = context.cairo();
        cairo_save(cr);
        // Modes other than the scaling ones may spill out of the bounds; the platform
        // shows the spill unless the view clips, which drawView already handles.
        drawImage(context, image, imageView->imageRect(), imageView->showsStream());
        cairo_restore(cr);
        return;
    }
    if (auto* button = dynamic_cast<ui::Button*>(&view)) {
        graphics::Image background = button->currentBackgroundImage();
        if (!background.empty())
            drawImage(context, background, bounds, false);
        // Title and image are subviews of their own.
        return;
    }
    graphics::Context::push(context);
    view.drawRect(bounds);
    // Over whatever the input drew of itself: its selection and caret.
    if (auto* input = dynamic_cast<ui::TextInput*>(&view))
        input->drawEditingMarks();
    graphics::Context::pop();
}

void Renderer::drawImage(graphics::Context& context, const graphics::Image& image,
                         const ui::Rect& rect, bool stream) {
    if (image.isResizable()) {
        context.drawImageInRect(image, toGraphics(rect));
        return;
    }
    if (image.empty() || rect.width() <= 0 || rect.height() <= 0)
        return;
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    cairo_matrix_t user;
    cairo_get_matrix(cr, &user);
    cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_translate(cr, rect.x(), rect.y());
    cairo_scale(cr, rect.width() / image.width(), rect.height() / image.height());
    cairo_matrix_t toTarget;
    cairo_get_matrix(cr, &toTarget);
    if (stream ? drawAsItIs(cr, toTarget, image) : drawPlaced(cr, toTarget, user, rect, image)) {
        cairo_new_path(cr);
        cairo_restore(cr);
        return;
    }
    cairo_surface_t* source = surfaceFor(image);
    if (!source) {
        cairo_new_path(cr);
        cairo_restore(cr);
        return;
    }
    cairo_set_matrix(cr, &user);
    cairo_clip(cr);
    cairo_set_matrix(cr, &toTarget);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
}

bool Renderer::drawAsItIs(cairo_t* cr, const cairo_matrix_t& toTarget,
                          const graphics::Image& image) {
    const cairo_matrix_t& m = toTarget;
    if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0 ||
        std::abs(image.width() * (m.xx - 1)) > 1 || std::abs(image.height() * (m.yy - 1)) > 1)
        return false;
    cairo_surface_t* source = surfaceFor(image);
    if (!source)
        return false;
    const double left = std::round(m.x0), top = std::round(m.y0);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, left, top, image.width(), image.height());
    cairo_clip(cr);
    cairo_set_source_surface(cr, source, left, top);
    // A picture without a see-through pixel (a camera's) covers what it lands on: copied, not
    // blended, which is what cairo itself does with a source it knows to be opaque.
    if (graphics::Context::isOpaqueSurface(source))
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
    return true;
}

bool Renderer::drawPlaced(cairo_t* cr, const cairo_matrix_t& toTarget, const cairo_matrix_t& user,
                          const ui::Rect& rect, const graphics::Image& image) {
    const cairo_matrix_t& m = toTarget;
    if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0)
        return false;
    const double left = std::floor(m.x0), top = std::floor(m.y0);
    // Pixel for pixel already: a copy as it is.
    if (m.xx == 1 && m.yy == 1 && m.x0 == left && m.y0 == top)
        return false;
    const PlacedKey key{surfaceKey(image), m.xx, m.yy, m.x0 - left, m.y0 - top};
    auto it = placed_.find(key);
    if (it == placed_.end()) {
        // Room for the picture wherever it starts between pixels, so that it fits the memory
        // of one that started elsewhere.
        const int width = int(std::ceil(image.width() * m.xx)) + 1;
        const int height = int(std::ceil(image.height() * m.yy)) + 1;
        std::shared_ptr<cairo_surface_t> surface = placedSurface(width, height);
        if (!surface)
            return false;
        // Drawn as the target would draw it, shifted by whole pixels.
        cairo_t* keep = cairo_create(surface.get());
        cairo_matrix_t shifted = user;
        shifted.x0 -= left;
        shifted.y0 -= top;
        cairo_set_matrix(keep, &shifted);
        cairo_rectangle(keep, rect.x(), rect.y(), rect.width(), rect.height());
        cairo_clip(keep);
        cairo_translate(keep, rect.x(), rect.y());
        cairo_scale(keep, rect.width() / image.width(), rect.height() / image.height());
        cairo_surface_t* source = surfaceFor(image);
        if (source) {
            cairo_set_source_surface(keep, source, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(keep), CAIRO_FILTER_GOOD);
            cairo_pattern_set_extend(cairo_get_source(keep), CAIRO_EXTEND_PAD);
            cairo_paint(keep);
        }
        const bool drawn = source && cairo_status(keep) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(keep);
        if (!drawn)
            return false;
        cairo_surface_flush(surface.get());
        const std::size_t bytes = std::size_t(cairo_image_surface_get_width(surface.get())) *
                                  std::size_t(cairo_image_surface_get_height(surface.get())) * 4;
        it = placed_.emplace(key, PlacedPicture{std::move(surface), frame_, bytes}).first;
        placedBytes_ += bytes;
        ++placedMade_;
    }
    it->second.frame = frame_;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, it->second.surface.get(), left, top);
    cairo_paint(cr);
    cairo_restore(cr);
    return true;
}

std::shared_ptr<cairo_surface_t> Renderer::placedSurface(int width, int height) {
    if (width <= 0 || height <= 0)
        return nullptr;
    // One of its size not drawn yet this frame, left over from a picture that now lands
    // otherwise (a list moved between pixels): fresh memory would be faulted in a page at a
    // time.
    for (auto it = placed_.begin(); it != placed_.end(); ++it) {
        auto& surface = it->second.surface;
        if (it->second.frame == frame_ || surface.use_count() != 1 ||
            cairo_image_surface_get_width(surface.get()) != width ||
            cairo_image_surface_get_height(surface.get()) != height)
            continue;
        auto reused = std::move(surface);
        placedBytes_ -= it->second.bytes;
        placed_.erase(it);
        cairo_t* clear = cairo_create(reused.get());
        cairo_set_operator(clear, CAIRO_OPERATOR_CLEAR);
        cairo_paint(clear);
        cairo_destroy(clear);
        return reused;
    }
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    if (placedBytes_ + bytes > kPlacedPictureBytes)
        return nullptr;
    std::shared_ptr<cairo_surface_t> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return surface;
}

Renderer::SurfaceKey Renderer::surfaceKey(const graphics::Image& image) {
    return SurfaceKey{image.data(), image.pixelsSerial(), image.width(), image.height(),
                      sampleHash(image)};
}

cairo_surface_t* Renderer::surfaceFor(const graphics::Image& image) {
    const SurfaceKey key = surfaceKey(image);
    auto it = surfaces_.find(key);
    if (it == surfaces_.end())
        it = surfaces_.emplace(key, CachedSurface{reusedSurface(image), frame_}).first;
    it->second.frame = frame_;
    return it->second.surface.get();
}

std::shared_ptr<cairo_surface_t> Renderer::reusedSurface(const graphics::Image& image) {
    // A picture that follows another of its size in the same place (a camera's frames) takes
    // over the surface of the one before, left over from an earlier frame: a fresh surface
    // of that size is fresh memory, faulted in a page at a time, on every frame.
    for (auto it = surfaces_.begin(); it != surfaces_.end(); ++it) {
        const auto& [pixels, serial, width, height, hash] = it->first;
        (void)pixels, (void)serial, (void)hash;
        auto& surface = it->second.surface;
        if (it->second.frame == frame_ || width != image.width() || height != image.height() ||
            surface.use_count() != 1 || !graphics::Context::refillSurface(surface.get(), image))
            continue;
        auto reused = std::move(surface);
        surfaces_.erase(it);
        return reused;
    }
    return graphics::Context::surfaceFromImage(image);
}

}  // namespace display
