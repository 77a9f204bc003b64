#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Geometry.h"

class CustomGPUImageFilterGroup;
class GPUImageLevelFilter;
class GPUImageToneCurveFilter;
namespace graphics {
class Image;
}

// A catalogue of fixed looks, apart from the downloadable list and its recipes: each entry
// builds one complete chain with its constants and overlay pictures written in. The
// entries, the family builders (each with its face builder) and the picture sets are
// data (see GPUFilterListCatalogue.cpp): a table of levels, blends, pictures, smoothing and
// mirroring per look, laid out by one builder.
//
// Pictures come from the application's images ("name.png") or from a package folder
// `path` ("normal/…", "face/…"); with the thumbnail flag every picture is its "_thumb"
// file. A picture that cannot be had leaves its blend out, as a recipe step does.
class GPUFilterList {
  public:
    using Group = std::shared_ptr<CustomGPUImageFilterGroup>;
    using Pictures = std::vector<graphics::Image>;
    using Points = std::vector<graphics::Point>;

    // --- Entries and builders by name ---

    // An entry ("toy0", "hanabi11", "flower102", "gokusaix31", "silhouette2", "color1"):
    // its chain, or nil for a name the catalogue does not have.
    Group filterWithName(std::string_view name, bool thumbnail,
                         const std::optional<std::string>& path) const;
    static std::vector<std::string> entryNames();
    // A family builder or its face builder ("hanabi1", "hanabi1ForFace") with a rotation
    // mode for its pictures (0 as they are, 4 mirrored left to right).
    Group builderWithName(std::string_view name, bool thumbnail,
                          const std::optional<std::string>& path, int rotate) const;
    static std::vector<std::string> builderNames();
    // How an entry is laid out, a line per step: "levels 46/1.89/187", "auto-level",
    // "lighten hanabi1_filter01.png mirrored", "screen normal/x.png unsmoothed"; a step
    // that does not reach the output ends in "(not terminal)" or "(unlinked)". Empty for
    // an unknown name.
    static std::vector<std::string> planOfEntry(std::string_view name, bool thumbnail);

    // --- Picture sets: pictures given in step order ---

    // Levels, overlay, normal, screen (the last never mirrored); nothing but the levels
    // without pictures.
    Group silhouette(bool thumbnail, const std::optional<std::string>& path, const Pictures& sozai,
                     int rotate) const;
    Group kogen(bool thumbnail, const std::optional<std::string>& path, const Pictures& sozai,
                int rotate) const;
    // Levels, overlay, screen.
    Group color(bool thumbnail, const Pictures& sozai, int rotate) const;
    Group color(bool thumbnail, const std::optional<std::string>& path, const Pictures& sozai,
                int rotate) const;

    // --- The Zedevaz chains ---

    Group zedevazFukei() const;
    Group zedevazHighMiddle() const;
    Group zedevazLowMiddle() const;

    // --- Colour steps ---

    // Levels on the 0-255 scale from the auto-level values, or 22 / 2.37 / 209.
    std::shared_ptr<GPUImageLevelFilter> getAutoLevelFilter() const;
    std::shared_ptr<GPUImageToneCurveFilter> getToneCurveFilterWithRgbPointArray(
        const std::optional<Points>& rgbPointArray, const std::optional<Points>& redPointArray,
        const std::optional<Points>& greenPointArray,
        const std::optional<Points>& bluePointArray) const;
    // Each channel given three values (shadows, midtones, highlights) lifted at a quarter,
    // a half and three quarters by rate × value / 63 × 0.25; other channels stay identity.
    std::shared_ptr<GPUImageToneCurveFilter> getColoBalanceFilterByToneCurveWithRate(
        float rate, const std::vector<float>& redArray, const std::vector<float>& greenArray,
        const std::vector<float>& blueArray) const;

    // The catalogue's own auto-level measurement: stores "autolevel_min", "autolevel_max"
    // and "autolevel_mid" from the longest run of strong histogram levels, on the
    // processing queue, then calls `completion` there when one is given.
    void autolevel(const graphics::Image& image, std::function<void()> completion = nullptr) const;
    struct AutoLevel {
        int min = 0;
        int max = 255;
        float mid = 1.0f;
    };
    static AutoLevel autoLevelFromHistogram(const std::array<int, 256>& counts);

    // --- Adjustment groups ---

    // Brightness, contrast and saturation as final values, then two skin-smoothing passes:
    // all five steps always.
    Group slider(float brightness, float contrast, float saturation, float bihada) const;
    Group sliderRGB(float red, float green, float blue) const;
    // Black bands of `top` and `bottom` across an image of side `side` (down the left and
    // right edges when turned).
    Group mask(float side, float top, float bottom, bool rotate) const;
    Group clicleBlur(float radius, graphics::Point withPoint, float withBlurSize) const;
    Group linerBlur(graphics::Point point, float withBlurWidth, int withAngle) const;
    Group bihada(float strength) const;

    struct Step;
    struct Plan;

  private:
    static std::optional<Plan> planNamed(std::string_view name, bool thumbnail);
    static std::optional<Plan> familyPlan(std::string_view family, bool face, bool thumbnail,
                                          int rotate);
    Group build(const Plan& plan, const std::optional<std::string>& path) const;
    Group pictureSet(const Plan& levelsOnly, const Pictures& sozai, std::size_t count,
                     int rotate) const;
};
