#include "platform/graphics/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <cairo.h>
#include <pango/pangocairo.h>

#include "platform/graphics/Context.h"
#include "platform/graphics/TextEngine.h"
#include "platform/graphics/TextLayoutCache.h"

namespace graphics {
namespace {

constexpr std::size_t kMaxCacheEntries = 50000;

std::mutex gCacheMutex;
std::unordered_map<std::string, TextLayout::Metrics> gCache;

bool cached(const std::string& key, TextLayout::Metrics* out) {
    std::lock_guard lock(gCacheMutex);
    auto it = gCache.find(key);
    if (it == gCache.end())
        return false;
    *out = it->second;
    return true;
}

void store(std::string key, const TextLayout::Metrics& m) {
    std::lock_guard lock(gCacheMutex);
    if (gCache.size() >= kMaxCacheEntries)
        gCache.clear();  // a crude bound; texts repeat in bursts
    gCache.emplace(std::move(key), m);
}

void appendNumber(std::string& key, double v) {
    char buffer[32];
    int n = std::snprintf(buffer, sizeof buffer, "%.17g|", v);
    key.append(buffer, n);
}

double limitOf(double v) {
    return v > 0 && v < TextLayout::unlimited ? v : TextLayout::unlimited;
}

// Valid UTF-8 for pango, which rejects anything else.
std::string validText(const std::string& text) {
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
        return text;
    gchar* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string out(fixed);
    g_free(fixed);
    return out;
}

PangoWrapMode wrapFor(LineBreakMode mode) {
    return mode == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR;
}

PangoAlignment alignFor(TextAlignment a) {
    switch (a) {
        case TextAlignment::Center:
            return PANGO_ALIGN_CENTER;
        case TextAlignment::Right:
            return PANGO_ALIGN_RIGHT;
        default:
            return PANGO_ALIGN_LEFT;
    }
}

PangoEllipsizeMode ellipsizeFor(LineBreakMode mode) {
    switch (mode) {
        case LineBreakMode::TruncateHead:
            return PANGO_ELLIPSIZE_START;
        case LineBreakMode::TruncateMiddle:
            return PANGO_ELLIPSIZE_MIDDLE;
        case LineBreakMode::TruncateTail:
            return PANGO_ELLIPSIZE_END;
        default:
            return PANGO_ELLIPSIZE_NONE;
    }
}

guint16 channel(double v) {
    return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535.0));
}

void insert(PangoAttrList* list, PangoAttribute* attr, std::size_t start, std::size_t end) {
    attr->start_index = static_cast<guint>(start);
    attr->end_index = static_cast<guint>(end);
    pango_attr_list_insert(list, attr);
}

// Pango attributes for an attributed text; colours and underlines only when drawing.
PangoAttrList* attributesFor(TextEngine& engine, const AttributedString& text, bool withColours) {
    PangoAttrList* list = pango_attr_list_new();
    // Converted once for all spans: a text with thousands of runs (a page of links)
    // would otherwise be walked from its start for each.
    const std::vector<std::size_t> offsets = AttributedString::byteOffsets(text.string());
    auto offsetOf = [&](std::size_t unit) { return offsets[std::min(unit, offsets.size() - 1)]; };
    for (const auto& span : text.spans()) {
        std::size_t b0 = offsetOf(span.range.location);
        std::size_t b1 = offsetOf(span.range.end());
        if (b1 <= b0)
            continue;
        switch (span.kind) {
            case AttributedString::Span::Kind::Font:
                insert(list, pango_attr_font_desc_new(engine.description(span.font)), b0, b1);
                break;
            case AttributedString::Span::Kind::Underline:
                // Drawn, but no part of the layout: left out of measuring, where pango
                // would apply each such attribute to every run by walking the list from
                // its start (a page of links would cost time quadratic in its size).
                if (!withColours)
                    break;
                insert(list,
                       pango_attr_underline_new(
                           span.underline == UnderlineStyle::None     ? PANGO_UNDERLINE_NONE
                           : span.underline == UnderlineStyle::Double ? PANGO_UNDERLINE_DOUBLE
                                                                      : PANGO_UNDERLINE_SINGLE),
                       b0, b1);
                break;
            case AttributedString::Span::Kind::Color:
                if (withColours) {
                    const Color& c = span.color;
                    insert(list,
                           pango_attr_foreground_new(channel(c.redComponent()),
                                                     channel(c.greenComponent()),
                                                     channel(c.blueComponent())),
                           b0, b1);
                    insert(
                        list,
                        pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(c.alpha()))),
                        b0, b1);
                }
                break;
            case AttributedString::Span::Kind::Background:
                if (withColours) {
                    const Color& c = span.color;
                    insert(list,
                           pango_attr_background_new(channel(c.redComponent()),
                                                     channel(c.greenComponent()),
                                                     channel(c.blueComponent())),
                           b0, b1);
                    insert(
                        list,
                        pango_attr_background_alpha_new(std::max<guint16>(1, channel(c.alpha()))),
                        b0, b1);
                }
                break;
            default:
                break;
        }
    }
    return list;
}

struct LayoutSpec {
    double width = TextLayout::unlimited;
    LineBreakMode mode = LineBreakMode::WordWrap;
    TextAlignment alignment = TextAlignment::Left;
    double spacing = 0;
};

void configure(PangoLayout* layout, PangoFontDescription* font, PangoAttrList* attrs,
               const LayoutSpec& spec) {
    pango_layout_set_font_description(layout, font);
    // A line broken inside a word breaks it as it stands: no hyphen is added where it was not
    // written (Pango adds one by default).
    PangoAttrList* list = attrs ? pango_attr_list_copy(attrs) : pango_attr_list_new();
    pango_attr_list_insert_before(list, pango_attr_insert_hyphens_new(FALSE));
    pango_layout_set_attributes(layout, list);
    pango_attr_list_unref(list);
    pango_layout_set_width(layout, spec.width < TextLayout::unlimited
                                       ? int(std::lround(spec.width * PANGO_SCALE))
                                       : -1);
    pango_layout_set_wrap(layout, wrapFor(spec.mode));
    pango_layout_set_alignment(layout, alignFor(spec.alignment));
    pango_layout_set_justify(layout, spec.alignment == TextAlignment::Justified);
    pango_layout_set_spacing(layout, int(std::lround(spec.spacing * PANGO_SCALE)));
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
    pango_layout_set_height(layout, -1);
}

// Whole lines within the limits (at least one), their widest logical width and the
// bottom of the last one.
TextLayout::Metrics collect(PangoLayout* layout, double heightLimit, int numberOfLines) {
    TextLayout::Metrics m;
    m.totalLines = pango_layout_get_line_count(layout);
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    double width = 0, bottom = 0;
    int counted = 0;
    do {
        if (numberOfLines > 0 && counted >= numberOfLines)
            break;
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        double lineBottom = double(logical.y + logical.height) / PANGO_SCALE;
        if (counted > 0 && lineBottom > heightLimit + 1e-6)
            break;
        ++counted;
        bottom = lineBottom;
        width = std::max(width, double(logical.width) / PANGO_SCALE);
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    m.size = {width, bottom};
    m.lineCount = counted;
    return m;
}

PangoLayout* sharedLayout(TextEngine& engine) {
    // One layout reused for every question of where a text's characters are (under the
    // engine lock): creating one per call costs more than asking about a short text.
    static PangoLayout* layout = pango_layout_new(engine.context());
    return layout;
}

Size ceilSize(Size s) {
    return {std::ceil(s.width - 1e-9), std::ceil(s.height - 1e-9)};
}

// The key of a kept layout: its kind, what sets it up besides the text (`head`), the
// settings, the truncation of the last line, and last the text with its attributes, so that
// no text can pass for another's settings.
std::string layoutKey(char kind, std::string_view head, const LayoutSpec& spec,
                      PangoEllipsizeMode ellipsize, int height, std::string_view body) {
    std::string key;
    key.reserve(head.size() + body.size() + 96);
    key += kind;
    key += std::to_string(head.size());
    key += ':';
    key += head;
    appendNumber(key, spec.width);
    key += char('0' + int(wrapFor(spec.mode)));
    key += char('0' + int(spec.alignment));
    key += char('0' + int(ellipsize));
    key += std::to_string(height);
    key += '|';
    appendNumber(key, spec.spacing);
    key += body;
    return key;
}

// A font exactly as the engine tells fonts apart.
std::string fontKey(const Font& font) {
    std::string key = font.familyName();
    key += font.bold() ? 'b' : '-';
    key += font.italic() ? 'i' : '-';
    appendNumber(key, font.pointSize());
    return key;
}

// What a layout is reckoned to hold: its lines, runs and glyphs, a few dozen bytes for each
// byte of text.
std::size_t layoutBytes(const std::string& text) {
    return 2048 + 64 * text.size();
}

// The layout drawn or measured under `key`, or a new one that `setUp` prepares; kept in
// `keep` either way. The engine's lock is held.
template <typename SetUp>
TextLayoutCache::Layout keptLayout(TextEngine& engine, TextLayoutCache& keep,
                                   const std::string& key, std::size_t bytes, const SetUp& setUp) {
    if (auto layout = keep.find(key))
        return layout;
    TextLayoutCache& other =
        &keep == &engine.drawnLayouts() ? engine.measuredLayouts() : engine.drawnLayouts();
    TextLayoutCache::Layout layout = other.find(key);
    if (!layout) {
        layout.reset(pango_layout_new(engine.context()));
        setUp(layout.get());
    }
    keep.insert(key, layout, bytes);
    return layout;
}

// A text colour as the source pango sets for a colour attribute of it: channels of 16 bits, and
// never quite transparent.
Color inkOf(const Color& c) {
    auto rounded = [](guint16 v) { return double(v) / 65535.0; };
    return Color(rounded(channel(c.redComponent())), rounded(channel(c.greenComponent())),
                 rounded(channel(c.blueComponent())),
                 rounded(std::max<guint16>(1, channel(c.alpha()))));
}

// The colour of a text drawn in one colour with nothing else marking it (no underline nor
// background, one foreground colour over all of it, or none at all), rounded as pango rounds
// a colour attribute: drawn with it as the source, the text needs no colour attributes, and
// its layout is the one measuring made. Nullopt for any other text.
std::optional<Color> plainInk(const AttributedString& text) {
    std::optional<Color> ink;
    bool coversAll = false;
    for (const auto& span : text.spans()) {
        if (span.kind == AttributedString::Span::Kind::Underline ||
            span.kind == AttributedString::Span::Kind::Background)
            return std::nullopt;
        if (span.kind != AttributedString::Span::Kind::Color)
            continue;
        if (ink && *ink != span.color)
            return std::nullopt;
        ink = span.color;
        coversAll = coversAll || (span.range.location == 0 && span.range.end() >= text.length());
    }
    if (!ink)
        return AttributedString::defaultColor();
    if (!coversAll)
        return std::nullopt;
    return inkOf(*ink);
}

// The colours of a text drawn with colour attributes, for its layout's key.
std::string colourDigest(const AttributedString& text) {
    std::string digest;
    for (const auto& span : text.spans()) {
        if (span.kind != AttributedString::Span::Kind::Color &&
            span.kind != AttributedString::Span::Kind::Background)
            continue;
        digest += char('0' + int(span.kind));
        digest +=
            std::to_string(span.range.location) + ',' + std::to_string(span.range.length) + ',';
        const Color& c = span.color;
        for (double v : {c.redComponent(), c.greenComponent(), c.blueComponent(), c.alpha()})
            digest += std::to_string(channel(v)) + ',';
        digest += ';';
    }
    return digest;
}

// Draws a text laid out by `setUp` (kept under `kind`, `head`, `spec` and `body`) into `rect`
// in the source colour `ink`: only the lines that fit its height and `numberOfLines`, the last
// one truncated as `mode` says.
template <typename SetUp>
Size showText(Context& context, TextEngine& engine, char kind, std::string_view head,
              const LayoutSpec& spec, const std::string& body, std::size_t bytes, const Rect& rect,
              int numberOfLines, const Color& ink, const SetUp& setUp) {
    auto layout =
        keptLayout(engine, engine.drawnLayouts(),
                   layoutKey(kind, head, spec, PANGO_ELLIPSIZE_NONE, -1, body), bytes, setUp);
    double heightLimit = rect.height() > 0 ? rect.height() : TextLayout::unlimited;
    TextLayout::Metrics m = collect(layout.get(), heightLimit, numberOfLines);
    PangoEllipsizeMode ellipsize = ellipsizeFor(spec.mode);
    if (m.lineCount < m.totalLines && ellipsize != PANGO_ELLIPSIZE_NONE) {
        // Truncate: pango keeps the lines that fit the height and ellipsizes the last.
        int height = int(std::ceil(m.size.height * PANGO_SCALE));
        layout = keptLayout(engine, engine.drawnLayouts(),
                            layoutKey(kind, head, spec, ellipsize, height, body), bytes,
                            [&](PangoLayout* truncated) {
                                setUp(truncated);
                                pango_layout_set_ellipsize(truncated, ellipsize);
                                pango_layout_set_height(truncated, height);
                            });
    }
    context.drawWith([&](cairo_t* cr) {
        cairo_new_path(cr);
        // Clipping mode and wrapped text cut at the last whole line and at the sides.
        cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), m.size.height);
        cairo_clip(cr);
        bool faded = context.alpha() < 1.0;
        if (faded)
            cairo_push_group(cr);
        cairo_set_source_rgba(cr, ink.redComponent(), ink.greenComponent(), ink.blueComponent(),
                              ink.alpha());
        cairo_move_to(cr, rect.x(), rect.y());
        pango_cairo_show_layout(cr, layout.get());
        if (faded) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, context.alpha());
        }
    });
    return m.size;
}

// Sets up a layout of a text in one font, without attributes of its own.
void setUpPlain(PangoLayout* layout, TextEngine& engine, const Font& font, const LayoutSpec& spec,
                const std::string& valid) {
    configure(layout, engine.description(font), nullptr, spec);
    pango_layout_set_text(layout, valid.data(), int(valid.size()));
}

// Sets up a layout of an attributed text: its fonts, and its colours and underlines when
// `withColours`.
void setUpAttributed(PangoLayout* layout, TextEngine& engine, const AttributedString& text,
                     const LayoutSpec& spec, const std::string& valid, bool withColours) {
    PangoAttrList* attrs = attributesFor(engine, text, withColours);
    configure(layout, engine.description(AttributedString::defaultFont()), attrs, spec);
    pango_attr_list_unref(attrs);
    pango_layout_set_text(layout, valid.data(), int(valid.size()));
}

}  // namespace

TextLayout::Metrics TextLayout::measure(const std::string& text, const Font& font, Size constraint,
                                        LineBreakMode mode, int numberOfLines, double lineSpacing) {
    if (text.empty())
        return {};
    double width = limitOf(constraint.width), height = limitOf(constraint.height);
    std::string key;
    key.reserve(text.size() + 96);
    key += 'P';
    key += font.description();
    key += '|';
    appendNumber(key, width);
    appendNumber(key, height);
    appendNumber(key, lineSpacing);
    key += char('0' + int(mode));
    key += std::to_string(numberOfLines);
    key += '|';
    key += text;
    Metrics m;
    if (cached(key, &m))
        return m;

    auto& engine = TextEngine::shared();
    {
        auto lock = engine.lock();
        // Kept for drawing: a label is measured at the width it is then drawn at.
        const LayoutSpec spec{width, mode, TextAlignment::Left, lineSpacing};
        auto layout = keptLayout(
            engine, engine.measuredLayouts(),
            layoutKey('P', fontKey(font), spec, PANGO_ELLIPSIZE_NONE, -1, text), layoutBytes(text),
            [&](PangoLayout* fresh) { setUpPlain(fresh, engine, font, spec, validText(text)); });
        m = collect(layout.get(), height, numberOfLines);
    }
    store(std::move(key), m);
    return m;
}

TextLayout::Metrics TextLayout::measure(const AttributedString& text, Size constraint,
                                        int numberOfLines) {
    if (text.empty())
        return {};
    double width = limitOf(constraint.width), height = limitOf(constraint.height);
    std::string key = "A";
    appendNumber(key, width);
    appendNumber(key, height);
    key += std::to_string(numberOfLines);
    key += '|';
    key += text.cacheKey();
    Metrics m;
    if (cached(key, &m))
        return m;

    auto& engine = TextEngine::shared();
    {
        auto lock = engine.lock();
        const auto& p = text.paragraphStyle();
        const LayoutSpec spec{width, p.lineBreakMode, TextAlignment::Left, p.lineSpacing};
        auto layout = keptLayout(
            engine, engine.measuredLayouts(),
            layoutKey('A', {}, spec, PANGO_ELLIPSIZE_NONE, -1, text.cacheKey()),
            layoutBytes(text.string()), [&](PangoLayout* fresh) {
                setUpAttributed(fresh, engine, text, spec, validText(text.string()), false);
            });
        m = collect(layout.get(), height, numberOfLines);
    }
    store(std::move(key), m);
    return m;
}

Size TextLayout::sizeOfLine(const std::string& text, const Font& font) {
    return ceilSize(measure(text, font, {unlimited, unlimited}, LineBreakMode::Clip, 1).size);
}

Size TextLayout::sizeOfText(const std::string& text, const Font& font, Size constraint,
                            LineBreakMode mode) {
    return ceilSize(measure(text, font, constraint, mode).size);
}

namespace {

// The shared layout holding an attributed text wrapped at a width, for asking where its
// characters are; the engine's lock is held while it lives.
class PositionLayout {
  public:
    PositionLayout(const AttributedString& text, double width, int numberOfLines)
        : engine_(TextEngine::shared()),
          lock_(engine_.lock()),
          layout_(sharedLayout(engine_)),
          attributes_(attributesFor(engine_, text, false)),
          valid_(validText(text.string())) {
        const auto& p = text.paragraphStyle();
        configure(layout_, engine_.description(AttributedString::defaultFont()), attributes_,
                  {limitOf(width), p.lineBreakMode, p.alignment, p.lineSpacing});
        pango_layout_set_text(layout_, valid_.data(), int(valid_.size()));
        metrics_ = collect(layout_, TextLayout::unlimited, numberOfLines);
    }
    ~PositionLayout() {
        pango_layout_set_attributes(layout_, nullptr);
        pango_attr_list_unref(attributes_);
    }
    PositionLayout(const PositionLayout&) = delete;
    PositionLayout& operator=(const PositionLayout&) = delete;

    PangoLayout* layout() const { return layout_; }
    // The text as laid out (invalid UTF-8 repaired).
    const std::string& text() const { return valid_; }
    // Height of the lines that count.
    double height() const { return metrics_.size.height; }

  private:
    TextEngine& engine_;
    std::unique_lock<std::recursive_mutex> lock_;
    PangoLayout* layout_;
    PangoAttrList* attributes_;
    std::string valid_;
    TextLayout::Metrics metrics_;
};

}  // namespace

std::optional<std::size_t> TextLayout::indexAtPoint(const AttributedString& text, double width,
                                                    Point point, int numberOfLines) {
    if (text.empty())
        return std::nullopt;
    PositionLayout laidOut(text, width, numberOfLines);
    int index = 0, trailing = 0;
    if (point.y >= 0 && point.y < laidOut.height() &&
        pango_layout_xy_to_index(laidOut.layout(), int(point.x * PANGO_SCALE),
                                 int(point.y * PANGO_SCALE), &index, &trailing))
        return AttributedString::utf16Offset(laidOut.text(), std::size_t(index));
    return std::nullopt;
}

std::optional<Rect> TextLayout::characterRect(const AttributedString& text, double width,
                                              std::size_t index, int numberOfLines) {
    if (index >= text.length())
        return std::nullopt;
    PositionLayout laidOut(text, width, numberOfLines);
    PangoRectangle box;
    pango_layout_index_to_pos(laidOut.layout(),
                              int(AttributedString::byteOffset(laidOut.text(), index)), &box);
    // Pango gives a negative width for right-to-left characters.
    Rect rect(double(std::min(box.x, box.x + box.width)) / PANGO_SCALE, double(box.y) / PANGO_SCALE,
              double(std::abs(box.width)) / PANGO_SCALE, double(box.height) / PANGO_SCALE);
    if (rect.y() >= laidOut.height())
        return std::nullopt;
    return rect;
}

Rect TextLayout::caretRect(const AttributedString& text, double width, std::size_t index) {
    PositionLayout laidOut(text, width, 0);
    const std::size_t byte =
        std::min(AttributedString::byteOffset(laidOut.text(), index), laidOut.text().size());
    PangoRectangle strong;
    pango_layout_get_cursor_pos(laidOut.layout(), int(byte), &strong, nullptr);
    return Rect(double(strong.x) / PANGO_SCALE, double(strong.y) / PANGO_SCALE, 0,
                double(strong.height) / PANGO_SCALE);
}

std::vector<Rect> TextLayout::lineBands(const AttributedString& text, double width) {
    PositionLayout laidOut(text, width, 0);
    std::vector<Rect> bands;
    PangoLayoutIter* line = pango_layout_get_iter(laidOut.layout());
    do {
        int top = 0, bottom = 0;
        pango_layout_iter_get_line_yrange(line, &top, &bottom);
        bands.emplace_back(0, double(top) / PANGO_SCALE, width, double(bottom - top) / PANGO_SCALE);
    } while (pango_layout_iter_next_line(line));
    pango_layout_iter_free(line);
    return bands;
}

std::size_t TextLayout::caretIndexAtPoint(const AttributedString& text, double width, Point point) {
    if (text.empty())
        return 0;
    PositionLayout laidOut(text, width, 0);
    // Pango takes a point outside the lines to the nearest line and end of it.
    const double y = std::clamp(point.y, 0.0, std::max(0.0, laidOut.height() - 0.01));
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(laidOut.layout(), int(point.x * PANGO_SCALE), int(y * PANGO_SCALE),
                             &index, &trailing);
    const std::string& valid = laidOut.text();
    const char* at = valid.data() + std::clamp(index, 0, int(valid.size()));
    // `trailing` counts characters past the one hit: the caret goes behind them.
    const char* end = valid.data() + valid.size();
    for (int i = 0; i < trailing && at < end; ++i)
        at = g_utf8_next_char(at);
    return AttributedString::utf16Offset(valid, std::size_t(std::min(at, end) - valid.data()));
}

Size TextLayout::draw(Context& context, const AttributedString& text, const Rect& rect,
                      int numberOfLines) {
    if (text.empty() || rect.width() <= 0)
        return {};
    auto& engine = TextEngine::shared();
    auto lock = engine.lock();
    const auto& p = text.paragraphStyle();
    const LayoutSpec spec{rect.width(), p.lineBreakMode, p.alignment, p.lineSpacing};
    const std::string body = text.cacheKey();
    const std::optional<Color> ink = plainInk(text);
    // A text in one colour shares its layout with measuring; one of several colours or
    // underlined is laid out with them.
    const std::string head = ink ? std::string() : colourDigest(text);
    return showText(context, engine, ink ? 'A' : 'D', head, spec, body, layoutBytes(text.string()),
                    rect, numberOfLines, ink.value_or(AttributedString::defaultColor()),
                    [&](PangoLayout* fresh) {
                        setUpAttributed(fresh, engine, text, spec, validText(text.string()), !ink);
                    });
}

Size TextLayout::draw(Context& context, const std::string& text, const Rect& rect, const Font& font,
                      const Color& color, LineBreakMode mode, TextAlignment alignment,
                      int numberOfLines) {
    if (text.empty() || rect.width() <= 0)
        return {};
    auto& engine = TextEngine::shared();
    auto lock = engine.lock();
    const LayoutSpec spec{rect.width(), mode, alignment, 0};
    return showText(context, engine, 'P', fontKey(font), spec, text, layoutBytes(text), rect,
                    numberOfLines, inkOf(color), [&](PangoLayout* fresh) {
                        setUpPlain(fresh, engine, font, spec, validText(text));
                    });
}

Size TextLayout::draw(Context& context, const std::string& text, Point point, const Font& font,
                      const Color& color) {
    Size line = measure(text, font, {unlimited, unlimited}, LineBreakMode::Clip, 1).size;
    return draw(context, text, Rect(point, {line.width + 1, line.height}), font, color,
                LineBreakMode::Clip, TextAlignment::Left, 1);
}

void TextLayout::clearCache() {
    {
        std::lock_guard lock(gCacheMutex);
        gCache.clear();
    }
    auto& engine = TextEngine::shared();
    auto lock = engine.lock();
    engine.drawnLayouts().clear();
    engine.measuredLayouts().clear();
}

std::size_t TextLayout::cacheSize() {
    std::lock_guard lock(gCacheMutex);
    return gCache.size();
}

}  // namespace graphics
