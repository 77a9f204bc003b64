/*
 * Checks that filters linked in a chain give the same bytes as the same filters run one at a time.
 * The reference reads each output back and pushes it on through a new RawSource, so nothing is
 * pending between two stages; the linked chain is pushed as a whole and read at its end or in the
 * middle. The filters come from Make factories, since both sides need fresh objects with the same
 * settings. The cases cover runs of table filters, saturation among them, blurs and blends that
 * take such outputs, rotation, and an output read by more than one target.
 */
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gpu/GPUImageBoxBlurFilter.h"
#include "platform/gpu/GPUImageBrightnessFilter.h"
#include "platform/gpu/GPUImageContrastFilter.h"
#include "platform/gpu/GPUImageFastBlurFilter.h"
#include "platform/gpu/GPUImageGammaFilter.h"
#include "platform/gpu/GPUImageGaussianBlurFilter.h"
#include "platform/gpu/GPUImageLevelsFilter.h"
#include "platform/gpu/GPUImageMotionBlurFilter.h"
#include "platform/gpu/GPUImageRGBFilter.h"
#include "platform/gpu/GPUImageSaturationFilter.h"
#include "platform/gpu/GPUImageScreenBlendFilter.h"
#include "platform/gpu/GPUImageToneCurveFilter.h"
#include "platform/gpu/GpuTestSupport.h"

using namespace gputest;

namespace {

// A translucent pattern whose width is no multiple of the vector width.
std::shared_ptr<RawSource> source(int w = 37, int h = 5) {
    // Alpha falls by 3 a pixel and wraps: pixel 85 of the default 185 gets 0 and pixel 86 gets
    // 253.
    auto image = pattern(w, h);
    for (int i = 0; i < w * h; ++i)
        image.data()[4 * i + 3] = std::uint8_t(255 - 3 * i);
    return std::make_shared<RawSource>(w, h, image.pixels());
}

using Make = std::function<std::shared_ptr<GPUImageFilter>()>;

// Table kinds with settings that move every channel.
std::vector<Make> tableStages() {
    // The tests pick stages by position: 0 brightness, 1 contrast, 2 levels, 3 tone curve, 4
    // gamma, 5 RGB gains. Keep that order, or change the indices with it.
    return {
        [] {
            auto f = std::make_shared<GPUImageBrightnessFilter>();
            f->setBrightness(0.07f);
            return f;
        },
        [] {
            auto f = std::make_shared<GPUImageContrastFilter>();
            f->setContrast(1.3f);
            return f;
        },
        [] {
            auto f = std::make_shared<GPUImageLevelsFilter>();
            f->setMin(0.1f, 1.4f, 0.9f);
            return f;
        },
        [] {
            auto f = std::make_shared<GPUImageToneCurveFilter>();
            f->setRgbCompositeControlPoints({{0, 0.05}, {0.4, 0.5}, {1, 0.95}});
            return f;
        },
        [] {
            auto f = std::make_shared<GPUImageGammaFilter>();
            f->setGamma(1.7f);
            return f;
        },
        [] {
            auto f = std::make_shared<GPUImageRGBFilter>();
            f->setRed(1.2f);
            f->setBlue(0.8f);
            return f;
        },
    };
}

// The stages one at a time, each output read back and pushed into the next as bytes.
std::vector<graphics::Image> stageByStage(const std::vector<Make>& stages,
                                          GPUImageRotationMode firstRotation, int w = 37,
                                          int h = 5) {
    std::vector<graphics::Image> outputs;
    std::shared_ptr<RawSource> in = source(w, h);
    for (std::size_t i = 0; i < stages.size(); ++i) {
        auto f = stages[i]();
        in->addTarget(f);
        // Only the first stage turns the picture; later ones get it already turned. That is also
        // why the next source takes its size from the output, 5 by 37 after a right turn of 37 by
        // 5.
        if (i == 0)
            f->setInputRotation(firstRotation, 0);
        in->push();
        outputs.push_back(f->imageFromCurrentFramebuffer());
        in = std::make_shared<RawSource>(outputs.back().width(), outputs.back().height(),
                                         outputs.back().pixels());
    }
    return outputs;
}

}  // namespace

TEST(TableStages, ARunOfStagesGivesTheBytesOfEachStageInTurn) {
    for (auto rotation : {kGPUImageNoRotation, kGPUImageRotateRight}) {
        const auto expected = stageByStage(tableStages(), rotation);
        // The same stages linked, read only at the end; then a middle one read afterwards.
        auto in = source();
        std::vector<std::shared_ptr<GPUImageFilter>> chain;
        // last starts as the source and moves on to each new filter, so one loop links the whole
        // chain.
        std::shared_ptr<GPUImageOutput> last = in;
        for (const auto& make : tableStages()) {
            chain.push_back(make());
            last->addTarget(chain.back());
            last = chain.back();
        }
        chain.front()->setInputRotation(rotation, 0);
        in->push();
        // The end is read before the stages inside the chain, and those from back to front, so an
        // early stage is checked after later ones were already read.
        EXPECT_TRUE(chain.back()->imageFromCurrentFramebuffer() == expected.back());
        EXPECT_TRUE(chain[2]->imageFromCurrentFramebuffer() == expected[2]);
        EXPECT_TRUE(chain[1]->imageFromCurrentFramebuffer() == expected[1]);
    }
}

TEST(TableStages, AKindBetweenTablesReadsTheTablesOutput) {
    // brightness, saturation (not a table kind), contrast: against one at a time.
    auto brightness = tableStages()[0];
    auto contrast = tableStages()[1];
    Make saturation = [] {
        auto f = std::make_shared<GPUImageSaturationFilter>();
        f->setSaturation(1.4f);
        return std::static_pointer_cast<GPUImageFilter>(f);
    };
    // Only the last of the three outputs is compared below: an error in how saturation read its
    // input would carry through contrast.
    const auto expected = stageByStage({brightness, saturation, contrast}, kGPUImageNoRotation);
    auto in = source();
    auto b = brightness();
    auto s = saturation();
    auto c = contrast();
    in->addTarget(b);
    b->addTarget(s);
    s->addTarget(c);
    in->push();
    EXPECT_TRUE(c->imageFromCurrentFramebuffer() == expected[2]);
}

TEST(TableStages, WideAndBaselineTablesAgreeOnEveryThreadCount) {
    auto render = [] {
        // 203 is 12 × 16 + 11, so a row does not divide evenly into wide steps.
        auto in = source(203, 61);
        std::shared_ptr<GPUImageOutput> last = in;
        std::shared_ptr<GPUImageFilter> f;
        for (const auto& make : tableStages()) {
            f = make();
            last->addTarget(f);
            last = f;
        }
        in->push();
        return f->imageFromCurrentFramebuffer();
    };
    // This compares the paths only with each other; the bytes themselves are held against single
    // stages in the first test of this suite.
    EXPECT_TRUE(allSame(onEveryPath(render)));
}

TEST(TableStages, KindsThatReadPendingTablesSeeTheTablesOutput) {
    // Table stages, then a kind that applies them as it loads rows: against the tables' output
    // read back and pushed in as bytes.
    const std::vector<Make> kinds = {
        [] {
            auto f = std::make_shared<GPUImageGaussianBlurFilter>();
            f->setBlurSize(1.5f);
            return std::static_pointer_cast<GPUImageFilter>(f);
        },
        [] {
            return std::static_pointer_cast<GPUImageFilter>(
                std::make_shared<GPUImageBoxBlurFilter>());
        },
        [] {
            auto f = std::make_shared<GPUImageFastBlurFilter>();
            f->setBlurPasses(2);
            return std::static_pointer_cast<GPUImageFilter>(f);
        },
        [] {
            auto f = std::make_shared<GPUImageMotionBlurFilter>();
            f->setBlurAngle(30.0f);
            return std::static_pointer_cast<GPUImageFilter>(f);
        },
        [] {
            auto f = std::make_shared<GPUImageSaturationFilter>();
            f->setSaturation(0.6f);
            return std::static_pointer_cast<GPUImageFilter>(f);
        },
    };
    const auto stages = tableStages();
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        for (auto rotation : {kGPUImageNoRotation, kGPUImageRotateLeft}) {
            auto in = source(41, 23);
            auto tables = std::make_shared<GPUImageLevelsFilter>();
            // Levels and RGB gains make two table stages in a row, so the kind's input carries
            // more than one of them.
            tables->setMin(0.1f, 1.4f, 0.9f);
            auto rgb = std::make_shared<GPUImageRGBFilter>();
            rgb->setRed(1.2f);
            auto kind = kinds[k]();
            in->addTarget(tables);
            tables->addTarget(rgb);
            rgb->addTarget(kind);
            // The rotation is on the kind itself, so it has to turn its input and take in the
            // tables' effect together.
            kind->setInputRotation(rotation, 0);
            in->push();
            // The kind is read before rgb, at a point where nothing has yet read the tables'
            // output back.
            const auto got = kind->imageFromCurrentFramebuffer();
            const auto between = rgb->imageFromCurrentFramebuffer();
            // The table stages do not turn the picture, so 41 by 23 still holds; the rotation is
            // set again on the second copy of the kind.
            auto bytes = std::make_shared<RawSource>(41, 23, between.pixels());
            auto again = kinds[k]();
            bytes->addTarget(again);
            again->setInputRotation(rotation, 0);
            bytes->push();
            EXPECT_TRUE(got == again->imageFromCurrentFramebuffer())
                << "kind " << k << ", rotation " << int(rotation);
        }
    }
    // A blend whose overlay has pending tables.
    auto base = source(41, 23);
    auto overlay = source(41, 23);
    auto tables = std::make_shared<GPUImageLevelsFilter>();
    tables->setMin(0.2f, 0.7f, 1.0f);
    auto blend = std::make_shared<GPUImageScreenBlendFilter>();
    overlay->addTarget(tables);
    base->addTarget(blend);
    // Index 1 makes this the overlay; the base is linked without an index.
    tables->addTarget(blend, 1);
    // The overlay goes first, so its pending tables have to last until the base arrives.
    overlay->push();
    base->push();
    const auto got = blend->imageFromCurrentFramebuffer();
    auto bytes =
        std::make_shared<RawSource>(41, 23, tables->imageFromCurrentFramebuffer().pixels());
    auto again = std::make_shared<GPUImageScreenBlendFilter>();
    auto base2 = source(41, 23);
    base2->addTarget(again);
    bytes->addTarget(again, 1);
    bytes->push();
    base2->push();
    EXPECT_TRUE(got == again->imageFromCurrentFramebuffer());
}

TEST(TableStages, PerPixelKindsAmongTablesRunRowByRowWithTheBytesOfEachStageInTurn) {
    // A render's chain: tables, saturation, tables, saturation, tables, then a blur that reads
    // its rows through every pending step. Against each stage read back and pushed into the
    // next as bytes, on every path (one thread, bands on two, each build).
    auto saturation = [](float value) -> Make {
        // The value is captured by copy because the factory is called after saturation(value) has
        // returned.
        return [value] {
            auto f = std::make_shared<GPUImageSaturationFilter>();
            f->setSaturation(value);
            return std::static_pointer_cast<GPUImageFilter>(f);
        };
    };
    const Make blur = [] {
        auto f = std::make_shared<GPUImageGaussianBlurFilter>();
        f->setBlurSize(2.0f);
        return std::static_pointer_cast<GPUImageFilter>(f);
    };
    const auto tables = tableStages();
    // The table stages stand in runs of two before each saturation and before the blur: 0 and 1, 5
    // and 0, 2 and 3. Brightness appears twice, as two separate filters, since each call of a
    // factory makes a new one.
    const std::vector<Make> stages = {tables[0], tables[1], saturation(1.3f),
                                      tables[5], tables[0], saturation(0.55f),
                                      tables[2], tables[3], blur};
    const int w = 203, h = 61;
    const auto expected = stageByStage(stages, kGPUImageNoRotation, w, h);
    // Declared outside render, so the filters of the last path are still alive for the stage
    // checks after it.
    std::vector<std::shared_ptr<GPUImageFilter>> chain;
    auto render = [&] {
        auto in = source(w, h);
        // Drops the filters of the path before, so the indices below match those of stages.
        chain.clear();
        std::shared_ptr<GPUImageOutput> last = in;
        for (const auto& make : stages) {
            chain.push_back(make());
            last->addTarget(chain.back());
            last = chain.back();
        }
        in->push();
        return chain.back()->imageFromCurrentFramebuffer();
    };
    const auto results = onEveryPath(render);
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_TRUE(results[i] == expected.back()) << "path " << i;
    // The stages between, read afterwards: their own bytes.
    for (std::size_t i = 0; i + 1 < stages.size(); ++i)
        EXPECT_TRUE(chain[i]->imageFromCurrentFramebuffer() == expected[i]) << "stage " << i;
    // The last stage per pixel, read back.
    auto in = source(w, h);
    // In the chain above the blur takes in the pending steps; this one ends in a table stage, so
    // the read-back itself has to give the effect of saturation and the tone curve.
    auto first = saturation(1.3f)();
    auto second = tables[3]();
    in->addTarget(first);
    first->addTarget(second);
    in->push();
    EXPECT_TRUE(second->imageFromCurrentFramebuffer() ==
                stageByStage({saturation(1.3f), tables[3]}, kGPUImageNoRotation, w, h).back());
}

TEST(TableStages, APerPixelStageReadByManyGivesEachItsBytes) {
    // Saturation read by a blur and then by a blend, against its output pushed in as bytes.
    const int w = 67, h = 29;
    auto in = source(w, h);
    auto saturation = std::make_shared<GPUImageSaturationFilter>();
    saturation->setSaturation(1.6f);
    auto blur = std::make_shared<GPUImageGaussianBlurFilter>();
    auto blend = std::make_shared<GPUImageScreenBlendFilter>();
    in->addTarget(saturation);
    saturation->addTarget(blur);
    saturation->addTarget(blend);
    // The saturation output is the blend's base and the untouched source its overlay, so one push
    // reaches both inputs.
    in->addTarget(blend, 1);
    in->push();
    const auto gotBlur = blur->imageFromCurrentFramebuffer();
    const auto gotBlend = blend->imageFromCurrentFramebuffer();

    // Saturation is read back only now, after both of its targets, so this read cannot have helped
    // them.
    auto bytes =
        std::make_shared<RawSource>(w, h, saturation->imageFromCurrentFramebuffer().pixels());
    auto blurAgain = std::make_shared<GPUImageGaussianBlurFilter>();
    auto blendAgain = std::make_shared<GPUImageScreenBlendFilter>();
    // The same pixels as the first source, but pushed on their own: the base now comes from bytes,
    // so each input of the blend needs its own push.
    auto overlay = source(w, h);
    bytes->addTarget(blurAgain);
    bytes->addTarget(blendAgain);
    overlay->addTarget(blendAgain, 1);
    bytes->push();
    overlay->push();
    EXPECT_TRUE(gotBlur == blurAgain->imageFromCurrentFramebuffer());
    EXPECT_TRUE(gotBlend == blendAgain->imageFromCurrentFramebuffer());
}
