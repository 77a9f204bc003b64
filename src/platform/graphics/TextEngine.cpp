#include "platform/graphics/TextEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <hb.h>

#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include "platform/foundation/Text.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/TextLayoutCache.h"

// fontconfig links its patterns, value lists and character sets by self-relative
// offsets, not pointers, so LeakSanitizer sees them as unreachable while the
// configuration still owns them. Those reports are false; everything else is checked.
#if defined(__SANITIZE_ADDRESS__)  // gcc
#define LIRVANE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)  // clang
#if __has_feature(address_sanitizer)
#define LIRVANE_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(LIRVANE_ADDRESS_SANITIZER)
extern "C" const char* __lsan_default_suppressions() {
    // The desktop's message bus library, which the window's video layer opens, keeps its
    // connection's buffers to the end of the process in the same way.
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
#endif

namespace graphics {
namespace {

// The project's font set. Bundled copies in resources/fonts win over the system's
// Debian packages (fonts-dejavu-core, fonts-noto-cjk, fonts-noto-color-emoji), which are the
// usual source.
struct FontFile {
    const char* name;
    const char* systemDir;
};
constexpr FontFile kFontFiles[] = {
    {"DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu"},
    {"DejaVuSans-Bold.ttf", "/usr/share/fonts/truetype/dejavu"},
    {"DejaVuSans-Oblique.ttf", "/usr/share/fonts/truetype/dejavu"},
    {"DejaVuSans-BoldOblique.ttf", "/usr/share/fonts/truetype/dejavu"},
    {"NotoSansCJK-Regular.ttc", "/usr/share/fonts/opentype/noto"},
    {"NotoSansCJK-Bold.ttc", "/usr/share/fonts/opentype/noto"},
    {"NotoColorEmoji.ttf", "/usr/share/fonts/truetype/noto"},
};

// Every generic or unknown family resolves to the same three, Latin first, then Japanese, then
// the colour emoji, which the characters the other two lack reach, and the emoji that ask to
// be shown as pictures (pango asks the family "emoji" for those: a heart with its picture
// selector, though the Latin face draws a plain heart). The CJK collections
// hold the same characters again in faces for other regions and a monospaced design, which no
// family here names and none ever falls back to (the Japanese face covers every character they
// do): they are left out, so that each match and sort weighs 7 faces rather than 25.
// The emoji face is nothing but colour bitmaps of one size (109 pixels): for it alone embedded
// bitmaps stay on, without which it draws nothing, and its bitmaps are scaled to the size asked
// for (fontconfig's usual rule for bitmap faces, which no configuration of ours loads), without
// which each emoji measures 109 points at any size. Cairo draws colour bitmaps only from a face
// without antialiasing; the bitmaps are smooth pictures of their own, scaled smoothly.
constexpr const char* kConfigXML = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <alias binding="strong"><family>sans-serif</family>
    <prefer><family>DejaVu Sans</family><family>Noto Sans CJK JP</family><family>Noto Color Emoji</family></prefer></alias>
  <alias binding="strong"><family>serif</family>
    <prefer><family>DejaVu Sans</family><family>Noto Sans CJK JP</family><family>Noto Color Emoji</family></prefer></alias>
  <alias binding="strong"><family>monospace</family>
    <prefer><family>DejaVu Sans</family><family>Noto Sans CJK JP</family><family>Noto Color Emoji</family></prefer></alias>
  <alias binding="strong"><family>emoji</family>
    <prefer><family>Noto Color Emoji</family></prefer></alias>
  <match target="pattern">
    <edit name="family" mode="append_last"><string>DejaVu Sans</string></edit>
    <edit name="family" mode="append_last"><string>Noto Sans CJK JP</string></edit>
    <edit name="family" mode="append_last"><string>Noto Color Emoji</string></edit>
  </match>
  <selectfont>
    <rejectfont>
      <pattern><patelt name="family"><string>Noto Sans CJK KR</string></patelt></pattern>
      <pattern><patelt name="family"><string>Noto Sans CJK SC</string></patelt></pattern>
      <pattern><patelt name="family"><string>Noto Sans CJK TC</string></patelt></pattern>
      <pattern><patelt name="family"><string>Noto Sans CJK HK</string></patelt></pattern>
      <pattern><patelt name="family"><string>Noto Sans Mono CJK JP</string></patelt></pattern>
      <pattern><patelt name="family"><string>Noto Sans Mono CJK KR</string></patelt></pattern>
      <pattern><patelt name="family"><string>Noto Sans Mono CJK SC</string></patelt></pattern>
      <pattern><patelt name="family"><string>Noto Sans Mono CJK TC</string></patelt></pattern>
      <pattern><patelt name="family"><string>Noto Sans Mono CJK HK</string></patelt></pattern>
    </rejectfont>
  </selectfont>
  <match target="font">
    <edit name="hinting" mode="assign"><bool>false</bool></edit>
    <edit name="autohint" mode="assign"><bool>false</bool></edit>
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="embeddedbitmap" mode="assign"><bool>false</bool></edit>
  </match>
  <match target="font">
    <test name="family"><string>Noto Color Emoji</string></test>
    <edit name="embeddedbitmap" mode="assign"><bool>true</bool></edit>
    <edit name="antialias" mode="assign"><bool>false</bool></edit>
    <edit name="pixelsizefixupfactor" mode="assign">
      <divide><name target="pattern">pixelsize</name><name target="font">pixelsize</name></divide>
    </edit>
    <edit name="matrix" mode="assign">
      <times><name>matrix</name>
        <matrix><name>pixelsizefixupfactor</name><double>0</double>
          <double>0</double><name>pixelsizefixupfactor</name></matrix></times>
    </edit>
    <edit name="size" mode="assign">
      <divide><name>size</name><name>pixelsizefixupfactor</name></divide>
    </edit>
  </match>
</fontconfig>
)";

// Without a home: a folder of the user's own under the temporary folder, kept between runs
// when it is really the user's (a real folder the user owns, its rights narrowed to the
// user's); otherwise, as when another user made that name first, a fresh folder of this
// process's own.
std::filesystem::path privateTemporaryCache() {
    const auto temporary = std::filesystem::temp_directory_path();
    const auto mine = temporary / ("lirvane-cache-" + std::to_string(::geteuid()));
    ::mkdir(mine.c_str(), 0700);
    struct stat info {};
    if (::lstat(mine.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
        ((info.st_mode & 077) == 0 || ::chmod(mine.c_str(), 0700) == 0))
        return mine;
    std::string pattern = (temporary / "lirvane-cache-XXXXXX").string();
    if (::mkdtemp(pattern.data()))
        return pattern;
    return {};
}

}  // namespace

// Where fontconfig may keep its scan of our fonts: scanning the CJK collections takes a
// good part of a second, reading the cache about a millisecond, and every test process
// and every start of the program would pay the scan.
std::filesystem::path TextEngine::fontCacheFolder() {
    if (const char* dir = std::getenv("LIRVANE_FONT_CACHE"); dir && *dir)
        return dir;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "lirvane";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".cache" / "lirvane";
    return privateTemporaryCache();
}

namespace {

// A folder of links to exactly our font files, named after their paths, sizes and
// times, so that a changed font gets a new folder (and a fresh scan). Empty on failure.
std::filesystem::path linkFolder(const std::filesystem::path& root,
                                 const std::vector<std::filesystem::path>& files) {
    std::error_code ec;
    std::uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](const std::string& text) {
        for (unsigned char c : text)
            hash = (hash ^ c) * 1099511628211ull;
        hash = (hash ^ 0xff) * 1099511628211ull;
    };
    for (const auto& f : files) {
        mix(f.string());
        mix(std::to_string(std::filesystem::file_size(f, ec)));
        mix(std::to_string(std::filesystem::last_write_time(f, ec).time_since_epoch().count()));
    }
    char name[40];
    std::snprintf(name, sizeof name, "fonts-%016llx", static_cast<unsigned long long>(hash));
    std::filesystem::path folder = root / name;
    if (std::filesystem::is_directory(folder, ec)) {
        foundation::FileManager::narrowOwnFolder(folder);
        return folder;
    }
    // Built aside and renamed into place, so that parallel processes never see half a
    // folder; the loser of a race drops its copy.
    std::filesystem::path staging =
        root / (std::string(name) + ".tmp" + std::to_string(::getpid()));
    std::filesystem::remove_all(staging, ec);
    if (!foundation::FileManager::createPrivateFolders(staging))
        return {};
    for (const auto& f : files) {
        std::filesystem::create_symlink(std::filesystem::absolute(f, ec), staging / f.filename(),
                                        ec);
        if (ec) {
            std::filesystem::remove_all(staging, ec);
            return {};
        }
    }
    std::filesystem::rename(staging, folder, ec);
    if (ec)
        std::filesystem::remove_all(staging, ec);
    return std::filesystem::is_directory(folder, ec) ? folder : std::filesystem::path();
}

std::filesystem::path locate(const FontFile& f) {
    std::error_code ec;
    if (const char* dir = std::getenv("LIRVANE_FONT_DIR")) {
        auto p = std::filesystem::path(dir) / f.name;
        if (std::filesystem::is_regular_file(p, ec))
            return p;
    }
    auto bundled = foundation::Bundle::main().resourcePath() / "fonts" / f.name;
    if (std::filesystem::is_regular_file(bundled, ec))
        return bundled;
    auto system = std::filesystem::path(f.systemDir) / f.name;
    if (std::filesystem::is_regular_file(system, ec))
        return system;
    return {};
}

}  // namespace

std::filesystem::path TextEngine::fontLinkFolder(const std::filesystem::path& root,
                                                 const std::vector<std::filesystem::path>& files) {
    // Another user who could write here would choose the fonts the program draws with.
    if (files.empty() || root.empty() ||
        !foundation::FileManager::createPrivateFolders(root, root) ||
        !foundation::FileManager::createPrivateFolders(root / "fontconfig"))
        return {};
    return linkFolder(root, files);
}

const char* TextEngine::systemFamilies() {
    return "DejaVu Sans,Noto Sans CJK JP,Noto Color Emoji";
}

TextEngine& TextEngine::shared() {
    // Never destroyed: text may be measured from other threads up to exit.
    static TextEngine* engine = new TextEngine();
    return *engine;
}

namespace {

constexpr const char* kStartFontsFile = "start-fonts";
// Set on the worker that readies the start's fonts.
thread_local bool tReadyingFonts = false;
// Far more than kMaxStartFonts lines take.
constexpr std::uintmax_t kMaxStartFontsBytes = 4096;

}  // namespace

std::string TextEngine::startFontsText(const std::vector<Font>& fonts) {
    std::string text;
    for (const Font& font : fonts) {
        char line[64];
        std::snprintf(line, sizeof line, "%.17g %d %d\n", font.pointSize(), int(font.bold()),
                      int(font.italic()));
        text += line;
    }
    return text;
}

std::vector<Font> TextEngine::startFontsFromText(std::string_view text) {
    std::vector<Font> fonts;
    while (!text.empty() && fonts.size() < kMaxStartFonts) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string line(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        double size = 0;
        int bold = -1, italic = -1, used = 0;
        if (line.size() > 40 ||
            std::sscanf(line.c_str(), "%lf %d %d%n", &size, &bold, &italic, &used) != 3 ||
            std::size_t(used) != line.size() || !(size >= 1 && size <= 200) || bold < 0 ||
            bold > 1 || italic < 0 || italic > 1)
            continue;
        const char* style = bold && italic ? "BoldOblique"
                            : bold         ? "Bold"
                            : italic       ? "Oblique"
                                           : "Regular";
        fonts.push_back(Font::fontWithName(style, size));
    }
    return fonts;
}

void TextEngine::keepStartFonts() {
    TextEngine& engine = shared();
    std::string text;
    {
        auto lock = engine.lock();
        if (!engine.countingStartFonts_)
            return;
        engine.countingStartFonts_ = false;
        text = startFontsText(engine.startFonts_);
        if (text == engine.keptStartFonts_)
            return;
    }
    foundation::dispatch::global(foundation::dispatch::Priority::Low, [text] {
        const std::filesystem::path root = fontCacheFolder();
        std::error_code ec;
        // Only into the private folder the engine made (or found) for its fonts.
        if (!root.empty() && std::filesystem::is_directory(root / "fontconfig", ec))
            foundation::FileManager::writePrivateFile(text, root / kStartFontsFile, false);
    });
}

void TextEngine::prepareInBackground() {
    foundation::dispatch::global(foundation::dispatch::Priority::High, [] {
        // The worker goes on to other tasks after this one.
        struct Readying {
            Readying() { tReadyingFonts = true; }
            ~Readying() { tReadyingFonts = false; }
        } readying;
        try {
            // A word and a figure: the faces' Latin shaping is what screens need first.
            std::vector<Font> fonts = {Font::boldSystemFont(Font::labelFontSize()),
                                       Font::systemFont(Font::labelFontSize())};
            for (const Font& font : fonts)
                TextLayout::measure("Ag 0", font, Size{1000, 1000}, LineBreakMode::WordWrap, 0, 0);
            TextEngine& engine = shared();
            const std::filesystem::path kept = fontCacheFolder() / kStartFontsFile;
            std::error_code ec;
            if (std::filesystem::file_size(kept, ec) > kMaxStartFontsBytes || ec)
                return;
            const auto bytes = foundation::FileManager::contentsAtPath(kept);
            if (!bytes || bytes->size() > kMaxStartFontsBytes)
                return;
            const std::string text(bytes->begin(), bytes->end());
            {
                auto lock = engine.lock();
                engine.keptStartFonts_ = text;
            }
            for (const Font& font : startFontsFromText(text)) {
                if (std::find(fonts.begin(), fonts.end(), font) != fonts.end())
                    continue;
                fonts.push_back(font);
                TextLayout::measure("Ag 0", font, Size{1000, 1000}, LineBreakMode::WordWrap, 0, 0);
            }
        } catch (const std::exception&) {
            // An engine that cannot be made fails again where text is first needed, and is
            // reported there.
        }
    });
}

namespace {

// A few screens' worth of labels, whose layouts take a few kilobytes each. Measured ones are
// kept only for a screen's worth: a table measures hundreds of texts it never draws, and
// keeping those would only crowd the processor's caches.
constexpr std::size_t kDrawnLayouts = 256;
constexpr std::size_t kDrawnLayoutBytes = 2u << 20;
constexpr std::size_t kMeasuredLayouts = 64;
constexpr std::size_t kMeasuredLayoutBytes = 512u << 10;

}  // namespace

TextEngine::TextEngine()
    : drawnLayouts_(std::make_unique<TextLayoutCache>(kDrawnLayouts, kDrawnLayoutBytes)),
      measuredLayouts_(std::make_unique<TextLayoutCache>(kMeasuredLayouts, kMeasuredLayoutBytes)) {
    for (const auto& f : kFontFiles) {
        auto path = locate(f);
        if (path.empty())
            missing_.push_back(f.name);
        else
            files_.push_back(path);
    }

    const std::filesystem::path root = fontCacheFolder();
    const std::filesystem::path folder = fontLinkFolder(root, files_);
    std::string xml = kConfigXML;
    if (!folder.empty()) {
        std::string cachedir = "  <cachedir>" +
                               foundation::text::xmlEscaped((root / "fontconfig").string()) +
                               "</cachedir>\n";
        xml.insert(xml.find("<fontconfig>") + std::strlen("<fontconfig>\n"), cachedir);
    }
    FcConfig* config = FcConfigCreate();
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()),
                                        FcTrue)) {
        FcConfigDestroy(config);
        throw std::runtime_error("text engine: font configuration rejected");
    }
    bool added = !folder.empty() &&
                 FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(folder.c_str()));
    if (!added) {
        // No usable cache folder: scan the files themselves.
        for (const auto& path : files_)
            FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()));
    }
    // Ours is also fontconfig's default configuration, so that nothing loads the system's: its
    // files and the scans of every installed font would cost the start more than all the rest
    // of the text set-up, for fonts that are never used.
    FcConfigSetCurrent(config);

    fontMap_ = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap_), config);
    FcConfigDestroy(config);  // the font map holds its own reference

    context_ = pango_font_map_create_context(fontMap_);
    pango_cairo_context_set_resolution(context_, 72.0);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context_, FALSE);
    pango_context_set_language(context_, pango_language_from_string("ja"));
    pango_context_set_base_dir(context_, PANGO_DIRECTION_LTR);
}

TextEngine::~TextEngine() {
    // Before the context their layouts refer to.
    drawnLayouts_.reset();
    measuredLayouts_.reset();
    for (auto& [key, desc] : descriptions_)
        pango_font_description_free(desc);
    if (context_)
        g_object_unref(context_);
    if (fontMap_)
        g_object_unref(fontMap_);
}

PangoFontDescription* TextEngine::description(const Font& font) {
    // What the start's own work asks for, not what the worker readies for it.
    if (countingStartFonts_ && !tReadyingFonts && startFonts_.size() < kMaxStartFonts &&
        std::find(startFonts_.begin(), startFonts_.end(), font) == startFonts_.end())
        startFonts_.push_back(font);
    Key key{font.familyName(), font.pointSize(), font.bold(), font.italic()};
    auto it = descriptions_.find(key);
    if (it != descriptions_.end())
        return it->second;
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, font.familyName().c_str());
    pango_font_description_set_weight(desc, font.bold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc,
                                     font.italic() ? PANGO_STYLE_OBLIQUE : PANGO_STYLE_NORMAL);
    double size = font.pointSize() > 0 ? font.pointSize() : Font::labelFontSize();
    pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
    descriptions_.emplace(key, desc);
    return desc;
}

FontMetrics TextEngine::metrics(const Font& font) {
    Key key{font.familyName(), font.pointSize(), font.bold(), font.italic()};
    auto it = metrics_.find(key);
    if (it != metrics_.end())
        return it->second;

    FontMetrics m;
    PangoFontDescription* desc = description(font);
    if (PangoFont* pf = pango_context_load_font(context_, desc)) {
        // The font's own ascent and descent, which is what the font's full metrics give: those
        // also lay out a sample text of the language and the digits to estimate character
        // widths, which nothing here uses, and that was most of what a new font cost at start.
        hb_font_extents_t extents{};
        if (hb_font_t* hb = pango_font_get_hb_font(pf); hb && hb_font_get_h_extents(hb, &extents)) {
            m.ascender = double(extents.ascender) / PANGO_SCALE;
            m.descender = double(extents.descender) / PANGO_SCALE;
        } else {
            PangoFontMetrics* pm = pango_font_get_metrics(pf, pango_context_get_language(context_));
            m.ascender = double(pango_font_metrics_get_ascent(pm)) / PANGO_SCALE;
            m.descender = -double(pango_font_metrics_get_descent(pm)) / PANGO_SCALE;
            pango_font_metrics_unref(pm);
        }
        m.lineHeight = m.ascender - m.descender;
        g_object_unref(pf);
    }
    PangoLayout* layout = pango_layout_new(context_);
    pango_layout_set_font_description(layout, desc);
    auto inkTop = [&](const char* text) {
        pango_layout_set_text(layout, text, -1);
        PangoRectangle ink;
        pango_layout_get_extents(layout, &ink, nullptr);
        return double(pango_layout_get_baseline(layout) - ink.y) / PANGO_SCALE;
    };
    m.capHeight = inkTop("H");
    m.xHeight = inkTop("x");
    g_object_unref(layout);
    metrics_.emplace(key, m);
    return m;
}

}  // namespace graphics
