#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

using cairo_t = struct _cairo;
using cairo_surface_t = struct _cairo_surface;

namespace graphics {

// The platform's blend modes, with its numbering.
enum class BlendMode {
    Normal = 0,
    Multiply = 1,
    Screen = 2,
    Overlay = 3,
    Darken = 4,
    Lighten = 5,
    ColorDodge = 6,
    ColorBurn = 7,
    SoftLight = 8,
    HardLight = 9,
    Difference = 10,
    Exclusion = 11,
    Hue = 12,
    Saturation = 13,
    Color = 14,
    Luminosity = 15,
    Clear = 16,
    Copy = 17,
    SourceIn = 18,
    SourceOut = 19,
    SourceAtop = 20,
    DestinationOver = 21,
    DestinationIn = 22,
    DestinationOut = 23,
    DestinationAtop = 24,
    XOR = 25,
    PlusLighter = 27,
};

enum class InterpolationQuality { Default = 0, None = 1, Low = 2, Medium = 4, High = 3 };

struct GradientStop {
    double location = 0;  // 0..1 along the gradient
    graphics::Color color;
};

// A drawing context on cairo: an ARGB32 bitmap of its own (image and bitmap contexts), or
// a cairo context someone else owns (the display). Coordinates are points; the pixel size
// is the point size times the scale.
//
// Two conventions meet here, as on the phone platform:
// - image contexts have their origin at the top left with y down, and drawImageInRect()
//   draws an image upright in such a space;
// - bitmap contexts have their origin at the bottom left with y up, and drawImage() and
//   clipToMask() place an image's first row at the rectangle's maximum y, so an image is
//   upright in a y-up space (and upside down in a y-down one, unless flipped first).
//
// A context belongs to one thread at a time.
class Context {
  public:
    // An image context of `size` points at `scale` pixels per point (0: the screen scale),
    // transparent, or black when opaque.
    Context(Size size, bool opaque, double scale);
    // The memory of the next such context made ready on a worker (the first frame's), so that
    // drawing it does not wait for the system to hand the memory over page by page.
    static void prepareInBackground(Size size, bool opaque, double scale);
    // A bitmap context of whole pixels at scale 1, origin bottom left and y up; without
    // alpha every pixel stays opaque.
    static std::unique_ptr<Context> bitmap(int widthPixels, int heightPixels, bool hasAlpha);
    // Draws through a cairo context owned by the caller (kept referenced while alive).
    Context(cairo_t* cairo, Size size, double scale);
    ~Context();

    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // The scale image contexts get when asked for 0 (pixels per point of the screen).
    static double screenScale();
    static void setScreenScale(double scale);

    Size size() const { return size_; }
    double scale() const { return scale_; }
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    bool opaque() const { return opaque_; }
    cairo_t* cairo() { return cr_; }

    // Graphics state: transform, clip, colours, line width, alpha, blend mode, quality.
    void save();
    void restore();
    void translate(double dx, double dy);
    void scaleBy(double sx, double sy);
    void rotate(double radians);
    void concat(const AffineTransform& transform);
    AffineTransform transform() const;  // user space to the context's base space
    void setFillColor(const graphics::Color& color);
    void setStrokeColor(const graphics::Color& color);
    void setLineWidth(double width);
    void setAlpha(double alpha);
    void setBlendMode(BlendMode mode);
    void setInterpolationQuality(InterpolationQuality quality);
    void setShouldAntialias(bool antialias);
    graphics::Color fillColor() const;
    double alpha() const;
    BlendMode blendMode() const;

    // Paths.
    void beginPath();
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double cp1x, double cp1y, double cp2x, double cp2y, double x, double y);
    // Clockwise in the platform's sense of increasing angle in the context's y-down
    // space.
    void addArc(double cx, double cy, double radius, double startAngle, double endAngle,
                bool clockwise);
    void closePath();
    void addRect(const Rect& rect);
    void addEllipse(const Rect& rect);
    void addRoundedRect(const Rect& rect, double cornerRadius);
    void fillPath(bool evenOdd = false);
    void strokePath();
    void clip(bool evenOdd = false);

    void fillRect(const Rect& rect);
    void strokeRect(const Rect& rect);
    void clearRect(const Rect& rect);
    void fillEllipse(const Rect& rect);
    void fillRoundedRect(const Rect& rect, double cornerRadius);
    void clipToRect(const Rect& rect);
    // Clips to the alpha of `mask` stretched over `rect` (first row at max y, like
    // drawImage). An image mask (Image::imageMask) clips to its black.
    void clipToMask(const Rect& rect, const Image& mask);

    // Gradients fill the whole clip; the extension flags continue the end colours before
    // the start and after the end.
    void drawLinearGradient(const std::vector<GradientStop>& stops, Point start, Point end,
                            bool extendBefore = false, bool extendAfter = false);
    void drawRadialGradient(const std::vector<GradientStop>& stops, Point startCenter,
                            double startRadius, Point endCenter, double endRadius,
                            bool extendBefore = false, bool extendAfter = false);

    // Bitmap-context image drawing: stretched over `rect`, first row at max y.
    void drawImage(const Image& image, const Rect& rect);
    // Image-context drawing: upright in a y-down space, a resizable image stretched by
    // its cap insets, in a blend mode and with an opacity.
    void drawImageInRect(const Image& image, const Rect& rect, BlendMode mode = BlendMode::Normal,
                         double alpha = 1.0);
    void drawImageAtPoint(const Image& image, Point point, BlendMode mode = BlendMode::Normal,
                          double alpha = 1.0);

    // Runs raw cairo drawing (in user space, source and operator left to `draw`) under
    // the context's blend mode, alpha-free, and image-mask clip. For the text and view
    // renderers.
    void drawWith(const std::function<void(cairo_t*)>& draw);

    // The pixels so far, at the context's scale (straight alpha). Empty for a context
    // over a foreign cairo target that is not an image.
    Image makeImage();

    // Conversions between straight-alpha RGBA images and cairo's premultiplied,
    // native-endian ARGB32 surfaces (for renderers that keep surfaces of their own).
    static std::shared_ptr<cairo_surface_t> surfaceFromImage(const Image& image);
    // Writes `image` into `surface`, an ARGB32 surface of its size that nothing else holds (no
    // pattern, no other owner); false, leaving it as it was, when it is not one.
    static bool refillSurface(cairo_surface_t* surface, const Image& image);
    // Whether `surface`, made or last filled from an image by the two above, is opaque in
    // every pixel.
    static bool isOpaqueSurface(cairo_surface_t* surface);
    static Image imageFromSurface(cairo_surface_t* surface, double scale = 1.0);

    // The current context of this thread (the platform's current graphics context): a
    // stack, so drawing code can nest image contexts.
    static Context* current();
    static void push(Context& context);
    static void pop();
    static void beginImageContext(Size size, bool opaque = false, double scale = 0);
    static Image imageFromCurrentImageContext();  // empty without an image context
    static void endImageContext();

  private:
    Context() = default;
    void initBitmap(int widthPixels, int heightPixels, bool opaque, double scale);
    void paintImage(const Image& image, const Rect& rect, bool firstRowAtMaxY, double alpha);
    void paintNineSlice(const Image& image, const Rect& rect, double alpha);
    std::shared_ptr<cairo_surface_t> surfaceFor(const Image& image);
    void applyBlend();

    cairo_t* cr_ = nullptr;
    Size size_;
    double scale_ = 1;
    int pixelWidth_ = 0;
    int pixelHeight_ = 0;
    bool opaque_ = false;
    bool ownsSurface_ = false;
    struct State {
        graphics::Color fill = graphics::Color::black();
        graphics::Color stroke = graphics::Color::black();
        double alpha = 1;
        BlendMode blend = BlendMode::Normal;
        InterpolationQuality quality = InterpolationQuality::Default;
        std::shared_ptr<cairo_surface_t> mask;  // device-space A8 clip, or none
    };
    State state_;
    std::vector<State> saved_;
    // The last image drawn, premultiplied: a sprite drawn hundreds of times over a picture is
    // converted once. The copy held keeps its pixels as they were (a writer gets its own).
    Image lastImage_;
    std::shared_ptr<cairo_surface_t> lastSurface_;
};

}  // namespace graphics
