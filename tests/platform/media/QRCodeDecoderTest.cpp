#include <gtest/gtest.h>

#include "support/Fixtures.h"

#include "platform/graphics/ImageIO.h"
#include "platform/media/QRCodeDecoder.h"
#include "platform/media/ZXingModule.h"

using media::QRCodeDecoder;

namespace {

graphics::Image reference() {
    auto image = graphics::decodeImageFile(testsupport::fixturePath("qr/hello.png"));
    EXPECT_TRUE(image);
    return image ? *image : graphics::Image();
}

TEST(QRCodeDecoderTest, ReadsTheReferenceSymbol) {
    std::string error;
    const auto symbols = QRCodeDecoder::decode(reference(), &error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0].format, "QRCode");
    EXPECT_EQ(symbols[0].text, "hello");
    EXPECT_FALSE(symbols[0].ecLevel.empty());
}

TEST(QRCodeDecoderTest, ReadsASymbolInsideALargerFrame) {
    const auto code = reference();
    graphics::Image frame(320, 240);
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            auto* p = frame.pixel(x, y);
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(180 + (x + y) % 40);
            p[3] = 255;
        }
    }
    for (int y = 0; y < code.height(); ++y) {
        for (int x = 0; x < code.width(); ++x) {
            std::copy_n(code.pixel(x, y), 4, frame.pixel(x + 150, y + 60));
        }
    }
    const auto symbols = QRCodeDecoder::decode(frame);
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0].text, "hello");
}

TEST(QRCodeDecoderTest, NoCodeGivesNoSymbols) {
    graphics::Image blank(64, 64);
    EXPECT_TRUE(QRCodeDecoder::decode(blank).empty());  // transparent: white paper
    EXPECT_TRUE(QRCodeDecoder::decode(graphics::Image()).empty());
    auto damaged = reference();
    for (int y = 0; y < damaged.height() / 2; ++y) {
        for (int x = 0; x < damaged.width(); ++x) {
            damaged.pixel(x, y)[0] = damaged.pixel(x, y)[1] = damaged.pixel(x, y)[2] = 0;
        }
    }
    EXPECT_TRUE(QRCodeDecoder::decode(damaged).empty());
}

TEST(QRCodeDecoderTest, AReaderModuleThatCannotBeUsedGivesTheReason) {
    media::ZXingModule module;
    std::string error;
    EXPECT_FALSE(media::ZXingModule::load("/nonexistent/liblirvane-zxing.so", &module, &error));
    EXPECT_NE(error.find("the QR Code reader cannot be loaded: "), std::string::npos) << error;
    EXPECT_NE(error.find("/nonexistent/liblirvane-zxing.so"), std::string::npos) << error;
    EXPECT_FALSE(media::ZXingModule::load("libc.so.6", &module, &error));
    EXPECT_EQ(error, "libc.so.6 has no lirvane_zxing_read_qr");
}

}  // namespace
