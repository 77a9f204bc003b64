/*
 * Draws sparkles along the horizontal way a view has just moved. setEffect() stores the view's
 * centre before the move and startEffect() reads it again afterwards; sparklePositions() spreads x
 * values between the two, and each one becomes a delayed anim() call. That call adds an image view
 * to the target and runs a chain of commands that ends by removing it.
 */
#include "app/camera/LightEffect.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <random>

#include "app/uikit/AAMAlphaCommand.h"
#include "app/uikit/AAMAnimationCommand.h"
#include "app/uikit/AAMSelectorCommand.h"
#include "app/uikit/AAMSerialCommand.h"
#include "platform/foundation/Dispatch.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"

namespace {

const char* const kSparkles[] = {"effect_ptn1.PNG", "effect_ptn2.PNG", "effect_ptn3.PNG",
                                 "effect_ptn4.PNG"};

// One source for all effects; while it is empty, uniformPick() uses its own engine.
LightEffect::RandomSource& randomSource() {
    static LightEffect::RandomSource source;
    return source;
}

unsigned uniformPick() {
    if (auto& source = randomSource())
        return source();
    static std::mt19937 engine{std::random_device{}()};
    return static_cast<unsigned>(engine());
}

// Resources are named without their extension; the upper-case one of the sparkles too.
graphics::Image sparkleImage(unsigned pick) {
    // The modulo keeps a pick inside the table: 5 gives index 1, effect_ptn2.
    std::string name = kSparkles[pick % 4];
    return graphics::Image::named(name.substr(0, name.find('.')));
}

}  // namespace

LightEffect::LightEffect() = default;

void LightEffect::setRandomSource(RandomSource source) {
    randomSource() = std::move(source);
}

void LightEffect::setEffect(const std::shared_ptr<ui::View>& selectedFrame,
                            const std::shared_ptr<ui::View>& withTarget) {
    selectedFrame_ = selectedFrame;
    target_ = withTarget;
    // Read here, so the frame must not have moved yet.
    if (selectedFrame_)
        startLoc_ = selectedFrame_->center();
}

std::vector<long> LightEffect::sparklePositions(double start, double destination) {
    std::vector<long> positions;
    if (start > destination) {
        // A long way loses its beginning, not its end: from 500 to 100 the trail starts at 400 and
        // gives 400, 355, 310, 265, 220, 175 and 130.
        if (std::trunc(destination - start) < -kMaximumTrail)
            start = destination + kMaximumTrail;
        for (long x = static_cast<long>(start); x >= destination; x -= static_cast<long>(kStep))
            positions.push_back(x);
    } else {
        // Equal start and destination take this branch too and give a single sparkle.
        if (std::trunc(destination - start) > kMaximumTrail)
            start = destination - kMaximumTrail;
        for (long x = static_cast<long>(start); x <= destination; x += static_cast<long>(kStep))
            positions.push_back(x);
    }
    return positions;
}

void LightEffect::startEffect() {
    if (!selectedFrame_)
        return;
    const graphics::Point destination = selectedFrame_->center();
    char y[64];
    std::snprintf(y, sizeof y, "%f", destination.y);
    const std::string yText = y;
    int h = 1;
    for (long x : sparklePositions(startLoc_.x, destination.x)) {
        std::vector<std::string> point{std::to_string(x), yText};
        // The strong capture needs the effect to be owned by a shared_ptr. Counting from 1 puts
        // the first sparkle at 0.05 s and the third at 0.15 s.
        foundation::dispatch::after(h * kInterval,
                                    [self = shared_from_this(), point] { self->anim(point); });
        ++h;
    }
}

void LightEffect::anim(const std::vector<std::string>& point) {
    if (point.size() < 2 || !target_)
        return;
    const double x = std::strtod(point[0].c_str(), nullptr);
    const double y = std::strtod(point[1].c_str(), nullptr);
    auto image = sparkleImage(uniformPick());
    auto view = std::make_shared<ui::ImageView>(image);
    target_->addSubview(view);
    view->setCenter({x, y});

    auto grow = AAMAnimationCommand::commandWithDuration(
        1.3, 0, ui::ViewAnimationOptionCurveEaseIn, false,
        [view] { view->setTransform(view->transform().scale(1.5, 1.5)); });
    auto fadeIn = AAMAlphaCommand::commandWithTarget(view, 0, 1, 0.3, 0, 0, true);
    auto fadeOut = AAMAlphaCommand::commandWithTarget(view, 1, 0, 1.0, 0, 0, true);
    auto remove = AAMSelectorCommand::commandWithTarget(view, &ui::View::removeFromSuperview);
    // Removal is last in the list, behind the fade-out, so the view is not taken away while still
    // visible.
    auto serial = AAMSerialCommand::commandWithCommands({grow, fadeIn, fadeOut, remove});
    serial->setDelegate(shared_from_this());
    serial->execute();
}
