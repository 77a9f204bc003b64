#include "platform/graphics/WebpDecoder.h"

#include <algorithm>

#include <webp/decode.h>

namespace graphics {
namespace {

void setWebpFailure(DecodeFailure* out, DecodeFailure failure) {
    if (out)
        *out = failure;
}

bool webpWithinPixels(std::uint64_t width, std::uint64_t height, std::uint64_t maximumPixels) {
    return width > 0 && height > 0 && width * height <= maximumPixels;
}

DecodeFailure webpFailureOf(VP8StatusCode status) {
    return status == VP8_STATUS_UNSUPPORTED_FEATURE ? DecodeFailure::Unsupported
                                                    : DecodeFailure::Damaged;
}

}  // namespace

std::optional<PixelSize> webpPixelSize(std::span<const std::uint8_t> bytes) {
    if (detectFormat(bytes) != ImageFormat::WebP)
        return std::nullopt;
    WebPBitstreamFeatures features{};
    if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK ||
        features.width <= 0 || features.height <= 0)
        return std::nullopt;
    return PixelSize{features.width, features.height};
}

std::optional<Image> decodeWebp(std::span<const std::uint8_t> bytes, int reduction,
                                const PixelRect* region, PixelRect* origin,
                                std::uint64_t maximumPixels, DecodeFailure* failure) {
    setWebpFailure(failure, DecodeFailure::None);
    if (detectFormat(bytes) != ImageFormat::WebP) {
        setWebpFailure(failure, DecodeFailure::NotAPicture);
        return std::nullopt;
    }
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) {
        setWebpFailure(failure, DecodeFailure::Unsupported);
        return std::nullopt;
    }
    const VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &config.input);
    if (status != VP8_STATUS_OK) {
        setWebpFailure(failure, webpFailureOf(status));
        return std::nullopt;
    }
    if (config.input.has_animation) {
        setWebpFailure(failure, DecodeFailure::Unsupported);
        return std::nullopt;
    }
    const int width = config.input.width, height = config.input.height;
    // Lossless data is decoded into a plane of the whole picture, and transparency into one of
    // its own, whatever the size asked for.
    const bool keepsWhole = config.input.format != 1 || config.input.has_alpha;
    if (keepsWhole &&
        !webpWithinPixels(std::uint64_t(width), std::uint64_t(height), maximumPixels)) {
        setWebpFailure(failure, DecodeFailure::TooLarge);
        return std::nullopt;
    }
    if (reduction != 2 && reduction != 4 && reduction != 8)
        reduction = 1;
    // The reduced picture's pixel k stands for the stored pixels from k · reduction on, as a
    // JPEG's decoder reduces; a part is cropped from the stored picture at a column and a row
    // the decoder takes as they are (even ones, a multiple of the reduction) and scaled after.
    const auto reduced = [reduction](long long length) {
        return (length + reduction - 1) / reduction;
    };
    long long left = 0, top = 0, right = width, bottom = height;
    if (region) {
        const long long step = std::max(2, reduction);
        const long long x0 = std::clamp<long long>(region->x, 0, reduced(width));
        const long long y0 = std::clamp<long long>(region->y, 0, reduced(height));
        const long long x1 = std::clamp<long long>(
            static_cast<long long>(region->x) + region->width, 0, reduced(width));
        const long long y1 = std::clamp<long long>(
            static_cast<long long>(region->y) + region->height, 0, reduced(height));
        // Nothing of the picture asked for: no fault of the picture's.
        if (x1 <= x0 || y1 <= y0)
            return std::nullopt;
        left = x0 * reduction / step * step;
        top = y0 * reduction / step * step;
        right = std::min<long long>(width, x1 * reduction);
        bottom = std::min<long long>(height, y1 * reduction);
    }
    const int outWidth = int(reduced(right - left)), outHeight = int(reduced(bottom - top));
    if (!webpWithinPixels(std::uint64_t(outWidth), std::uint64_t(outHeight), maximumPixels)) {
        setWebpFailure(failure, DecodeFailure::TooLarge);
        return std::nullopt;
    }
    if (left > 0 || top > 0 || right < width || bottom < height) {
        config.options.use_cropping = 1;
        config.options.crop_left = int(left);
        config.options.crop_top = int(top);
        config.options.crop_width = int(right - left);
        config.options.crop_height = int(bottom - top);
    }
    if (reduction > 1) {
        config.options.use_scaling = 1;
        config.options.scaled_width = outWidth;
        config.options.scaled_height = outHeight;
    }
    // Straight into the picture's own pixels.
    Image image = Image::uninitialised(outWidth, outHeight);
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = image.data();
    config.output.u.RGBA.stride = outWidth * 4;
    config.output.u.RGBA.size = std::size_t(outWidth) * std::size_t(outHeight) * 4;
    const VP8StatusCode decoded = WebPDecode(bytes.data(), bytes.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (decoded != VP8_STATUS_OK) {
        setWebpFailure(failure, webpFailureOf(decoded));
        return std::nullopt;
    }
    if (origin)
        *origin = PixelRect{int(left / reduction), int(top / reduction), outWidth, outHeight};
    return image;
}

}  // namespace graphics
