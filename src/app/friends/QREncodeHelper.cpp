#include "app/friends/QREncodeHelper.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "app/friends/QREncoder.h"
#include "platform/graphics/Image.h"

std::optional<graphics::Image> QREncodeHelper::qrMakeImageWithLevel(
    int level, int withVersion, const std::optional<std::string>& WithString) {
    if (!WithString || WithString->empty())
        return std::nullopt;
    const std::string& text = *WithString;
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0x80) == 0;
    });
    auto encoder = std::make_unique<QREncoder>();
    if (!encoder->encodeData(level, withVersion, 1, -1, text.data(), static_cast<int>(text.size()),
                             false, !ascii))
        return std::nullopt;
    const int size = encoder->symbolSize;
    const int pixels = size * kModulePixels;
    graphics::Image image(pixels, pixels, 1.0);
    std::uint8_t* data = image.data();
    std::memset(data, 0xFF, static_cast<std::size_t>(pixels) * pixels * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (!encoder->moduleMatrix[x][y])
                continue;
            for (int py = y * kModulePixels; py < (y + 1) * kModulePixels; ++py) {
                std::uint8_t* row =
                    data + (static_cast<std::size_t>(py) * pixels + x * kModulePixels) * 4;
                for (int px = 0; px < kModulePixels; ++px) {
                    row[px * 4] = row[px * 4 + 1] = row[px * 4 + 2] = 0;
                    row[px * 4 + 3] = 0xFF;
                }
            }
        }
    }
    return image;
}
