#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/graphics/Font.h"

using PangoContext = struct _PangoContext;
using PangoFontMap = struct _PangoFontMap;
using PangoFontDescription = struct _PangoFontDescription;

namespace graphics {

class TextLayoutCache;

struct FontMetrics {
    double ascender = 0;
    double descender = 0;  // negative
    double lineHeight = 0;
    double capHeight = 0;
    double xHeight = 0;
};

// The one text engine of the process: a private fontconfig configuration that knows only
// the project's font files (DejaVu Sans, Noto Sans CJK and Noto Color Emoji), a pango font map
// over it and a layout context at 72 dpi (one point is one unit) with hinting off, so that text
// measures the same on every machine whatever fonts it has installed. The font files and the
// scan cache are described in resources/fonts/README.md.
//
// Pango objects are not thread-safe: every use of context() happens with lock() held.
class TextEngine {
  public:
    static TextEngine& shared();
    // Readies the shared engine and the system font's two faces (regular and bold) on a worker
    // thread: the program's start asks for it before it loads its screens, whose first text
    // would otherwise wait for the font set, the font files and their shaping tables.
    // Also readies the fonts the last start drew its first frame with (kept by
    // keepStartFonts()), whose shaping and metrics the first frame would otherwise wait for.
    static void prepareInBackground();
    // Keeps the fonts asked for so far as the next start's, in the font cache folder (on a
    // worker, and only when they changed); asked for once the first frame is drawn. Fonts
    // asked for later are not counted.
    static void keepStartFonts();
    // The kept start fonts as the file holds them, and back: a line per font, its size and
    // whether it is bold and italic ("15 1 0"). Reading keeps at most `kMaxStartFonts`
    // fonts of sizes from 1 to 200 points, and skips any line that is not one.
    static constexpr std::size_t kMaxStartFonts = 16;
    static std::string startFontsText(const std::vector<Font>& fonts);
    static std::vector<Font> startFontsFromText(std::string_view text);

    std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(mutex_); }
    PangoContext* context() { return context_; }
    PangoFontMap* fontMap() { return fontMap_; }

    // Caller holds the lock. Owned by the engine, valid for its lifetime.
    PangoFontDescription* description(const Font& font);
    FontMetrics metrics(const Font& font);
    // Caller holds the lock. The texts laid out on this engine's context and drawn, kept for
    // drawing again; and the few last measured, which a label is drawn with next. A layout
    // notices a change of its context's settings by itself and lays its text out again.
    TextLayoutCache& drawnLayouts() { return *drawnLayouts_; }
    TextLayoutCache& measuredLayouts() { return *measuredLayouts_; }

    // The font files in use, and those that were looked for but not found.
    const std::vector<std::filesystem::path>& fontFiles() const { return files_; }
    const std::vector<std::string>& missingFontFiles() const { return missing_; }

    // The family list the system font resolves to.
    static const char* systemFamilies();

    // Where the scan of the fonts is kept: $LIRVANE_FONT_CACHE, $XDG_CACHE_HOME/lirvane,
    // ~/.cache/lirvane, else a folder under the temporary folder that only the user may
    // enter. Empty when none can be had.
    static std::filesystem::path fontCacheFolder();
    // The folder of links to `files` in the cache folder `root`, which it makes private
    // (0700, with fontconfig's scans beside it) whatever the umask, and narrows when an
    // earlier run left it wider. Empty when none can be made.
    static std::filesystem::path fontLinkFolder(const std::filesystem::path& root,
                                                const std::vector<std::filesystem::path>& files);

    TextEngine(const TextEngine&) = delete;
    TextEngine& operator=(const TextEngine&) = delete;

  private:
    TextEngine();
    ~TextEngine();

    using Key = std::tuple<std::string, double, bool, bool>;
    std::recursive_mutex mutex_;
    PangoFontMap* fontMap_ = nullptr;
    PangoContext* context_ = nullptr;
    std::map<Key, PangoFontDescription*> descriptions_;
    std::map<Key, FontMetrics> metrics_;
    std::unique_ptr<TextLayoutCache> drawnLayouts_;
    std::unique_ptr<TextLayoutCache> measuredLayouts_;
    std::vector<std::filesystem::path> files_;
    std::vector<std::string> missing_;
    // The fonts asked for until the first frame, in order, and what the last start kept.
    bool countingStartFonts_ = true;
    std::vector<Font> startFonts_;
    std::string keptStartFonts_;
};

}  // namespace graphics
