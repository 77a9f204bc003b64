// The recipe interpreter: one step of a filter's variant becomes one configured filter of
// the pipeline, with its overlay picture at its second input.

#include <algorithm>
#include <cmath>
#include <string_view>

#include "app/filters/FileNameManager.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/GPUImageAutoColorBalanceFilter.h"
#include "app/filters/GPUImageLevelFilter.h"
#include "app/filters/GPUImageMaskedToneCurveFilter.h"
#include "app/filters/GPUImageOldNormalBlendFilter.h"
#include "app/filters/GPUImagePSColorBlendFilter.h"
#include "app/filters/GPUImagePSColorBurnBlendFilter.h"
#include "app/filters/GPUImagePSColorDodgeBlendFilter.h"
#include "app/filters/GPUImagePSHardLightBlendFilter.h"
#include "app/filters/GPUImagePSLightenBlendFilter.h"
#include "app/filters/GPUImagePSMultiplyBlendFilter.h"
#include "app/filters/GPUImagePSOldNormalBlendFilter.h"
#include "app/filters/GPUImagePSOverlayBlendFilter.h"
#include "app/filters/GPUImagePSScreenBlendFilter.h"
#include "app/filters/GPUImagePSSoftLightBlendFilter.h"
#include "app/filters/GPUImagePopArtFilter.h"
#include "app/filters/GPUImageZedevazFilter.h"
#include "app/filters/LirvaneFilter.h"
#include "app/filters/OverlayTextureCache.h"
#include "app/filters/StockBlend.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/gpu/GPUImageAlphaBlendFilter.h"
#include "platform/gpu/GPUImageBrightnessFilter.h"
#include "platform/gpu/GPUImageContrastFilter.h"
#include "platform/gpu/GPUImageGammaFilter.h"
#include "platform/gpu/GPUImageLevelsFilter.h"
#include "platform/gpu/GPUImagePicture.h"
#include "platform/gpu/GPUImageSaturationFilter.h"
#include "platform/gpu/GPUImageToneCurveFilter.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/kits/ZipArchive.h"

namespace json = foundation::json;

namespace {

using Points = FiltersManager::Points;

// Settings come from the remote list: whatever they hold, a kernel meets finite numbers of
// a sane size.
constexpr double kSettingLimit = 1e6;

// A numeric setting as a 32-bit float: a number as it is, a text by its leading number, a
// boolean as 1 or 0; 0 when the key is absent or holds anything else.
float settingValue(const Json* value) {
    // A null pointer stands for an absent key, so callers can pass a lookup's result straight in.
    if (!value)
        return 0.0f;
    const auto number = json::numberFromValue(*value);
    // This test has to come before the clamp, because a NaN would pass through std::clamp
    // unchanged. After it, 5e9 becomes 1000000.
    if (!number || !std::isfinite(*number))
        return 0.0f;
    return static_cast<float>(std::clamp(*number, -kSettingLimit, kSettingLimit));
}

// Finds a key whatever its value, null included. The pointer leads into `params` and holds only
// while that object is alive and unchanged.
const Json* member(const Json& params, std::string_view key) {
    if (!params.is_object())
        return nullptr;
    auto it = params.find(key);
    return it == params.end() ? nullptr : &*it;
}

// An absent key reads as 0, so each step's formula also has to make sense for 0.
float setting(const Json& params, std::string_view key) {
    return settingValue(member(params, key));
}

// Present means the key is there, whatever it holds (a null then reads as 0).
bool present(const Json& params, std::string_view key) {
    return member(params, key) != nullptr;
}

// Text keys read a null as absent; other kinds do not name anything either.
std::optional<std::string> textSetting(const Json& params, std::string_view key) {
    // This goes through json::get and not member, which is what makes a null count as absent here.
    const Json* value = json::get(params, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

// The points of one curve: index 0 to 9, a point only when both keys hold a value.
std::optional<Points> curvePoints(const Json& params, std::string_view xKey,
                                  std::string_view yKey) {
    // Gaps are allowed: with in0/ex0 and in2/ex2 given but no index 1, the curve has two points.
    // Values are on a scale of 0 to 255, so in0 = 0 with ex0 = 51 becomes (0, 0.2).
    Points points;
    for (int i = 0; i <= 9; ++i) {
        const std::string index = std::to_string(i);
        const Json* x = json::get(params, std::string(xKey) + index);
        const Json* y = json::get(params, std::string(yKey) + index);
        if (x && y)
            points.push_back({settingValue(x) / 255.0f, settingValue(y) / 255.0f});
    }
    // No points at all is reported as no curve, so setCurves leaves that channel alone and does
    // not set an empty one.
    if (points.empty())
        return std::nullopt;
    return points;
}

// The values of "<c>0", "<c>1", "<c>2" that are present, stopping at the first absent one.
std::vector<float> balanceValues(const Json& params, char channel) {
    // Stopping at the first gap keeps each value at its own position. With r0 and r1 but no r2 the
    // result has two values, and channelCurves then leaves red untouched.
    std::vector<float> values;
    for (int i = 0; i <= 2; ++i) {
        const std::string key = std::string(1, channel) + std::to_string(i);
        if (!present(params, key))
            break;
        values.push_back(setting(params, key));
    }
    return values;
}

// A template, because the plain and the masked tone curve filter are filled through setters of the
// same names. A curve that is absent leaves the filter's own one in place.
template <class Filter>
void setCurves(Filter& filter, const std::optional<Points>& rgb, const std::optional<Points>& red,
               const std::optional<Points>& green, const std::optional<Points>& blue) {
    if (rgb)
        filter.setRgbCompositeControlPoints(*rgb);
    if (red)
        filter.setRedControlPoints(*red);
    if (green)
        filter.setGreenControlPoints(*green);
    if (blue)
        filter.setBlueControlPoints(*blue);
}

// Returns the base pointer type, so the table's lambdas that call it deduce exactly the return
// type StepKind::make asks for.
std::shared_ptr<GPUImageFilter> stock(StockBlend blend) {
    return makeStockBlend(blend);
}

// The same for the blends that take their alpha at construction; a step without "alpha" passes 0.
template <class PSBlend>
std::shared_ptr<GPUImageFilter> ps(const Json& params) {
    return std::make_shared<PSBlend>(setting(params, "alpha"));
}

// One row of the dispatch table: the type, whether the step takes an overlay picture, and
// how the filter is made from the step's settings.
struct StepKind {
    // Views a string literal, which lives as long as the program.
    std::string_view type;
    // True for the filters with two inputs; filterWithType drops such a step when its picture
    // cannot be made.
    bool picture;
    // A plain function pointer, so the lambdas cannot capture: the manager and the settings reach
    // them as arguments.
    std::shared_ptr<GPUImageFilter> (*make)(const FiltersManager& manager, const Json& params);
};

// Searched from the top for an exact match, letter case included, and the first hit wins, so each
// type needs a name of its own. A new step type takes one row here.
const StepKind kStepKinds[] = {
    {"AutoLevel", false,
     [](const FiltersManager& m, const Json&) -> std::shared_ptr<GPUImageFilter> {
         // Takes nothing from the step: the levels come from the photo's analysis, kept in user
         // defaults.
         return m.getAutoLevelsFilter();
     }},
    {"ColorBalance", false,
     [](const FiltersManager& m, const Json& p) -> std::shared_ptr<GPUImageFilter> {
         // Only channels with all three values get a curve. The rate is passed but not used by the
         // callee.
         return m.getColoBalanceFilterByToneCurveWithRate(
             1.0f, balanceValues(p, 'r'), balanceValues(p, 'g'), balanceValues(p, 'b'));
     }},
    {"ToneCurve", false,
     [](const FiltersManager&, const Json& p) -> std::shared_ptr<GPUImageFilter> {
         // The keys' prefixes tell the curves apart: "in0"/"ex0" belong to the composite curve,
         // "rin0"/"rex0" to red, "gin0"/"gex0" to green, "bin0"/"bex0" to blue.
         return FiltersManager::getToneCurveFilterWithRgbPointArray(
             curvePoints(p, "in", "ex"), curvePoints(p, "rin", "rex"), curvePoints(p, "gin", "gex"),
             curvePoints(p, "bin", "bex"));
     }},
    {"Contrast", false,
     [](const FiltersManager&, const Json& p) -> std::shared_ptr<GPUImageFilter> {
         auto f = std::make_shared<GPUImageContrastFilter>();
         // The setting is a percentage around the neutral 1: 0 gives 1.0, 25 gives 1.25 and -100
         // gives 0.
         f->setContrast(setting(p, "contrast") * 0.01f + 1.0f);
         return f;
     }},
    {"Saturation", false,
     [](const FiltersManager&, const Json& p) -> std::shared_ptr<GPUImageFilter> {
         auto f = std::make_shared<GPUImageSaturationFilter>();
         // Also a percentage around 1: -100 gives 0, which is grey, 0 leaves the picture as it is
         // and 50 gives 1.5.
         f->setSaturation((setting(p, "saturation") + 100.0f) * 0.01f);
         return f;
     }},
    {"Brightness", false,
     [](const FiltersManager&, const Json& p) -> std::shared_ptr<GPUImageFilter> {
         auto f = std::make_shared<GPUImageBrightnessFilter>();
         // Here 0 is the neutral value, so there is no offset: 20 gives 0.2 and -20 gives -0.2.
         f->setBrightness(setting(p, "brightness") * 0.01f);
         return f;
     }},
    {"ScreenBlend", true,
     [](const FiltersManager&, const Json&) { return stock(StockBlend::Screen); }},
    {"MultiplyBlend", true,
     [](const FiltersManager&, const Json&) { return stock(StockBlend::Multiply); }},
    {"SoftLightBlend", true,
     [](const FiltersManager&, const Json&) { return stock(StockBlend::SoftLight); }},
    {"OverlayBlend", true,
     [](const FiltersManager&, const Json&) { return stock(StockBlend::Overlay); }},
    {"LightenBlend", true,
     [](const FiltersManager&, const Json&) { return stock(StockBlend::Lighten); }},
    {"ColorBurnBlend", true,
     [](const FiltersManager&, const Json&) { return stock(StockBlend::ColorBurn); }},
    {"NormalBlend", true,
     [](const FiltersManager&, const Json&) -> std::shared_ptr<GPUImageFilter> {
         // The lambda's spelled-out return type is needed: left to deduction it would be a pointer
         // to the derived filter, and the lambda would not convert to the table's function pointer
         // type.
         return std::make_shared<GPUImageOldNormalBlendFilter>();
     }},
    {"ColorDodgeBlend", true,
     [](const FiltersManager&, const Json&) { return stock(StockBlend::ColorDodge); }},
    {"ColorBlend", true,
     [](const FiltersManager&, const Json&) { return stock(StockBlend::Color); }},
    {"HardLightBlend", true,
     [](const FiltersManager&, const Json&) { return stock(StockBlend::HardLight); }},
    {"AlphaBlend", true,
     [](const FiltersManager&, const Json& p) -> std::shared_ptr<GPUImageFilter> {
         auto f = std::make_shared<GPUImageAlphaBlendFilter>();
         // Used as it stands, on a scale of 0 to 1 and not as a percentage; without the key the
         // mix is 0.
         f->setMix(setting(p, "alpha"));
         return f;
     }},
    {"PSScreenBlend", true,
     [](const FiltersManager&, const Json& p) { return ps<GPUImagePSScreenBlendFilter>(p); }},
    {"PSMultiplyBlend", true,
     [](const FiltersManager&, const Json& p) { return ps<GPUImagePSMultiplyBlendFilter>(p); }},
    {"PSSoftLightBlend", true,
     [](const FiltersManager&, const Json& p) { return ps<GPUImagePSSoftLightBlendFilter>(p); }},
    {"PSOverlayBlend", true,
     [](const FiltersManager&, const Json& p) { return ps<GPUImagePSOverlayBlendFilter>(p); }},
    {"PSLightenBlend", true,
     [](const FiltersManager&, const Json& p) { return ps<GPUImagePSLightenBlendFilter>(p); }},
    {"PSColorBurnBlend", true,
     [](const FiltersManager&, const Json& p) { return ps<GPUImagePSColorBurnBlendFilter>(p); }},
    {"PSNormalBlend", true,
     [](const FiltersManager&, const Json& p) { return ps<GPUImagePSOldNormalBlendFilter>(p); }},
    {"PSColorDodgeBlend", true,
     [](const FiltersManager&, const Json& p) { return ps<GPUImagePSColorDodgeBlendFilter>(p); }},
    {"PSColorBlend", true,
     [](const FiltersManager&, const Json& p) { return ps<GPUImagePSColorBlendFilter>(p); }},
    {"PSHardLightBlend", true,
     [](const FiltersManager&, const Json& p) { return ps<GPUImagePSHardLightBlendFilter>(p); }},
    {"Zedevaz", false,
     [](const FiltersManager&, const Json&) -> std::shared_ptr<GPUImageFilter> {
         return std::make_shared<GPUImageZedevazFilter>();
     }},
    {"PopArt", false,
     [](const FiltersManager&, const Json&) -> std::shared_ptr<GPUImageFilter> {
         return std::make_shared<GPUImagePopArtFilter>();
     }},
    {"Level", false,
     [](const FiltersManager&, const Json& p) -> std::shared_ptr<GPUImageFilter> {
         auto f = std::make_shared<GPUImageLevelFilter>();
         // All three or none: with one key missing the filter keeps the levels it was constructed
         // with, as a missing one would otherwise read as 0. A key that holds null still counts as
         // given.
         if (present(p, "min") && present(p, "mid") && present(p, "max")) {
             f->setMax(setting(p, "max"));
             f->setMid(setting(p, "mid"));
             f->setMin(setting(p, "min"));
         }
         return f;
     }},
    {"MaskedToneCurve", true,
     [](const FiltersManager&, const Json& p) -> std::shared_ptr<GPUImageFilter> {
         auto f = FiltersManager::getMaskedToneCurveFilterWithRgbPointArray(
             curvePoints(p, "in", "ex"), curvePoints(p, "rin", "rex"), curvePoints(p, "gin", "gex"),
             curvePoints(p, "bin", "bex"));
         // The alpha is set apart from the curves; the overlay picture comes later, from
         // filterWithType, as for the blends.
         f->setAlpha(setting(p, "alpha"));
         return f;
     }},
    {"AutoColorBalance", false,
     [](const FiltersManager&, const Json& p) -> std::shared_ptr<GPUImageFilter> {
         auto f = std::make_shared<GPUImageAutoColorBalanceFilter>();
         // Unlike ColorBalance, a missing value does not leave its channel out; it is passed on as
         // 0.
         f->setRedWithDark(setting(p, "r0"), setting(p, "r1"), setting(p, "r2"));
         f->setGreenWithDark(setting(p, "g0"), setting(p, "g1"), setting(p, "g2"));
         f->setBlueWithDark(setting(p, "b0"), setting(p, "b1"), setting(p, "b2"));
         f->setRatio(setting(p, "ratio"));
         return f;
     }},
    {"Gamma", false,
     [](const FiltersManager&, const Json&) -> std::shared_ptr<GPUImageFilter> {
         return std::make_shared<GPUImageGammaFilter>();
     }},
};

// A file name from the list names one file: anything that would leave its folder, or
// reach into another, names none.
bool plainFileName(const std::string& name) {
    return kits::ZipArchive::isSafePathComponent(name);
}

// Turns a side into whole pixels from 0 to 16384.
int pixelSide(double points) {
    // Written as a negation so that a NaN, for which every comparison is false, also ends as 0.
    if (!(points > 0))
        return 0;
    // The limit is applied before rounding, so the result always fits an int: 20000 gives 16384,
    // 100.5 gives 101 and 0.4 gives 0.
    return static_cast<int>(std::lround(std::min(points, 16384.0)));
}

}  // namespace

// Turns one step into a configured filter: find its row in the table, make the filter, then, if
// the row asks for a picture, load it and connect it. Null means the step cannot be made, and
// recipeGroup then goes on without it.
std::shared_ptr<GPUImageFilter> FiltersManager::filterWithType(
    const std::string& type, const Json& withParams, graphics::Size withSize,
    Pictures& withPictures, const LirvaneFilter& withFilter, bool withFace) const {
    const StepKind* kind = nullptr;
    for (const auto& candidate : kStepKinds) {
        if (candidate.type == type) {
            kind = &candidate;
            break;
        }
    }
    if (!kind)
        return nullptr;
    // Params that are null, an array or a plain value are replaced by an empty object, so the
    // makers can count on an object. It is static, so the reference stays valid.
    static const Json kNoParams = Json::object();
    const Json& params = withParams.is_object() ? withParams : kNoParams;
    auto filter = kind->make(*this, params);
    // Filters with a single input are complete here, and withPictures stays as it was.
    if (!filter || !kind->picture)
        return filter;
    auto picture = imagePictureWithParams(params, withSize, withFilter, withFace);
    // A two-input blend without its overlay would lack an input, so the whole step is given up and
    // the filter just made is dropped.
    if (!picture)
        return nullptr;
    picture->processImage();
    // Index 1 is the second input; the first is left for the image coming down the chain.
    picture->addTarget(filter, 1);
    // Hands the picture over to the caller's list, which owns it from here on; the local pointer
    // is empty afterwards.
    withPictures.push_back(std::move(picture));
    return filter;
}

// Reads the stored levels at the moment the filter is made. A filter built before the photo's
// analysis has stored its results does not pick them up later.
std::shared_ptr<GPUImageLevelsFilter> FiltersManager::getAutoLevelsFilter() {
    auto& defaults = foundation::UserDefaults::standard();
    const auto min = defaults.integerForKey("autolevel_min");
    const auto max = defaults.integerForKey("autolevel_max");
    const float mid = defaults.floatForKey("autolevel_mid");
    auto filter = std::make_shared<GPUImageLevelsFilter>();
    // The bounds are stored on a scale of 0 to 255: 51 and 204 become 0.2 and 0.8. When min is not
    // below max, as when both are 0, there is no usable range and fixed levels of about 0.086 and
    // 0.82 stand in.
    if (min < max)
        filter->setMin(float(min) / 255.0f, mid, float(max) / 255.0f);
    else
        filter->setMin(22.0f / 255.0f, 2.37f, 209.0f / 255.0f);
    return filter;
}

std::shared_ptr<GPUImageToneCurveFilter> FiltersManager::getToneCurveFilterWithRgbPointArray(
    const std::optional<Points>& rgbPointArray, const std::optional<Points>& redPointArray,
    const std::optional<Points>& greenPointArray, const std::optional<Points>& bluePointArray) {
    auto filter = std::make_shared<GPUImageToneCurveFilter>();
    setCurves(*filter, rgbPointArray, redPointArray, greenPointArray, bluePointArray);
    return filter;
}

// The masked twin of the function above. It returns the concrete type because the MaskedToneCurve
// step still has to set the alpha.
std::shared_ptr<GPUImageMaskedToneCurveFilter>
FiltersManager::getMaskedToneCurveFilterWithRgbPointArray(
    const std::optional<Points>& rgbPointArray, const std::optional<Points>& redPointArray,
    const std::optional<Points>& greenPointArray, const std::optional<Points>& bluePointArray) {
    auto filter = std::make_shared<GPUImageMaskedToneCurveFilter>();
    setCurves(*filter, rgbPointArray, redPointArray, greenPointArray, bluePointArray);
    return filter;
}

// Applies `curve` to each channel that has exactly three values and leaves the others alone.
// `curve` may therefore index 0 to 2 without a check.
std::shared_ptr<GPUImageToneCurveFilter> FiltersManager::channelCurves(
    const std::function<Points(const std::vector<float>& values)>& curve,
    const std::vector<float>& red, const std::vector<float>& green,
    const std::vector<float>& blue) {
    auto filter = std::make_shared<GPUImageToneCurveFilter>();
    if (red.size() == 3)
        filter->setRedControlPoints(curve(red));
    if (green.size() == 3)
        filter->setGreenControlPoints(curve(green));
    if (blue.size() == 3)
        filter->setBlueControlPoints(curve(blue));
    return filter;
}

// Builds a curve per channel through fixed inputs, each moved up or down by the step's value. The
// ends stay at (0, 0) and (1, 1), so black and white do not shift. The unnamed first parameter has
// no effect.
std::shared_ptr<GPUImageToneCurveFilter> FiltersManager::getColoBalanceFilterByToneCurveWithRate(
    float, const std::vector<float>& redArray, const std::vector<float>& greenArray,
    const std::vector<float>& blueArray) const {
    return channelCurves(
        [this](const std::vector<float>& c) {
            // The shift is reckoned on the 0 to 255 scale and then brought back: at an input of
            // 0.5, with a factor of 0.5 and a value of 20, the output is (127.5 + 10) / 255, about
            // 0.539. A value of 0 leaves the point on the straight line.
            return Points{{0, 0},
                          {in0_, (in0_ * 255.0f + fx0_ * c[0]) / 255.0f},
                          {in1_, (in1_ * 255.0f + fx1_ * c[1]) / 255.0f},
                          {in2_, (in2_ * 255.0f + fx2_ * c[2]) / 255.0f},
                          {1, 1}};
        },
        redArray, greenArray, blueArray);
}

// Makes the picture a step overlays: a plain colour if one is given, else an image file from the
// filter's package, else an image of that name found by Image::named. The textures come from the
// shared cache, while the GPUImagePicture around them is new on each call. Null means there is
// nothing to overlay.
std::shared_ptr<GPUImagePicture> FiltersManager::imagePictureWithParams(
    const Json& params, graphics::Size withSize, const LirvaneFilter& withFilter,
    bool withFace) const {
    const int width = pixelSide(withSize.width);
    const int height = pixelSide(withSize.height);
    auto& cache = OverlayTextureCache::shared();
    OverlayTextureCache::Texture texture;
    if (const auto color = textSetting(params, "color"); color && !color->empty()) {
        // A colour has no size of its own, so without both sides there is no texture to make.
        if (width == 0 || height == 0)
            return nullptr;
        // The texture the picture of colorImageWithColor over (0, 0, width, height) gives.
        texture = cache.colorTexture(hexToUIColor(*color, 1.0f), width, height);
    } else {
        const auto imageName = textSetting(params, "imageName");
        const auto thumbnailName = textSetting(params, "thumbnailImageName");
        // Both names are required even though only one is used, so a step lacking either fails at
        // every size and not just at some.
        if (!imageName || !thumbnailName)
            return nullptr;
        // Both sides must exceed 100 for the full image: 101 by 101 takes it, while 100 by 100 and
        // 640 by 90 take the thumbnail.
        const std::string& name =
            withSize.width > 100 && withSize.height > 100 ? *imageName : *thumbnailName;
        if (!plainFileName(name))
            return nullptr;
        // Stays empty when the filter has no usable directory name; the file lookup below is then
        // skipped and only Image::named is tried.
        std::filesystem::path folder;
        if (const auto& directory = withFilter.directoryName();
            directory && plainFileName(*directory)) {
            folder = std::filesystem::path(
                         FileNameManager::sharedManager().getFilterFullPath(*directory)) /
                     (withFace ? "face" : "normal");
        }
        const bool mirrored = json::boolFromValue(json::get(params, "reversalHorizontal"));
        // The key holds everything that changes the pixels apart from the size, which is passed
        // separately: two packages may use the same file name, and a mirrored image must not be
        // served for a plain one. The line breaks keep neighbouring parts from running together.
        const std::string key = "package\n" + folder.string() + '\n' +
                                (mirrored ? "mirrored\n" : "\n") +
                                OverlayTextureCache::resourceKey(name);
        // The loader captures locals by reference, so it must run within this call and not be
        // stored.
        texture = cache.textureForKey(key, width, height, [&] {
            graphics::Image image;
            if (!folder.empty()) {
                const auto file = folder / name;
                if (foundation::FileManager::fileExistsAtPath(file)) {
                    if (auto decoded = graphics::decodeImageFile(file))
                        image = std::move(*decoded);
                }
            }
            // Covers each way the package can fail to give an image: no folder, no such file, or a
            // file that does not decode.
            if (image.empty())
                image = graphics::Image::named(name);
            // Mirroring comes after the fallback, so it applies to an image from either source.
            if (!image.empty() && mirrored)
                image = mirrorImage(image);
            return image;
        });
    }
    if (!texture)
        return nullptr;
    return std::make_shared<GPUImagePicture>(std::move(texture));
}

// Reads a colour such as "#FF8000", "0xFF8000" or "FF8000": 255, 128 and 0 give red 1.0, green
// about 0.502 and blue 0. Reading stops at the first character that is not a hex digit, and no
// digits at all give black. The alpha comes only from the parameter.
graphics::Color FiltersManager::hexToUIColor(std::string_view text, float alpha) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n'))
        ++i;
    if (i < text.size() && text[i] == '#')
        ++i;
    else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        i += 2;
    // Kept in 64 bits so that multiplying the largest 32-bit value by 16 cannot overflow before it
    // is cut back.
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        // A number too large for 32 bits reads as the largest one, as the scanner does.
        value = std::min<std::uint64_t>(value * 16 + std::uint64_t(digit), 0xFFFFFFFFu);
    }
    // Only the low 24 bits count: in "FF112233" the leading FF is ignored. Short forms are not
    // widened: "#F80" reads as 0x000F80, that is red 0, green 15 and blue 128.
    return graphics::Color(double((value >> 16) & 0xFF) / 255.0,
                           double((value >> 8) & 0xFF) / 255.0, double(value & 0xFF) / 255.0,
                           alpha);
}

// The context has the size of `rect` but starts at its own origin, so a rect that does not begin
// at (0, 0) would be filled only in part.
graphics::Image FiltersManager::colorImageWithColor(const graphics::Color& color,
                                                    const graphics::Rect& rect) {
    graphics::Context context(rect.size, false, 1.0);
    context.setFillColor(color);
    context.fillRect(rect);
    return context.makeImage();
}

// Flips left and right into a new image and leaves the source untouched.
graphics::Image FiltersManager::mirrorImage(const graphics::Image& image) {
    graphics::Image mirrored(image.width(), image.height(), 1.0);
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        // Row pointers are fetched anew for each line, so the copy assumes nothing about how rows
        // follow one another in memory.
        const std::uint8_t* source = image.pixel(0, y);
        std::uint8_t* row = mirrored.pixel(0, y);
        // Whole pixels of 4 bytes are copied, which keeps the channel order. In a row 3 wide,
        // target pixel 0 takes the source bytes from 8, pixel 1 those from 4 and pixel 2 those
        // from 0.
        for (int x = 0; x < w; ++x)
            std::copy_n(source + 4 * (w - 1 - x), 4, row + 4 * x);
    }
    return mirrored;
}
