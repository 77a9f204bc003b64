/*
 * Holds a rendered picture against a stored PNG and turns the outcome into a gtest result. The
 * reference is rewritten from the shot when asked, then decoded, checked for size and walked row
 * by row, counting the pixels beyond the tolerance. Each failure returns at once with its own
 * message.
 */
#include "support/Screenshots.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

#include "platform/graphics/ImageIO.h"
#include "support/Fixtures.h"

namespace testsupport {

namespace {

bool write(const graphics::Image& image, const std::filesystem::path& path) {
    auto bytes = graphics::encodePNG(image);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace

::testing::AssertionResult matchesScreenshot(const graphics::Image& shot, const std::string& name) {
    auto reference = fixturePath("screenshots") / name;
    // The variable's mere presence counts, whatever its value. A rewritten reference is still
    // decoded and compared below.
    if (std::getenv("LIRVANE_UPDATE_SCREENSHOTS") && !write(shot, reference))
        return ::testing::AssertionFailure() << "cannot write " << reference;
    auto expected = graphics::decodeImageFile(reference);
    if (!expected)
        return ::testing::AssertionFailure() << "missing reference " << reference;
    if (shot.width() != expected->width() || shot.height() != expected->height()) {
        return ::testing::AssertionFailure()
               << "size " << shot.width() << "x" << shot.height() << ", reference "
               << expected->width() << "x" << expected->height();
    }
    // Most rows come out byte for byte as in the reference: only the others are walked.
    const std::size_t stride = shot.stride();
    const std::uint8_t* const shotBytes = shot.data();
    const std::uint8_t* const expectedBytes = std::as_const(*expected).data();
    long off = 0;
    int worst = 0;
    for (int y = 0; stride != 0 && y < shot.height(); ++y) {
        const std::uint8_t* a = shotBytes + stride * std::size_t(y);
        const std::uint8_t* b = expectedBytes + stride * std::size_t(y);
        // The comparison spans the whole stride but the walk only four bytes per pixel, so a
        // difference past the last pixel is not counted.
        if (std::memcmp(a, b, stride) == 0)
            continue;
        for (int x = 0; x < shot.width(); ++x, a += 4, b += 4) {
            int d = 0;
            for (int c = 0; c < 4; ++c)
                d = std::max(d, std::abs(int(a[c]) - int(b[c])));
            worst = std::max(worst, d);
            // A pixel counts once, by its worst channel; a difference of exactly 16 still passes.
            if (d > 16)
                ++off;
        }
    }
    // Whole-number division sets the limit: a 400x300 picture passes with 600 such pixels and
    // fails with 601; below 200 pixels none is allowed.
    if (off > long(shot.width()) * shot.height() / 200) {
        return ::testing::AssertionFailure()
               << off << " pixels differ from " << name << " (worst by " << worst << ")";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace testsupport
