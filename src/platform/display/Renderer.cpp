#include "platform/display/Renderer.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>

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

void Renderer::draw(graphics::Context& context, ui::View& root) {
    foundation::dispatch::assertMainThread();
    ++frame_;
    drawTree(context, root);
    dropUnusedSurfaces();
}

void Renderer::drawArea(graphics::Context& context, ui::View& root, const ui::Rect& area,
                        const graphics::Color& ground) {
    foundation::dispatch::assertMainThread();
    ++frame_;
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
    dropUnusedSurfaces();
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
    // The root is drawn at the origin whatever its frame says.
    ui::Rect frame = root.frame();
    cairo_translate(cr, -frame.x(), -frame.y());
    drawView(context, root);
    cairo_restore(cr);
}

void Renderer::dropUnusedSurfaces() {
    for (auto it = surfaces_.begin(); it != surfaces_.end();) {
        if (it->second.frame + 1 < frame_) {
            it = surfaces_.erase(it);
        } else {
            ++it;
        }
    }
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

    bool group = view.alpha() < 0.999;
    if (group)
        cairo_push_group(cr);

    ui::Rect local(0, 0, bounds.width(), bounds.height());
    double radius = view.layer().cornerRadius();
    if (auto background = view.backgroundColor();
        ownDrawing && background && background->alpha() > 0) {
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
        drawContent(context, view);
        view.clearNeedsDisplay();
    }
    for (const auto& sub : view.subviews())
        drawView(context, *sub);
    cairo_restore(cr);

    // The border lies over the subviews, inside the edge.
    double border = view.layer().borderWidth();
    if (border > 0) {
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
        drawImage(context, image, imageView->imageRect());
        cairo_restore(cr);
        return;
    }
    if (auto* button = dynamic_cast<ui::Button*>(&view)) {
        graphics::Image background = button->currentBackgroundImage();
        if (!background.empty())
            drawImage(context, background, bounds);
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
                         const ui::Rect& rect) {
    if (image.isResizable()) {
        context.drawImageInRect(image, toGraphics(rect));
        return;
    }
    cairo_surface_t* surface = surfaceFor(image);
    if (!surface || rect.width() <= 0 || rect.height() <= 0)
        return;
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_clip(cr);
    cairo_translate(cr, rect.x(), rect.y());
    cairo_scale(cr, rect.width() / image.width(), rect.height() / image.height());
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
}

cairo_surface_t* Renderer::surfaceFor(const graphics::Image& image) {
    SurfaceKey key{image.data(), image.pixelsSerial(), image.width(), image.height(),
                   sampleHash(image)};
    auto it = surfaces_.find(key);
    if (it == surfaces_.end()) {
        it = surfaces_.emplace(key, CachedSurface{reusedSurface(image), frame_}).first;
    }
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
