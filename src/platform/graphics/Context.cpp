#include "platform/graphics/Context.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include <cairo.h>

#include "platform/foundation/Memory.h"
#include "platform/graphics/PixelConversion.h"

namespace graphics {
namespace {

std::atomic<double> gScreenScale{2.0};

cairo_operator_t toCairo(BlendMode mode) {
    switch (mode) {
        case BlendMode::Normal:
            return CAIRO_OPERATOR_OVER;
        case BlendMode::Multiply:
            return CAIRO_OPERATOR_MULTIPLY;
        case BlendMode::Screen:
            return CAIRO_OPERATOR_SCREEN;
        case BlendMode::Overlay:
            return CAIRO_OPERATOR_OVERLAY;
        case BlendMode::Darken:
            return CAIRO_OPERATOR_DARKEN;
        case BlendMode::Lighten:
            return CAIRO_OPERATOR_LIGHTEN;
        case BlendMode::ColorDodge:
            return CAIRO_OPERATOR_COLOR_DODGE;
        case BlendMode::ColorBurn:
            return CAIRO_OPERATOR_COLOR_BURN;
        case BlendMode::SoftLight:
            return CAIRO_OPERATOR_SOFT_LIGHT;
        case BlendMode::HardLight:
            return CAIRO_OPERATOR_HARD_LIGHT;
        case BlendMode::Difference:
            return CAIRO_OPERATOR_DIFFERENCE;
        case BlendMode::Exclusion:
            return CAIRO_OPERATOR_EXCLUSION;
        case BlendMode::Hue:
            return CAIRO_OPERATOR_HSL_HUE;
        case BlendMode::Saturation:
            return CAIRO_OPERATOR_HSL_SATURATION;
        case BlendMode::Color:
            return CAIRO_OPERATOR_HSL_COLOR;
        case BlendMode::Luminosity:
            return CAIRO_OPERATOR_HSL_LUMINOSITY;
        case BlendMode::Clear:
            return CAIRO_OPERATOR_CLEAR;
        case BlendMode::Copy:
            return CAIRO_OPERATOR_SOURCE;
        case BlendMode::SourceIn:
            return CAIRO_OPERATOR_IN;
        case BlendMode::SourceOut:
            return CAIRO_OPERATOR_OUT;
        case BlendMode::SourceAtop:
            return CAIRO_OPERATOR_ATOP;
        case BlendMode::DestinationOver:
            return CAIRO_OPERATOR_DEST_OVER;
        case BlendMode::DestinationIn:
            return CAIRO_OPERATOR_DEST_IN;
        case BlendMode::DestinationOut:
            return CAIRO_OPERATOR_DEST_OUT;
        case BlendMode::DestinationAtop:
            return CAIRO_OPERATOR_DEST_ATOP;
        case BlendMode::XOR:
            return CAIRO_OPERATOR_XOR;
        case BlendMode::PlusLighter:
            return CAIRO_OPERATOR_ADD;
    }
    return CAIRO_OPERATOR_OVER;
}

cairo_filter_t toFilter(InterpolationQuality q) {
    switch (q) {
        case InterpolationQuality::None:
            return CAIRO_FILTER_NEAREST;
        case InterpolationQuality::Low:
            return CAIRO_FILTER_BILINEAR;
        case InterpolationQuality::Medium:
            return CAIRO_FILTER_GOOD;
        case InterpolationQuality::High:
            return CAIRO_FILTER_BEST;
        case InterpolationQuality::Default:
            return CAIRO_FILTER_GOOD;
    }
    return CAIRO_FILTER_GOOD;
}

std::shared_ptr<cairo_surface_t> wrapSurface(cairo_surface_t* s) {
    return std::shared_ptr<cairo_surface_t>(s, cairo_surface_destroy);
}

// cairo's ARGB32 is a native-endian word: B, G, R, A in memory on the machines we build for.
static_assert(std::endian::native == std::endian::little);

// Set on a surface filled from an image every pixel of which is opaque.
const cairo_user_data_key_t kOpaqueSurface{};

// cairo makes no image surface wider or taller than this: asked for one, it hands back a
// surface in an error state, with no pixels to write.
constexpr int kLargestSurfaceSide = 32767;
// And pixman draws nothing from a surface much past 32,000 pixels long when it reduces it (its
// filter then reaches past the range of its coordinates): pictures are drawn from copies no
// longer than this.
constexpr int kLargestDrawnSide = 16384;

bool usableSurface(cairo_surface_t* surface) {
    return surface && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
           cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE;
}

// Whether a surface stands for a larger picture (see toSurface).
bool scaledSurface(cairo_surface_t* surface) {
    double x = 1, y = 1;
    cairo_surface_get_device_scale(surface, &x, &y);
    return x != 1 || y != 1;
}

// Straight RGBA8 → premultiplied native-endian ARGB32, into a surface of the image's size that
// cairo made (its status checked: an error surface has no pixels).
void fillSurface(cairo_surface_t* surface, const Image& image) {
    if (!usableSurface(surface) || cairo_image_surface_get_width(surface) != image.width() ||
        cairo_image_surface_get_height(surface) != image.height() ||
        !cairo_image_surface_get_data(surface))
        return;
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    bool opaque = true;
    for (int y = 0; y < image.height(); ++y) {
        opaque = PixelConversion::premultiply(image.pixel(0, y), data + std::size_t(y) * stride,
                                              std::size_t(image.width()), true) &&
                 opaque;
    }
    cairo_surface_set_user_data(
        surface, &kOpaqueSurface,
        opaque ? const_cast<cairo_user_data_key_t*>(&kOpaqueSurface) : nullptr, nullptr);
    cairo_surface_mark_dirty(surface);
}

// The image as a surface to draw from; null when cairo cannot make one (out of memory). A
// picture longer than can be drawn is drawn from a reduced copy that measures as the picture
// does (its device scale makes up the difference), so that whoever draws it sizes it by the
// picture.
std::shared_ptr<cairo_surface_t> toSurface(const Image& image) {
    if (image.width() > kLargestDrawnSide || image.height() > kLargestDrawnSide) {
        const double factor = std::min(double(kLargestDrawnSide) / image.width(),
                                       double(kLargestDrawnSide) / image.height());
        const int width =
            std::clamp(int(std::lround(image.width() * factor)), 1, kLargestDrawnSide);
        const int height =
            std::clamp(int(std::lround(image.height() * factor)), 1, kLargestDrawnSide);
        auto reduced = toSurface(image.resized(width, height, InterpolationQuality::High));
        if (reduced)
            cairo_surface_set_device_scale(reduced.get(), double(width) / image.width(),
                                           double(height) / image.height());
        return reduced;
    }
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width(), image.height());
    if (!usableSurface(surface)) {
        std::fprintf(stderr, "graphics: a picture of %d × %d pixels cannot be drawn (%s)\n",
                     image.width(), image.height(),
                     cairo_status_to_string(cairo_surface_status(surface)));
        cairo_surface_destroy(surface);
        return nullptr;
    }
    fillSurface(surface, image);
    return wrapSurface(surface);
}

// Premultiplied ARGB32 (or RGB24) → straight RGBA8, rounding to nearest.
Image fromSurface(cairo_surface_t* surface, double scale) {
    if (!usableSurface(surface) || !cairo_image_surface_get_data(surface))
        return Image();
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    bool opaque = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24;
    Image image = Image::uninitialised(w, h, scale);
    if (image.empty())
        return image;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = data + std::size_t(y) * stride;
        std::uint8_t* p = image.pixel(0, y);
        if (!opaque) {
            PixelConversion::unpremultiply(row, p, std::size_t(w), true);
            continue;
        }
        // RGB24 leaves the alpha byte undefined.
        for (int x = 0; x < w; ++x, p += 4, row += 4) {
            p[0] = row[2];
            p[1] = row[1];
            p[2] = row[0];
            p[3] = 255;
        }
    }
    return image;
}

void setColor(cairo_t* cr, const Color& c, double alpha) {
    cairo_set_source_rgba(cr, c.redComponent(), c.greenComponent(), c.blueComponent(),
                          c.alpha() * alpha);
}

// A surface of a frame's size (2 MB and more) gets memory of its own on huge pages where the
// system gives them: filling it then takes a few page faults rather than hundreds. Fresh
// mappings are zeroed, as cairo's own surfaces are.
constexpr std::size_t kLargeSurfaceBytes = 2 * 1024 * 1024;

struct LargeSurfaceMemory {
    void* data;
    std::size_t bytes;
};

cairo_user_data_key_t gLargeSurfaceMemoryKey;

std::size_t surfaceBytes(cairo_format_t format, int width, int height) {
    const int stride = cairo_format_stride_for_width(format, width);
    return stride > 0 && height > 0 ? std::size_t(stride) * std::size_t(height) : 0;
}

int pixelsFor(double points, double scale) {
    return int(std::ceil(std::max(0.0, points) * scale - 1e-9));
}

// A surface to draw into; sizes cairo refuses come back as its error surface, which the caller
// checks.
cairo_surface_t* makeImageSurface(cairo_format_t format, int width, int height) {
    if (width > kLargestSurfaceSide || height > kLargestSurfaceSide)
        return cairo_image_surface_create(format, width, height);
    const int stride = cairo_format_stride_for_width(format, width);
    const std::size_t bytes = surfaceBytes(format, width, height);
    if (bytes < kLargeSurfaceBytes)
        return cairo_image_surface_create(format, width, height);
    void* data = foundation::mapLargeBuffer(bytes);
    if (!data)
        return cairo_image_surface_create(format, width, height);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(data), format, width, height, stride);
    auto* memory = new LargeSurfaceMemory{data, bytes};
    // Given back once cairo is done with the surface (and with the snapshots of it).
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &gLargeSurfaceMemoryKey, memory, [](void* pointer) {
            auto* owned = static_cast<LargeSurfaceMemory*>(pointer);
            foundation::unmapLargeBuffer(owned->data, owned->bytes);
            delete owned;
        }) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        foundation::unmapLargeBuffer(data, bytes);
        delete memory;
        return cairo_image_surface_create(format, width, height);
    }
    return surface;
}

struct StackEntry {
    Context* context;
    std::unique_ptr<Context> owned;
};
thread_local std::vector<StackEntry> tStack;

}  // namespace

double Context::screenScale() {
    return gScreenScale.load();
}
void Context::setScreenScale(double scale) {
    gScreenScale.store(scale > 0 ? scale : 1.0);
}

void Context::initBitmap(int widthPixels, int heightPixels, bool opaque, double scale) {
    pixelWidth_ = std::max(0, widthPixels);
    pixelHeight_ = std::max(0, heightPixels);
    scale_ = scale;
    opaque_ = opaque;
    // A zero-sized surface is valid in cairo and draws nothing.
    const cairo_format_t format = opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    cairo_surface_t* surface = makeImageSurface(format, pixelWidth_, pixelHeight_);
    if (!usableSurface(surface)) {
        // Too large for cairo (or for memory): a context that draws nothing and makes an empty
        // image, which its caller takes as a picture that could not be made.
        std::fprintf(stderr, "graphics: a picture of %d × %d pixels cannot be drawn (%s)\n",
                     pixelWidth_, pixelHeight_,
                     cairo_status_to_string(cairo_surface_status(surface)));
        cairo_surface_destroy(surface);
        pixelWidth_ = pixelHeight_ = 0;
        surface = cairo_image_surface_create(format, 0, 0);
    }
    cr_ = cairo_create(surface);
    cairo_surface_destroy(surface);
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("graphics::Context: cannot create");
    ownsSurface_ = true;
}

Context::Context(Size size, bool opaque, double scale) {
    if (!(scale > 0))
        scale = screenScale();
    double w = std::max(0.0, size.width), h = std::max(0.0, size.height);
    size_ = {w, h};
    initBitmap(pixelsFor(w, scale), pixelsFor(h, scale), opaque, scale);
    cairo_scale(cr_, scale, scale);
}

void Context::prepareInBackground(Size size, bool opaque, double scale) {
    if (!(scale > 0))
        scale = screenScale();
    const std::size_t bytes =
        surfaceBytes(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                     pixelsFor(size.width, scale), pixelsFor(size.height, scale));
    if (bytes >= kLargeSurfaceBytes)
        foundation::prepareLargeBufferInBackground(bytes);
}

std::unique_ptr<Context> Context::bitmap(int widthPixels, int heightPixels, bool hasAlpha) {
    std::unique_ptr<Context> c(new Context());
    c->initBitmap(widthPixels, heightPixels, !hasAlpha, 1.0);
    c->size_ = {double(c->pixelWidth_), double(c->pixelHeight_)};
    cairo_translate(c->cr_, 0, c->pixelHeight_);
    cairo_scale(c->cr_, 1, -1);
    return c;
}

Context::Context(cairo_t* cairo, Size size, double scale)
    : cr_(cairo_reference(cairo)), size_(size), scale_(scale) {
    cairo_surface_t* target = cairo_get_target(cr_);
    if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
        pixelWidth_ = cairo_image_surface_get_width(target);
        pixelHeight_ = cairo_image_surface_get_height(target);
    } else {
        pixelWidth_ = int(std::ceil(size.width * scale));
        pixelHeight_ = int(std::ceil(size.height * scale));
    }
}

Context::~Context() {
    if (cr_)
        cairo_destroy(cr_);
}

// ---- state ------------------------------------------------------------------------

void Context::save() {
    cairo_save(cr_);
    saved_.push_back(state_);
}

void Context::restore() {
    if (saved_.empty())
        return;  // unbalanced restore: ignored, as the platform does
    cairo_restore(cr_);
    state_ = std::move(saved_.back());
    saved_.pop_back();
}

void Context::translate(double dx, double dy) {
    cairo_translate(cr_, dx, dy);
}
void Context::scaleBy(double sx, double sy) {
    if (sx == 0 || sy == 0)
        return;  // a singular matrix would put cairo in an error state
    cairo_scale(cr_, sx, sy);
}
void Context::rotate(double radians) {
    cairo_rotate(cr_, radians);
}

void Context::concat(const AffineTransform& t) {
    if (t.a * t.d - t.b * t.c == 0)
        return;
    cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};
    cairo_transform(cr_, &m);
}

AffineTransform Context::transform() const {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

void Context::setFillColor(const graphics::Color& color) {
    state_.fill = color;
}
void Context::setStrokeColor(const graphics::Color& color) {
    state_.stroke = color;
}
void Context::setLineWidth(double width) {
    cairo_set_line_width(cr_, std::max(0.0, width));
}
void Context::setAlpha(double alpha) {
    state_.alpha = std::clamp(alpha, 0.0, 1.0);
}
void Context::setBlendMode(BlendMode mode) {
    state_.blend = mode;
}
void Context::setInterpolationQuality(InterpolationQuality quality) {
    state_.quality = quality;
}
void Context::setShouldAntialias(bool antialias) {
    cairo_set_antialias(cr_, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}
graphics::Color Context::fillColor() const {
    return state_.fill;
}
double Context::alpha() const {
    return state_.alpha;
}
BlendMode Context::blendMode() const {
    return state_.blend;
}

// ---- drawing through blend mode and mask --------------------------------------------

void Context::drawWith(const std::function<void(cairo_t*)>& draw) {
    if (!state_.mask) {
        cairo_save(cr_);
        cairo_set_operator(cr_, toCairo(state_.blend));
        draw(cr_);
        cairo_restore(cr_);
        return;
    }
    // With an image-mask clip the drawing goes to a group first, and the group is then
    // composited through the mask in the blend mode.
    cairo_push_group(cr_);
    cairo_save(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    draw(cr_);
    cairo_restore(cr_);
    cairo_pop_group_to_source(cr_);
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_set_operator(cr_, toCairo(state_.blend));
    cairo_mask_surface(cr_, state_.mask.get(), 0, 0);
    cairo_restore(cr_);
}

// ---- paths ------------------------------------------------------------------------

void Context::beginPath() {
    cairo_new_path(cr_);
}
void Context::moveTo(double x, double y) {
    cairo_move_to(cr_, x, y);
}
void Context::lineTo(double x, double y) {
    if (!cairo_has_current_point(cr_))
        cairo_move_to(cr_, x, y);
    cairo_line_to(cr_, x, y);
}
void Context::curveTo(double cp1x, double cp1y, double cp2x, double cp2y, double x, double y) {
    if (!cairo_has_current_point(cr_))
        cairo_move_to(cr_, cp1x, cp1y);
    cairo_curve_to(cr_, cp1x, cp1y, cp2x, cp2y, x, y);
}
void Context::addArc(double cx, double cy, double radius, double startAngle, double endAngle,
                     bool clockwise) {
    // cairo's positive direction is the platform's "clockwise = NO" in a y-down space.
    if (clockwise)
        cairo_arc_negative(cr_, cx, cy, radius, startAngle, endAngle);
    else
        cairo_arc(cr_, cx, cy, radius, startAngle, endAngle);
}
void Context::closePath() {
    cairo_close_path(cr_);
}
void Context::addRect(const Rect& r) {
    cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
}

void Context::addEllipse(const Rect& r) {
    if (r.width() <= 0 || r.height() <= 0)
        return;
    cairo_save(cr_);
    cairo_translate(cr_, r.x() + r.width() / 2, r.y() + r.height() / 2);
    cairo_scale(cr_, r.width() / 2, r.height() / 2);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr_);
    cairo_restore(cr_);
}

void Context::addRoundedRect(const Rect& r, double radius) {
    double rad = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    if (rad <= 0) {
        addRect(r);
        return;
    }
    double x0 = r.x(), y0 = r.y(), x1 = r.maxX(), y1 = r.maxY();
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, x1 - rad, y0 + rad, rad, -M_PI / 2, 0);
    cairo_arc(cr_, x1 - rad, y1 - rad, rad, 0, M_PI / 2);
    cairo_arc(cr_, x0 + rad, y1 - rad, rad, M_PI / 2, M_PI);
    cairo_arc(cr_, x0 + rad, y0 + rad, rad, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr_);
}

void Context::fillPath(bool evenOdd) {
    cairo_path_t* path = cairo_copy_path(cr_);
    cairo_new_path(cr_);
    drawWith([&](cairo_t* cr) {
        cairo_append_path(cr, path);
        cairo_set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        setColor(cr, state_.fill, state_.alpha);
        cairo_fill(cr);
    });
    cairo_path_destroy(path);
}

void Context::strokePath() {
    cairo_path_t* path = cairo_copy_path(cr_);
    cairo_new_path(cr_);
    drawWith([&](cairo_t* cr) {
        cairo_append_path(cr, path);
        setColor(cr, state_.stroke, state_.alpha);
        cairo_stroke(cr);
    });
    cairo_path_destroy(path);
}

void Context::clip(bool evenOdd) {
    cairo_set_fill_rule(cr_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
}

void Context::fillRect(const Rect& r) {
    beginPath();
    addRect(r);
    fillPath();
}

void Context::strokeRect(const Rect& r) {
    beginPath();
    addRect(r);
    strokePath();
}

void Context::clearRect(const Rect& r) {
    cairo_save(cr_);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
    if (opaque_) {
        // An opaque bitmap cannot hold transparency: cleared pixels are black.
        cairo_set_source_rgb(cr_, 0, 0, 0);
        cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    } else {
        cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    }
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void Context::fillEllipse(const Rect& r) {
    beginPath();
    addEllipse(r);
    fillPath();
}

void Context::fillRoundedRect(const Rect& r, double radius) {
    beginPath();
    addRoundedRect(r, radius);
    fillPath();
}

void Context::clipToRect(const Rect& r) {
    cairo_new_path(cr_);
    cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
    cairo_clip(cr_);
}

void Context::clipToMask(const Rect& rect, const Image& mask) {
    // The mask is rendered once into device space with the current transform, and
    // intersected with any mask already in force.
    cairo_surface_t* a8 = cairo_image_surface_create(CAIRO_FORMAT_A8, pixelWidth_, pixelHeight_);
    if (!usableSurface(a8)) {
        // No mask can be made: nothing drawn from here on shows, rather than everything.
        cairo_surface_destroy(a8);
        clipToRect(Rect());
        return;
    }
    cairo_t* m = cairo_create(a8);
    cairo_matrix_t matrix;
    cairo_get_matrix(cr_, &matrix);
    auto surface = mask.empty() ? nullptr : toSurface(mask);
    if (surface && rect.width() > 0 && rect.height() > 0) {
        cairo_set_matrix(m, &matrix);
        cairo_rectangle(m, rect.x(), rect.y(), rect.width(), rect.height());
        cairo_clip(m);
        cairo_translate(m, rect.x(), rect.maxY());
        cairo_scale(m, rect.width() / mask.width(), -rect.height() / mask.height());
        cairo_set_source_surface(m, surface.get(), 0, 0);
        cairo_pattern_set_extend(cairo_get_source(m), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(m), toFilter(state_.quality));
        cairo_paint(m);
    }
    if (state_.mask) {
        cairo_identity_matrix(m);
        cairo_reset_clip(m);
        cairo_set_operator(m, CAIRO_OPERATOR_IN);
        cairo_set_source_surface(m, state_.mask.get(), 0, 0);
        cairo_paint(m);
    }
    cairo_destroy(m);
    state_.mask = wrapSurface(a8);
}

// ---- gradients --------------------------------------------------------------------

namespace {
void addStops(cairo_pattern_t* pattern, const std::vector<GradientStop>& stops, double alpha) {
    for (const auto& s : stops)
        cairo_pattern_add_color_stop_rgba(pattern, std::clamp(s.location, 0.0, 1.0),
                                          s.color.redComponent(), s.color.greenComponent(),
                                          s.color.blueComponent(), s.color.alpha() * alpha);
}
}  // namespace

void Context::drawLinearGradient(const std::vector<GradientStop>& stops, Point start, Point end,
                                 bool extendBefore, bool extendAfter) {
    if (stops.empty())
        return;
    double dx = end.x - start.x, dy = end.y - start.y;
    double len = std::hypot(dx, dy);
    if (len == 0)
        return;
    cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    addStops(pattern, stops, state_.alpha);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    drawWith([&](cairo_t* cr) {
        // The band of the gradient (and its extensions) as a polygon across the axis.
        constexpr double big = 1e5;
        double ux = dx / len, uy = dy / len, nx = -uy * big, ny = ux * big;
        double t0 = extendBefore ? -big : 0, t1 = extendAfter ? len + big : len;
        Point a{start.x + ux * t0, start.y + uy * t0}, b{start.x + ux * t1, start.y + uy * t1};
        cairo_new_path(cr);
        cairo_move_to(cr, a.x + nx, a.y + ny);
        cairo_line_to(cr, b.x + nx, b.y + ny);
        cairo_line_to(cr, b.x - nx, b.y - ny);
        cairo_line_to(cr, a.x - nx, a.y - ny);
        cairo_close_path(cr);
        cairo_set_source(cr, pattern);
        cairo_fill(cr);
    });
    cairo_pattern_destroy(pattern);
}

void Context::drawRadialGradient(const std::vector<GradientStop>& stops, Point startCenter,
                                 double startRadius, Point endCenter, double endRadius,
                                 bool extendBefore, bool extendAfter) {
    if (stops.empty())
        return;
    cairo_pattern_t* pattern =
        cairo_pattern_create_radial(startCenter.x, startCenter.y, std::max(0.0, startRadius),
                                    endCenter.x, endCenter.y, std::max(0.0, endRadius));
    addStops(pattern, stops, state_.alpha);
    cairo_pattern_set_extend(pattern,
                             extendBefore || extendAfter ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    drawWith([&](cairo_t* cr) {
        if (extendBefore != extendAfter) {
            // One-sided extension: limit the padded pattern to beyond the start circle
            // (no extension before) or within the end circle (none after).
            const Point& c = extendBefore ? endCenter : startCenter;
            double r = extendBefore ? endRadius : startRadius;
            cairo_new_path(cr);
            if (extendBefore) {
                cairo_arc(cr, c.x, c.y, r, 0, 2 * M_PI);
            } else {
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                cairo_rectangle(cr, -1e5, -1e5, 2e5, 2e5);
                cairo_new_sub_path(cr);
                cairo_arc(cr, c.x, c.y, r, 0, 2 * M_PI);
            }
            cairo_clip(cr);
        }
        cairo_set_source(cr, pattern);
        cairo_paint(cr);
    });
    cairo_pattern_destroy(pattern);
}

// ---- images -----------------------------------------------------------------------

std::shared_ptr<cairo_surface_t> Context::surfaceFor(const Image& image) {
    if (!lastSurface_ || !lastImage_.sharesPixelsWith(image) ||
        lastImage_.width() != image.width() || lastImage_.height() != image.height()) {
        lastSurface_ = toSurface(image);
        lastImage_ = image;
    }
    return lastSurface_;
}

void Context::paintImage(const Image& image, const Rect& rect, bool firstRowAtMaxY, double alpha) {
    if (image.empty() || rect.width() == 0 || rect.height() == 0)
        return;
    auto surface = surfaceFor(image);
    if (!surface)
        return;
    drawWith([&](cairo_t* cr) {
        cairo_new_path(cr);
        cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
        cairo_clip(cr);
        if (firstRowAtMaxY) {
            cairo_translate(cr, rect.x(), rect.maxY());
            cairo_scale(cr, rect.width() / image.width(), -rect.height() / image.height());
        } else {
            cairo_translate(cr, rect.x(), rect.y());
            cairo_scale(cr, rect.width() / image.width(), rect.height() / image.height());
        }
        cairo_set_source_surface(cr, surface.get(), 0, 0);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(cr), toFilter(state_.quality));
        cairo_paint_with_alpha(cr, alpha);
    });
}

void Context::paintNineSlice(const Image& image, const Rect& rect, double alpha) {
    const EdgeInsets& in = image.capInsets();
    double s = image.scale();
    // Source edges in pixels, destination edges in points; caps shrink in proportion
    // when the destination is smaller than both caps together.
    double srcX[4] = {0, in.left * s, image.width() - in.right * s, double(image.width())};
    double srcY[4] = {0, in.top * s, image.height() - in.bottom * s, double(image.height())};
    if (srcX[1] > srcX[2])
        srcX[1] = srcX[2] = (srcX[1] + srcX[2]) / 2;
    if (srcY[1] > srcY[2])
        srcY[1] = srcY[2] = (srcY[1] + srcY[2]) / 2;
    double capW = in.left + in.right, capH = in.top + in.bottom;
    double fx = capW > rect.width() && capW > 0 ? rect.width() / capW : 1.0;
    double fy = capH > rect.height() && capH > 0 ? rect.height() / capH : 1.0;
    double dstX[4] = {rect.x(), rect.x() + in.left * fx, rect.maxX() - in.right * fx, rect.maxX()};
    double dstY[4] = {rect.y(), rect.y() + in.top * fy, rect.maxY() - in.bottom * fy, rect.maxY()};
    // The inner edges on whole pixels of the target: two parts meeting inside a pixel would
    // each cover it in part and leave a seam (at scales like 1.5).
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    if (m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy > 0) {
        for (int i : {1, 2}) {
            dstX[i] = (std::round(dstX[i] * m.xx + m.x0) - m.x0) / m.xx;
            dstY[i] = (std::round(dstY[i] * m.yy + m.y0) - m.y0) / m.yy;
        }
        dstX[1] = std::clamp(dstX[1], dstX[0], dstX[3]);
        dstX[2] = std::clamp(dstX[2], dstX[1], dstX[3]);
        dstY[1] = std::clamp(dstY[1], dstY[0], dstY[3]);
        dstY[2] = std::clamp(dstY[2], dstY[1], dstY[3]);
    }
    auto surface = surfaceFor(image);
    if (!surface)
        return;
    bool tile = image.resizingMode() == ResizingMode::Tile;
    drawWith([&](cairo_t* cr) {
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                double sw = srcX[col + 1] - srcX[col], sh = srcY[row + 1] - srcY[row];
                double dw = dstX[col + 1] - dstX[col], dh = dstY[row + 1] - dstY[row];
                if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
                    continue;
                cairo_surface_t* part =
                    cairo_surface_create_for_rectangle(surface.get(), srcX[col], srcY[row], sw, sh);
                if (cairo_surface_status(part) != CAIRO_STATUS_SUCCESS) {
                    cairo_surface_destroy(part);
                    continue;
                }
                cairo_save(cr);
                cairo_new_path(cr);
                cairo_rectangle(cr, dstX[col], dstY[row], dw, dh);
                cairo_clip(cr);
                cairo_translate(cr, dstX[col], dstY[row]);
                // Tiling repeats the middle parts at the image's own scale; stretching
                // (and every cap) scales the part to its place.
                bool tileX = tile && col == 1, tileY = tile && row == 1;
                cairo_scale(cr, tileX ? 1.0 / s : dw / sw, tileY ? 1.0 / s : dh / sh);
                cairo_set_source_surface(cr, part, 0, 0);
                cairo_pattern_set_extend(cairo_get_source(cr),
                                         tileX || tileY ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
                cairo_pattern_set_filter(cairo_get_source(cr), toFilter(state_.quality));
                cairo_paint_with_alpha(cr, alpha);
                cairo_restore(cr);
                cairo_surface_destroy(part);
            }
        }
    });
}

void Context::drawImage(const Image& image, const Rect& rect) {
    paintImage(image, rect, true, state_.alpha);
}

void Context::drawImageInRect(const Image& image, const Rect& rect, BlendMode mode, double alpha) {
    BlendMode saved = state_.blend;
    state_.blend = mode;
    double a = std::clamp(alpha, 0.0, 1.0) * state_.alpha;
    if (image.isResizable())
        paintNineSlice(image, rect, a);
    else
        paintImage(image, rect, false, a);
    state_.blend = saved;
}

void Context::drawImageAtPoint(const Image& image, Point point, BlendMode mode, double alpha) {
    drawImageInRect(image, Rect(point, image.size()), mode, alpha);
}

Image Context::makeImage() {
    cairo_surface_t* target = cairo_get_target(cr_);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return Image();
    return fromSurface(target, scale_);
}

std::shared_ptr<cairo_surface_t> Context::surfaceFromImage(const Image& image) {
    return toSurface(image);
}

bool Context::refillSurface(cairo_surface_t* surface, const Image& image) {
    if (!surface || image.empty() || cairo_surface_get_reference_count(surface) != 1 ||
        cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32 || scaledSurface(surface) ||
        cairo_image_surface_get_width(surface) != image.width() ||
        cairo_image_surface_get_height(surface) != image.height())
        return false;
    fillSurface(surface, image);
    return true;
}

bool Context::isOpaqueSurface(cairo_surface_t* surface) {
    return surface && cairo_surface_get_user_data(surface, &kOpaqueSurface) != nullptr;
}

Image Context::imageFromSurface(cairo_surface_t* surface, double scale) {
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return Image();
    cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        return Image();
    return fromSurface(surface, scale);
}

// ---- current context ----------------------------------------------------------------

Context* Context::current() {
    return tStack.empty() ? nullptr : tStack.back().context;
}

void Context::push(Context& context) {
    tStack.push_back({&context, nullptr});
}

void Context::pop() {
    if (!tStack.empty())
        tStack.pop_back();
}

void Context::beginImageContext(Size size, bool opaque, double scale) {
    auto owned = std::make_unique<Context>(size, opaque, scale);
    Context* raw = owned.get();
    tStack.push_back({raw, std::move(owned)});
}

Image Context::imageFromCurrentImageContext() {
    if (tStack.empty() || !tStack.back().owned)
        return Image();
    return tStack.back().context->makeImage();
}

void Context::endImageContext() {
    if (!tStack.empty() && tStack.back().owned)
        tStack.pop_back();
}

}  // namespace graphics
