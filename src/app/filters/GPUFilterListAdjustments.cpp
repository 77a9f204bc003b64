// The catalogue's colour steps, its own auto-level measurement and its adjustment groups.

#include <cmath>

#include "app/filters/CustomGPUImageFilterGroup.h"
#include "app/filters/FilterChainBuilder.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/GPUFilterList.h"
#include "app/filters/GPUImageBilateral2Filter.h"
#include "app/filters/GPUImageLevelFilter.h"
#include "app/filters/GPUImageTiltShiftRotationFilter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/gpu/GPUImageAlphaBlendFilter.h"
#include "platform/gpu/GPUImageBrightnessFilter.h"
#include "platform/gpu/GPUImageContext.h"
#include "platform/gpu/GPUImageContrastFilter.h"
#include "platform/gpu/GPUImagePicture.h"
#include "platform/gpu/GPUImageRGBFilter.h"
#include "platform/gpu/GPUImageSaturationFilter.h"
#include "platform/gpu/GPUImageToneCurveFilter.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"

namespace {

// Minus the natural logarithm of 255. Dividing log(level) by it gives 0 at level 1 and -1 at level
// 255, which autoLevelFromHistogram turns into a mid between 7.98 and 0.
constexpr double kLevelNegativeLog255 = -5.541263545158426;

// The one smoothing pass that slider and bihada share: the normalization factor is fixed and only
// the blur size varies.
std::shared_ptr<GPUImageBilateral2Filter> bilateral(float blurSize) {
    auto filter = std::make_shared<GPUImageBilateral2Filter>();
    filter->setBlurSize(blurSize);
    filter->setDistanceNormalizationFactor(8.0f);
    return filter;
}

}  // namespace

// Reads back the three values autolevel() stores, under the same keys; a key renamed in one place
// must be renamed in the other.
std::shared_ptr<GPUImageLevelFilter> GPUFilterList::getAutoLevelFilter() const {
    auto& defaults = foundation::UserDefaults::standard();
    const auto min = defaults.integerForKey("autolevel_min");
    const auto max = defaults.integerForKey("autolevel_max");
    const float mid = defaults.floatForKey("autolevel_mid");
    auto filter = std::make_shared<GPUImageLevelFilter>();
    // Equal or reversed limits, such as 0 and 0, leave no range to stretch, so the fixed levels
    // are used instead. In that case the stored mid is ignored too.
    if (min < max) {
        filter->setMax(float(max));
        filter->setMid(mid);
        filter->setMin(float(min));
    } else {
        filter->setMax(209);
        filter->setMid(2.37f);
        filter->setMin(22);
    }
    return filter;
}

std::shared_ptr<GPUImageToneCurveFilter> GPUFilterList::getToneCurveFilterWithRgbPointArray(
    const std::optional<Points>& rgbPointArray, const std::optional<Points>& redPointArray,
    const std::optional<Points>& greenPointArray,
    const std::optional<Points>& bluePointArray) const {
    return FiltersManager::getToneCurveFilterWithRgbPointArray(rgbPointArray, redPointArray,
                                                               greenPointArray, bluePointArray);
}

std::shared_ptr<GPUImageToneCurveFilter> GPUFilterList::getColoBalanceFilterByToneCurveWithRate(
    float rate, const std::vector<float>& redArray, const std::vector<float>& greenArray,
    const std::vector<float>& blueArray) const {
    // A rate of zero or below counts as 0, which leaves each lifted point on the identity line.
    const double r = rate > 0.0f ? rate : 0.0;
    return FiltersManager::channelCurves(
        [r](const std::vector<float>& v) {
            // At rate 1 a value of 63 moves its point by a quarter: at 0.5 it gives 0.75, and -63
            // gives 0.25. The result is not clamped here.
            auto lift = [r](double at, float value) {
                return graphics::Point{at, static_cast<float>(r * (value / 63.0 * 0.25) + at)};
            };
            // The end points stay fixed, so black and white do not move. The three values are read
            // by position, so a list that gets here must hold at least three.
            return Points{{0, 0}, lift(0.25, v[0]), lift(0.5, v[1]), lift(0.75, v[2]), {1, 1}};
        },
        redArray, greenArray, blueArray);
}

// Takes min and max from the shared floor rule and derives mid from the centre of the longest run
// of levels that count 100 or more.
GPUFilterList::AutoLevel GPUFilterList::autoLevelFromHistogram(const std::array<int, 256>& counts) {
    constexpr int kPeak = 100;
    bool inRun = false;
    // The best run starts with a length of -1, so a first run of just two levels already beats it.
    int runStart = 0, runEnd = -1, bestStart = 0, bestEnd = -1;
    for (int j = 0; j < 256; ++j) {
        const int v = counts[static_cast<std::size_t>(j)];
        if (v >= kPeak) {
            // A run's end moves only from its second level on: one level alone never wins.
            if (inRun) {
                runEnd = j;
            } else {
                inRun = true;
                runStart = j;
            }
        } else if (inRun) {
            inRun = false;
            // A run is measured when a weaker level ends it. The comparison is strict, so of two
            // equally long runs the earlier one stays: 40 to 60 is kept over 100 to 120.
            if (bestEnd - bestStart < runEnd - runStart) {
                bestStart = runStart;
                bestEnd = runEnd;
                runStart = 0;
                runEnd = -1;
            }
        }
    }
    // The same floor rule as the editor's analysis, without its caps.
    const auto [min, max] = FiltersManager::histogramFloor(counts);
    AutoLevel result{min, max, 1.0f};
    // Without a winning run there is no centre to work from; mid stays neutral at 1 while min and
    // max are still the measured ones.
    if (bestEnd == -1)
        return result;
    // The centre is placed on a 0-256 scale between min and max, then drawn a fifth of the way
    // towards 128. With min 20, max 220 and a run from 100 to 140, the centre 120 gives level 128
    // and a mid of about 0.99. A centre nearer to min gives a higher mid.
    const double centre = (bestStart + bestEnd) * 0.5;
    const double level = 0.8 * ((centre - min) / (max - min) * 256.0 - 128.0) + 128.0;
    // Zero has no logarithm, so that one level gets a fixed mid of 10.
    result.mid = level == 0.0
                     ? 10.0f
                     : static_cast<float>(std::log(level) / kLevelNegativeLog255 * 7.98 + 7.98);
    return result;
}

// Returns before the measurement is done. The image and the completion are captured by value, so
// they do not depend on the caller's variables.
void GPUFilterList::autolevel(const graphics::Image& image,
                              std::function<void()> completion) const {
    GPUImageContext::runAsynchronouslyOnVideoProcessingQueue([image,
                                                              completion = std::move(completion)] {
        const AutoLevel levels = autoLevelFromHistogram(FiltersManager::luminanceHistogram(image));
        auto& defaults = foundation::UserDefaults::standard();
        defaults.setInteger(levels.min, "autolevel_min");
        defaults.setInteger(levels.max, "autolevel_max");
        defaults.setFloat(levels.mid, "autolevel_mid");
        // The completion runs after the three values are stored, so a chain with an auto-level
        // step built from there reads the new levels. One built earlier may still read the old
        // ones.
        defaults.synchronize();
        if (completion)
            completion();
    });
}

// The order matters: contrast works on the brightened picture, saturation on the result of both,
// and the smoothing comes last.
GPUFilterList::Group GPUFilterList::slider(float brightness, float contrast, float saturation,
                                           float bihada) const {
    FilterChainBuilder chain;
    auto b = std::make_shared<GPUImageBrightnessFilter>();
    b->setBrightness(brightness);
    chain.append(b);
    auto c = std::make_shared<GPUImageContrastFilter>();
    c->setContrast(contrast);
    chain.append(c);
    auto s = std::make_shared<GPUImageSaturationFilter>();
    s->setSaturation(saturation);
    chain.append(s);
    // Comes to bihada × 0.2, half the size bihada() uses for the same strength, because the pass
    // is made twice. A value of 10 gives 2 here and 4 there.
    const float blurSize = static_cast<float>(bihada * 0.5f * 0.1 * 4);
    chain.append(bilateral(blurSize));
    chain.append(bilateral(blurSize));
    return chain.finish();
}

GPUFilterList::Group GPUFilterList::sliderRGB(float red, float green, float blue) const {
    return FiltersManager::sharedManager().sliderColorFilterGroupWithBrightnessWithRed(red, green,
                                                                                       blue);
}

GPUFilterList::Group GPUFilterList::bihada(float strength) const {
    FilterChainBuilder chain;
    chain.append(bilateral(static_cast<float>(strength * 0.1 * 4)));
    return chain.finish();
}

GPUFilterList::Group GPUFilterList::mask(float side, float top, float bottom, bool rotate) const {
    // A side that is zero, negative, infinite or not a number becomes 0 and draws nothing; a
    // larger one is cut to 8192, which bounds the memory for the square drawing.
    const double m = side > 0 && std::isfinite(side) ? std::min(double(side), 8192.0) : 0.0;
    graphics::Image drawn;
    if (m >= 1) {
        graphics::Context context({m, m}, false, 1.0);
        context.setFillColor(graphics::Color(0, 0, 0, 1));
        // With side 100, top 10 and bottom 20 the bands cover 0 to 10 and 80 to 100, down the
        // image or, when turned, across it.
        if (rotate) {
            context.fillRect({0, 0, top, m});
            context.fillRect({m - bottom, 0, bottom, m});
        } else {
            context.fillRect({0, 0, m, top});
            context.fillRect({0, m - bottom, m, bottom});
        }
        drawn = context.makeImage();
    }
    // A side below 1 ends here as well, so callers must be ready for null instead of a group.
    if (drawn.empty())
        return nullptr;
    auto mix = std::make_shared<GPUImageAlphaBlendFilter>();
    // A full mix, so that the bands cover the photo completely where they are opaque.
    mix->setMix(1.0f);
    FilterChainBuilder chain;
    chain.appendBlend(mix, std::make_shared<GPUImagePicture>(drawn, true));
    return chain.finish();
}

GPUFilterList::Group GPUFilterList::clicleBlur(float radius, graphics::Point withPoint,
                                               float withBlurSize) const {
    return FiltersManager::sharedManager().circleBlur(radius, withPoint, withBlurSize);
}

// The whole group is a single filter. The angle changes sign on the way in: 30 is set as -30.
GPUFilterList::Group GPUFilterList::linerBlur(graphics::Point point, float withBlurWidth,
                                              int withAngle) const {
    auto blur = std::make_shared<GPUImageTiltShiftRotationFilter>();
    blur->setExcludeCenterPoint(point);
    // Negated as a float: the most negative whole number has no positive counterpart.
    blur->setBlurAngle(-static_cast<float>(withAngle));
    blur->setExcludeBlurSize(withBlurWidth);
    FilterChainBuilder chain;
    chain.append(blur);
    return chain.finish();
}
