/*
 * Turns a plan, a list of steps as data, into a linked chain of GPU filters. A name is looked up
 * as a plan, while a picture set makes its plan by adding blends to a levels step; both then go
 * through build(), which walks the steps in order. Overlay pictures come from memory, the
 * application's images or a package folder, and a linked blend whose picture cannot be had is
 * skipped so that the rest still works. Picture rotation is set last, once the links are made. A
 * few plans carry a special mark and are handed to chains written elsewhere.
 */
#include "app/filters/GPUFilterList.h"

#include <filesystem>

#include "app/filters/CustomGPUImageFilterGroup.h"
#include "app/filters/FilterChainBuilder.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/GPUFilterListPlan.h"
#include "app/filters/GPUImageAutoColorBalanceFilter.h"
#include "app/filters/GPUImageLevelFilter.h"
#include "app/filters/GPUImagePopArtFilter.h"
#include "app/filters/OverlayTextureCache.h"
#include "app/filters/StaticFilterSweets.h"
#include "app/filters/StaticFilterZedevaz.h"
#include "platform/foundation/FileManager.h"
#include "platform/gpu/GPUImageAlphaBlendFilter.h"
#include "platform/gpu/GPUImageGammaFilter.h"
#include "platform/gpu/GPUImageGrayscaleFilter.h"
#include "platform/gpu/GPUImagePicture.h"
#include "platform/gpu/GPUImageSaturationFilter.h"
#include "platform/gpu/GPUImageTiltShiftFilter.h"
#include "platform/gpu/GPUImageToneCurveFilter.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/kits/ZipArchive.h"

namespace {

using Step = GPUFilterList::Step;
using Plan = GPUFilterList::Plan;
using Op = Step::Op;

// Takes at most `count` values starting at `from`. A short list gives a shorter or empty result
// instead of a read past its end.
std::vector<float> floats(const std::vector<double>& values, std::size_t from, std::size_t count) {
    std::vector<float> out;
    for (std::size_t i = from; i < from + count && i < values.size(); ++i)
        out.push_back(static_cast<float>(values[i]));
    return out;
}

// A value the step does not have reads as 0, so build() can ask for fixed positions without
// checking how many numbers were given.
double value(const Step& step, std::size_t index) {
    return index < step.values.size() ? step.values[index] : 0.0;
}

// A package file: "normal/…" or "face/…" under the package folder, nothing that leaves it.
std::optional<std::filesystem::path> packageFile(const std::optional<std::string>& path,
                                                 const std::string& picture) {
    // Without a package folder there is no file to name; loadPicture then returns null and a
    // linked blend is left out.
    if (!path || path->empty())
        return std::nullopt;
    // The split is at the first slash: "normal/hanabi_filter01.png" gives the folder "normal" and
    // the name "hanabi_filter01.png". A further slash would stay in the name and is left to the
    // check below.
    const auto slash = picture.find('/');
    if (slash == std::string::npos)
        return std::nullopt;
    const std::string folder = picture.substr(0, slash);
    const std::string name = picture.substr(slash + 1);
    // Both halves must pass before they are joined to the path, since a name such as ".." would
    // otherwise lead out of the package folder.
    if ((folder != "normal" && folder != "face") || !kits::ZipArchive::isSafePathComponent(name))
        return std::nullopt;
    return std::filesystem::path(*path) / folder / name;
}

// Tries the sources in a fixed order: an image held by the step, then an application image, then a
// package file. Null means the picture cannot be had.
std::shared_ptr<GPUImagePicture> loadPicture(const Step& step,
                                             const std::optional<std::string>& path) {
    auto& cache = OverlayTextureCache::shared();
    // Tested first because the steps made by pictureSet hold an image and no picture name. The
    // step only points at the image, so the caller's list must outlive the build.
    if (step.image) {
        if (step.image->empty())
            return nullptr;
        return std::make_shared<GPUImagePicture>(*step.image, step.smooth);
    }
    // The slash alone tells the two kinds of name apart: "toy_filter01.png" is an application
    // image, "normal/red_filter01.png" a package file.
    if (step.picture.find('/') == std::string::npos)
        return cache.resourcePicture(step.picture, 0, 0, step.smooth);
    const auto file = packageFile(path, step.picture);
    if (!file)
        return nullptr;
    // The key holds the whole path, so files of the same name in two packages do not share a key.
    auto texture = cache.textureForKey(
        "catalogue\n" + file->string(), 0, 0,
        [&] {
            // A missing file and one that does not decode give the same answer, an empty image, so
            // neither is an error to the caller.
            if (!foundation::FileManager::fileExistsAtPath(*file))
                return graphics::Image();
            auto decoded = graphics::decodeImageFile(*file);
            return decoded ? std::move(*decoded) : graphics::Image();
        },
        step.smooth);
    return texture ? std::make_shared<GPUImagePicture>(std::move(texture)) : nullptr;
}

}  // namespace

// Special plans return before any step is built. The others grow one chain from input to output,
// so the order of the steps is the order of the processing.
GPUFilterList::Group GPUFilterList::build(const Plan& plan,
                                          const std::optional<std::string>& path) const {
    switch (plan.special) {
        case Plan::Special::ZedevazFukei:
            return zedevazFukei();
        case Plan::Special::ZedevazHighMiddle:
            return zedevazHighMiddle();
        case Plan::Special::ZedevazLowMiddle:
            return zedevazLowMiddle();
        case Plan::Special::Sweets:
            // The two pictures are taken by position, steps 1 and 2, so the sweets entry must keep
            // its three steps in order. Step 0, the levels, is not read here.
            if (plan.steps.size() == 3) {
                // The filtered branch over a box blur of the input at its default size.
                return StaticFilterSweets::sweetsGroup(loadPicture(plan.steps[1], path),
                                                       loadPicture(plan.steps[2], path), 1.0f);
            }
            return nullptr;
        case Plan::Special::None:
            break;
    }
    FilterChainBuilder chain;
    // The group is also used directly, for filters and pictures that belong to it without being
    // the chain's last link.
    auto& group = *chain.group();
    // Blends whose picture is to be turned; the rotation is set after the loop.
    std::vector<std::shared_ptr<GPUImageFilter>> mirrored;
    for (const Step& step : plan.steps) {
        std::shared_ptr<GPUImageFilter> filter;
        switch (step.op) {
            case Op::Levels: {
                auto levels = std::make_shared<GPUImageLevelFilter>();
                // The values are stored as min, mid, max: "levels 46 1.89 187" gives min 46, mid
                // 1.89 and max 187.
                levels->setMax(float(value(step, 2)));
                levels->setMid(float(value(step, 1)));
                levels->setMin(float(value(step, 0)));
                filter = levels;
                break;
            }
            case Op::AutoLevel:
                // The stored measurement is read while the chain is built, so a later measurement
                // does not change a chain already made.
                filter = getAutoLevelFilter();
                break;
            case Op::ToneCurve: {
                Points points;
                // Pairs on the 0-255 scale become points from 0 to 1: "53 20" is about (0.208,
                // 0.078). The bound i + 1 drops a last number that has no partner.
                for (std::size_t i = 0; i + 1 < step.values.size(); i += 2)
                    points.push_back({step.values[i] / 255.0, step.values[i + 1] / 255.0});
                filter = getToneCurveFilterWithRgbPointArray(points, std::nullopt, std::nullopt,
                                                             std::nullopt);
                break;
            }
            case Op::ColorBalance:
                // Nine values, three for each channel. In vintage0 red gets -17 19 -37, green 36
                // -12 -22 and blue 30 6 26.
                filter = getColoBalanceFilterByToneCurveWithRate(1.0f, floats(step.values, 0, 3),
                                                                 floats(step.values, 3, 3),
                                                                 floats(step.values, 6, 3));
                break;
            case Op::Saturation: {
                auto saturation = std::make_shared<GPUImageSaturationFilter>();
                saturation->setSaturation(float(value(step, 0)));
                filter = saturation;
                break;
            }
            case Op::Gamma:
                filter = std::make_shared<GPUImageGammaFilter>();
                break;
            case Op::AutoColorBalance: {
                auto balance = std::make_shared<GPUImageAutoColorBalanceFilter>();
                auto v = [&](std::size_t i) { return float(value(step, i)); };
                balance->setRedWithDark(v(0), v(1), v(2));
                balance->setGreenWithDark(v(3), v(4), v(5));
                balance->setBlueWithDark(v(6), v(7), v(8));
                // The tenth value, after the nine of the channels; 0.5 in delicious0.
                balance->setRatio(v(9));
                filter = balance;
                break;
            }
            case Op::TiltShift: {
                auto tilt = std::make_shared<GPUImageTiltShiftFilter>();
                tilt->setTopFocusLevel(float(value(step, 0)));
                tilt->setBottomFocusLevel(float(value(step, 1)));
                // Appended here, and the loop goes on at once: `filter` is still empty and must
                // not reach the shared append below.
                chain.append(tilt);
                continue;
            }
            case Op::PopArt:
                filter = std::make_shared<GPUImagePopArtFilter>();
                break;
            case Op::Grayscale:
                filter = std::make_shared<GPUImageGrayscaleFilter>();
                break;
            case Op::Blend:
            // Both steps lay a picture over the chain and differ only in the filter that mixes
            // them, so they share the linking below.
            case Op::AlphaMix: {
                std::shared_ptr<GPUImageFilter> blend;
                if (step.op == Op::AlphaMix) {
                    auto mix = std::make_shared<GPUImageAlphaBlendFilter>();
                    mix->setMix(float(value(step, 0)));
                    blend = mix;
                } else {
                    blend = makeStockBlend(step.blend);
                }
                auto picture = loadPicture(step, path);
                // Handled before the check for a missing picture, since this blend stays in the
                // group whether or not its picture was found.
                if (step.link == Step::Link::Unlinked) {
                    // Made and kept, but nothing of it reaches the output.
                    group.addFilter(blend);
                    // The chain's last filter feeds this one as well, but the blend is not
                    // appended, so the next step still links on from that same last filter.
                    if (chain.last())
                        chain.last()->addTarget(blend, 1);
                    group.addPicture(std::move(picture));
                    continue;
                }
                // A blend without its picture would hold the chain back: it is left out.
                if (!picture)
                    continue;
                // The blend gets its picture at input 1 and the chain at input 0, yet is not
                // appended, so the chain's own output does not pass through it.
                if (step.link == Step::Link::NotTerminal) {
                    FilterChainBuilder::attachPicture(group, std::move(picture), blend, 1);
                    group.addFilter(blend);
                    if (chain.last())
                        chain.last()->addTarget(blend, 0);
                } else {
                    chain.appendBlend(blend, std::move(picture));
                }
                // Unlinked blends and those without a picture have left the loop body by now and
                // are not turned.
                if (step.mirror && plan.rotate != 0)
                    mirrored.push_back(blend);
                continue;
            }
        }
        chain.append(filter);
    }
    // The range is checked before the cast because the callers' rotation arrives here as a plain
    // int; a value outside it leaves the pictures as they are. Only input 1, the picture's, is
    // turned, not the photo.
    if (plan.rotate >= 0 && plan.rotate <= 7) {
        for (const auto& blend : mirrored)
            blend->setInputRotation(static_cast<GPUImageRotationMode>(plan.rotate), 1);
    }
    return chain.finish();
}

// Takes no rotation, because the name itself settles it: planNamed mirrors the pictures for a
// family entry ending in "1".
GPUFilterList::Group GPUFilterList::filterWithName(std::string_view name, bool thumbnail,
                                                   const std::optional<std::string>& path) const {
    const auto plan = planNamed(name, thumbnail);
    return plan ? build(*plan, path) : nullptr;
}

GPUFilterList::Group GPUFilterList::builderWithName(std::string_view name, bool thumbnail,
                                                    const std::optional<std::string>& path,
                                                    int rotate) const {
    constexpr std::string_view kFace = "ForFace";
    // Strictly longer, so "ForFace" alone is not a face builder of an empty family; it is looked
    // up whole and not found. "hanabi1ForFace" loses its last seven characters and becomes
    // "hanabi1".
    const bool face =
        name.size() > kFace.size() && name.substr(name.size() - kFace.size()) == kFace;
    const auto family = face ? name.substr(0, name.size() - kFace.size()) : name;
    const auto plan = familyPlan(family, face, thumbnail, rotate);
    return plan ? build(*plan, path) : nullptr;
}

// Puts one blend per picture behind the given levels, in list order. A list shorter than `count`
// gives fewer blends, and surplus pictures are ignored.
GPUFilterList::Group GPUFilterList::pictureSet(const Plan& levelsOnly, const Pictures& sozai,
                                               std::size_t count, int rotate) const {
    // Three entries, so `count` must not be above 3; the callers pass 2 or 3.
    static const StockBlend kBlends[] = {StockBlend::Overlay, StockBlend::Normal,
                                         StockBlend::Screen};
    Plan plan = levelsOnly;
    plan.rotate = rotate;
    for (std::size_t i = 0; i < count && i < sozai.size(); ++i) {
        Step step;
        step.op = Op::Blend;
        // A set of two ends in a screen blend where a set of three has its normal one: overlay,
        // screen against overlay, normal, screen.
        step.blend = count == 2 && i == 1 ? StockBlend::Screen : kBlends[i];
        // A pointer into the caller's list, which stays valid because the plan is built before
        // this call returns.
        step.image = &sozai[i];
        // The third picture of the silhouette and kogen sets is never mirrored.
        step.mirror = i < 2;
        plan.steps.push_back(step);
    }
    return build(plan, std::nullopt);
}

namespace {

// The order min, mid, max is the one build() reads by position.
Plan levelsPlan(double min, double mid, double max) {
    Step levels;
    levels.op = Op::Levels;
    levels.values = {min, mid, max};
    Plan plan;
    plan.steps.push_back(levels);
    return plan;
}

}  // namespace

// The thumbnail flag and the path are not used, as the pictures arrive ready made. The same levels
// stand in kSilhouetteSteps for the named entries, so a change to the look belongs in both places.
GPUFilterList::Group GPUFilterList::silhouette(bool, const std::optional<std::string>&,
                                               const Pictures& sozai, int rotate) const {
    return pictureSet(levelsPlan(34, 2.13, 246), sozai, 3, rotate);
}

GPUFilterList::Group GPUFilterList::kogen(bool thumbnail, const std::optional<std::string>& path,
                                          const Pictures& sozai, int rotate) const {
    return silhouette(thumbnail, path, sozai, rotate);
}

// Its levels are repeated in kColorSteps for the named entries, and the two need to stay alike.
GPUFilterList::Group GPUFilterList::color(bool, const Pictures& sozai, int rotate) const {
    return pictureSet(levelsPlan(17, 1.45, 244), sozai, 2, rotate);
}

GPUFilterList::Group GPUFilterList::color(bool thumbnail, const std::optional<std::string>&,
                                          const Pictures& sozai, int rotate) const {
    return color(thumbnail, sozai, rotate);
}

// build() also comes here, and to the two chains below, for the gokusaix3 entries.
GPUFilterList::Group GPUFilterList::zedevazFukei() const {
    return StaticFilterZedevaz::zedevazFukei();
}

GPUFilterList::Group GPUFilterList::zedevazHighMiddle() const {
    return StaticFilterZedevaz::zedevazHighMiddle();
}

GPUFilterList::Group GPUFilterList::zedevazLowMiddle() const {
    return StaticFilterZedevaz::zedevazLowMiddle();
}
