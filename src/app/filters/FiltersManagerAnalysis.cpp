// The two analyses of a photo the editor runs once it has one: the auto-level black point,
// white point and gamma from its histogram, and its highlight points.

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "app/filters/FiltersManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/gpu/GPUImageContext.h"
#include "platform/gpu/GPUImageGammaFilter.h"
#include "platform/gpu/GPUImageHistogramFilter.h"
#include "platform/gpu/GPUImagePicture.h"
#include "platform/gpu/GPUImageRawDataOutput.h"
#include "platform/gpu/KernelPool.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PixelConversion.h"

namespace {

// Runs two photo analyses as tasks on the video processing queue. Auto-level draws a luminance
// histogram on the GPU, derives a black point, white point and gamma from it, and stores them in
// the user defaults before calling its handler. The highlight search lists bright pixels with
// their position and strength, reading the photo's bytes directly where it can and otherwise going
// through a texture, and passes the list to its handler. Both handlers run on the processing
// queue, after the results are complete.
constexpr int kPeakThreshold = 50;
// Lower than the peak threshold: a level with a count of 20 widens the black-to-white range but
// belongs to no peak.
constexpr int kPresenceThreshold = 15;
// Together with the white floor this keeps white at least 175 above black, so the division by
// their difference in autoLevelFromHistogram cannot be by zero.
constexpr int kBlackCeiling = 40;
constexpr int kWhiteFloor = 215;
// Comes to 136, the position on the 256 scale from which peak centres are measured.
constexpr float kReference = 256.0f - 120.0f;
constexpr float kPull = 0.6f;
constexpr double kScale = 7.98;
// −ln 255.
constexpr double kNegativeLog255 = -5.541263545158426;

// The highlight points of a photo at its own pixel size with no pixel short of opaque, read from
// its bytes (nothing when it is not such a photo): its picture's trip through a texture and back
// gives exactly those bytes (premultiplied and back by 255), so the trip, two photo-sized
// textures and their conversions, is left out. In bands of rows joined in row order: work in the
// background gives way to the renders between them.
std::optional<FiltersManager::HighlightPoints> highlightPointsOfOpaquePhoto(
    const graphics::Image& image, int maxValue) {
    // Empty images are turned away here, before any bytes are touched.
    if (image.empty() || image.pointWidth() != image.width() ||
        image.pointHeight() != image.height())
        return std::nullopt;
    const int width = image.width();
    const std::uint8_t* bytes = image.data();
    // Guards both the map and the opaque flag, which bands on different threads update.
    std::mutex mutex;
    // Keyed by each band's first row, so walking the map restores row order however the bands
    // finish.
    std::map<int, FiltersManager::HighlightPoints> bands;
    bool opaque = true;
    gpu::KernelPool::shared().parallelRows(image.height(), width, [&](int y0, int y1) {
        const std::uint8_t* first = bytes + image.stride() * std::size_t(y0);
        const bool bandOpaque =
            graphics::PixelConversion::isOpaque(first, std::size_t(width) * std::size_t(y1 - y0));
        // A band that is not opaque is not searched, since one such band voids the whole answer.
        auto points = bandOpaque ? FiltersManager::highlightPointsInBGRA(first, width, y1 - y0,
                                                                         image.stride(), maxValue)
                                 : FiltersManager::HighlightPoints{};
        // The search counts rows from the band's own top: row 3 of a band starting at 64 has to
        // become 67.
        for (auto& point : points)
            point[1] += y0;
        // Taken only after the search, so bands hold each other up just for the brief merge.
        std::lock_guard lock(mutex);
        opaque = opaque && bandOpaque;
        bands.emplace(y0, std::move(points));
    });
    // Read without the lock, which relies on parallelRows returning only once every band is done.
    if (!opaque)
        return std::nullopt;
    FiltersManager::HighlightPoints joined;
    for (auto& [y0, points] : bands)
        joined.insert(joined.end(), points.begin(), points.end());
    return joined;
}

}  // namespace

// Finds the levels just outside the populated range. With counts of 15 or more from level 12 to
// 200, black is 11 and white is 201. If level 0 is populated black stays 0, and if no level is,
// both come out as 255.
std::pair<int, int> FiltersManager::histogramFloor(const std::array<int, 256>& counts) {
    bool present = false;
    int black = 0;
    int white = 255;
    for (int j = 0; j < 256; ++j) {
        const int c = counts[static_cast<std::size_t>(j)];
        if (!present) {
            if (c < kPresenceThreshold)
                black = j;
            else
                present = true;
        } else if (c >= kPresenceThreshold) {
            // A populated level after a gap cancels the white point the gap had set, so only the
            // last sparse run counts.
            white = 255;
        } else if (white == 255) {
            // Keeps the first level of a sparse run; the later ones find white already moved from
            // 255.
            white = j;
        }
    }
    return {black, white};
}

// Collects runs of well-filled levels as peaks, then averages their centres, weighted by width, to
// choose the gamma.
FiltersManager::AutoLevel FiltersManager::autoLevelFromHistogram(
    const std::array<int, 256>& counts) {
    std::vector<std::pair<int, int>> peaks;
    bool open = false;
    int start = 0;
    for (int j = 0; j < 256; ++j) {
        const int c = counts[static_cast<std::size_t>(j)];
        if (c >= kPeakThreshold) {
            if (!open) {
                open = true;
                start = j;
            }
        } else if (open) {
            const int last = j - 1;
            // A single-level peak is widened by one, as its weight would otherwise be zero.
            peaks.emplace_back(start, last > start ? last : start + 1);
            open = false;
        }
    }
    // A peak still open at the top counts only when it is level 255 alone.
    if (open && start == 255)
        peaks.emplace_back(255, 255);
    auto [black, white] = histogramFloor(counts);
    black = std::min(black, kBlackCeiling);
    white = std::max(white, kWhiteFloor);

    // A gamma of 1 stands when there are no usable peaks to judge by.
    AutoLevel result{black, white, 1.0f};
    float total = 0.0f;
    for (const auto& [s, e] : peaks)
        total += static_cast<float>(e - s);
    // Without peaks, or with only the zero-width peak at 255, the weights mean nothing.
    if (peaks.empty() || total == 0.0f)
        return result;
    float sum = 0.0f;
    for (const auto& [s, e] : peaks) {
        const float centre = static_cast<float>(s + e) / 2.0f;
        // Stretches the centre to the black-to-white range and takes its distance from 136. One
        // peak from 100 to 120 with black 0 and white 255 gives about 110.4 - 136 = -25.6.
        sum += static_cast<float>(e - s) / total *
               ((centre - float(black)) / float(white - black) * 256.0f - kReference);
    }
    // Only 60 percent of the shift is applied: -25.6 moves 136 to about 120.7, which the logarithm
    // below turns into a gamma of about 1.08.
    const float o = kReference + kPull * sum;
    // Gamma falls as o grows: 136 gives about 0.91 and 255 gives 0. Zero has no finite logarithm,
    // so it gets a fixed value.
    result.mid = o == 0.0f
                     ? 10.0f
                     : static_cast<float>(std::log(double(o)) / kNegativeLog255 * kScale + kScale);
    return result;
}

FiltersManager::HighlightPoints FiltersManager::highlightPointsInBGRA(const std::uint8_t* bytes,
                                                                      int width, int height,
                                                                      std::size_t bytesPerRow,
                                                                      int maxValue) {
    HighlightPoints points;
    if (!bytes)
        return points;
    // A maximum of 255 or one below 100 gives 250, while 100 gives 95. Above 260 no byte can reach
    // the threshold and the list stays empty.
    const int threshold = maxValue < 100 ? 250 : maxValue - 5;
    for (int y = 0; y < height; ++y) {
        // Steps by the row's byte length, not the width, so padding is skipped; the product is
        // formed in size_t, where large photos do not overflow an int.
        const std::uint8_t* row = bytes + bytesPerRow * static_cast<std::size_t>(y);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = row + 4 * static_cast<std::size_t>(x);
            const int brightness = std::max({p[0], p[1], p[2]});
            // Strength runs from 0 at the threshold to 5, where it is capped. The fourth byte,
            // alpha, plays no part.
            if (brightness >= threshold)
                points.push_back({x, y, std::min(brightness - threshold, 5)});
        }
    }
    return points;
}

std::array<int, 256> FiltersManager::luminanceHistogram(const graphics::Image& image) {
    // The short pipeline renders at once on the processing queue and goes with this call.
    auto picture = std::make_shared<GPUImagePicture>(image);
    auto gamma = std::make_shared<GPUImageGammaFilter>();
    auto histogram = std::make_shared<GPUImageHistogramFilter>(kGPUImageHistogramLuminance);
    auto output = std::make_shared<GPUImageRawDataOutput>(gpu::Size{256, 3}, true);
    std::array<int, 256> counts{};
    // Holds the output by raw pointer because the output owns this block; a shared pointer would
    // make it keep itself alive.
    output->setNewFrameAvailableBlock([&counts, raw = output.get()] {
        // The middle row, the first byte of each pixel.
        const std::uint8_t* middle = raw->rawBytesForImage() + raw->bytesPerRowInOutput();
        for (std::size_t j = 0; j < counts.size(); ++j)
            counts[j] = middle[4 * j];
    });
    picture->addTarget(gamma);
    gamma->addTarget(histogram);
    histogram->addTarget(output);
    // Waits for the render, since the block writes into a local array. autolevel calls this from
    // the same queue, so the call must run in place there rather than queue up and wait for
    // itself.
    GPUImageContext::runSynchronouslyOnVideoProcessingQueue([&] { picture->processImage(); });
    return counts;
}

void FiltersManager::autolevel(const graphics::Image& image,
                               std::function<void()> withCompleteHandler) const {
    // The image and handler are captured by value because the task can outlive the caller's
    // arguments.
    GPUImageContext::runAsynchronouslyOnVideoProcessingQueue(
        [image, handler = std::move(withCompleteHandler)] {
            const AutoLevel levels = autoLevelFromHistogram(luminanceHistogram(image));
            auto& defaults = foundation::UserDefaults::standard();
            defaults.setInteger(levels.min, "autolevel_min");
            defaults.setInteger(levels.max, "autolevel_max");
            defaults.setFloat(levels.mid, "autolevel_mid");
            // Comes before the handler, so the handler can already read the three new values.
            defaults.synchronize();
            if (handler)
                handler();
        });
}

void FiltersManager::getPixelsFromImage(
    const graphics::Image& image, int withMaxValue,
    std::function<void(HighlightPoints points)> completeHandler) const {
    GPUImageContext::runAsynchronouslyOnVideoProcessingQueue(
        [image, withMaxValue, handler = std::move(completeHandler)] {
            HighlightPoints points;
            if (auto read = highlightPointsOfOpaquePhoto(image, withMaxValue)) {
                points = std::move(*read);
            } else if (!image.empty()) {
                auto picture = std::make_shared<GPUImagePicture>(image);
                auto output = std::make_shared<GPUImageRawDataOutput>(image.size(), true);
                // Writes into the task's local list, so the frame must arrive before processImage
                // returns and the list is handed over.
                output->setNewFrameAvailableBlock([&points, raw = output.get(), withMaxValue] {
                    const gpu::Size size = raw->imageSize();
                    points = highlightPointsInBGRA(raw->rawBytesForImage(), int(size.width),
                                                   int(size.height), raw->bytesPerRowInOutput(),
                                                   withMaxValue);
                });
                picture->addTarget(output);
                picture->processImage();
            }
            // An empty image still reaches the handler, with an empty list. The test matters
            // because calling an empty std::function throws.
            if (handler)
                handler(std::move(points));
        });
}
