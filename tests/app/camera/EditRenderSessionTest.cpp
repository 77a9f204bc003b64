#include "app/camera/EditRenderSession.h"

#include <future>
#include <mutex>
#include <sstream>

#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "app/camera/FilterOperationRenderer.h"
#include "app/filters/LirvaneFilterOperation.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Shared.h"
#include "platform/gpu/GPUImageContext.h"
#include "support/TestFixture.h"

namespace {

using Choice = EditRenderSession::Choice;
using Job = EditRenderSession::Job;
using Image = EditRenderSession::Image;

Image pictureOfSide(int side, std::uint8_t shade = 120) {
    graphics::Image image(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            auto* p = image.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(shade + x * 4);
            p[1] = static_cast<std::uint8_t>(60 + y * 5);
            p[2] = 200;
            p[3] = 255;
        }
    }
    return std::make_shared<const graphics::Image>(std::move(image));
}

// Queues the jobs; the test plays the worker.
struct FakeRenderer final : EditRenderSession::Renderer {
    struct Entry {
        Job job;
        Done done;
    };
    std::vector<Entry> queued;
    std::vector<Job> rendered;
    int cancels = 0;

    void enqueue(Job job, Done done) override {
        queued.push_back({std::move(job), std::move(done)});
    }
    void cancelAll() override { ++cancels; }
    void renderNow(Job job, Done done) override {
        rendered.push_back(job);
        done(job.source);
    }
};

// The main thread's queue, drained when the test says so; a hop may be held back to arrive
// after later ones.
struct FakeMain {
    std::vector<std::function<void()>> queue;
    bool holdNext = false;
    std::function<void()> held;

    void post(std::function<void()> work) {
        if (std::exchange(holdNext, false))
            held = std::move(work);
        else
            queue.push_back(std::move(work));
    }
    void drain() {
        while (!queue.empty()) {
            auto work = std::move(queue.front());
            queue.erase(queue.begin());
            work();
        }
    }
};

struct Rig {
    std::shared_ptr<FakeRenderer> renderer = std::make_shared<FakeRenderer>();
    FakeMain main;
    std::vector<int> shown;
    std::shared_ptr<EditRenderSession> session;

    Rig() {
        EditRenderSession::Ports ports;
        ports.renderer = renderer;
        ports.display = [this](const graphics::Image& image) { shown.push_back(image.width()); };
        ports.toMain = [this](std::function<void()> work) { main.post(std::move(work)); };
        session = std::make_shared<EditRenderSession>(std::move(ports));
        session->setSource(pictureOfSide(120));
        session->makeWorkingCopy();
    }
    // The worker finishes request `number`'s preview or full render with a picture of the
    // job's size.
    void finish(int number, bool preview) {
        const std::size_t index = static_cast<std::size_t>((number - 1) * 2 + (preview ? 0 : 1));
        ASSERT_LT(index, renderer->queued.size());
        auto& entry = renderer->queued[index];
        ASSERT_EQ(entry.job.preview, preview);
        entry.done(entry.job.source);
    }
};

class EditRenderSessionTest : public testsupport::Fixture {};

TEST_F(EditRenderSessionTest, OnlyTheNewestRequestReachesTheScreen) {
    struct Case {
        const char* script;
        std::vector<int> shown;  // widths: 90 the preview, 120 the whole photo
        int cancels;
    };
    // R: a new request; pN/fN: the worker finishes request N's preview/full render; m: the
    // main thread runs what was handed to it; h: the next hand-over is held back, r: it
    // arrives; x: the session goes away.
    const Case cases[] = {
        {"R p1 m f1 m", {90, 120}, 1},
        {"R p1 f1 m", {90, 120}, 1},
        // The full render was done before the preview finished: the preview is not handed.
        {"R f1 p1 m", {120}, 1},
        // The preview was on its way when its full render was shown: dropped.
        {"R h p1 f1 m r m", {120}, 1},
        // A full render that fails leaves the preview.
        {"R p1 m", {90}, 1},
        // A new request while the first is in flight: the first's pictures are dropped.
        {"R p1 m R f1 p2 f2 m", {90, 90, 120}, 2},
        {"R R p1 f1 p2 f2 m", {90, 120}, 2},
        {"R p1 R m f2 m", {120}, 2},
        {"R p1 x m", {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        Rig rig;
        std::istringstream steps(c.script);
        std::string step;
        while (steps >> step) {
            if (step == "R")
                EXPECT_TRUE(rig.session->render());
            else if (step == "m")
                rig.main.drain();
            else if (step == "h")
                rig.main.holdNext = true;
            else if (step == "r")
                rig.main.queue.push_back(std::exchange(rig.main.held, nullptr));
            else if (step == "x")
                rig.session.reset();
            else
                rig.finish(std::stoi(step.substr(1)), step[0] == 'p');
        }
        EXPECT_EQ(rig.shown, c.shown);
        EXPECT_EQ(rig.renderer->cancels, c.cancels);
    }
}

TEST_F(EditRenderSessionTest, WithoutAPhotoNothingIsQueued) {
    for (const bool workingCopy : {false, true}) {
        Rig rig;
        rig.session->setSource(nullptr);
        if (workingCopy)
            rig.session->makeWorkingCopy();
        EXPECT_FALSE(rig.session->render());
        EXPECT_TRUE(rig.renderer->queued.empty());
        EXPECT_EQ(rig.renderer->cancels, 0);
    }
    Rig rig;
    rig.session->setSource(nullptr);
    rig.session->setSource(pictureOfSide(120));
    EXPECT_FALSE(rig.session->render());  // no working copy yet
    rig.session->makeWorkingCopy();
    ASSERT_TRUE(rig.session->workingCopy());
    EXPECT_EQ(rig.session->workingCopy()->width(), EditRenderSession::kWorkingSide);
    EXPECT_TRUE(rig.session->render());
}

TEST_F(EditRenderSessionTest, WhatTheJobsCarry) {
    auto a = editortest::makeFilter({1, "A", 3});
    auto b = editortest::makeFilter({2, "B", 2});
    Rig rig;
    const EditRenderSession::Blur blur{1, 0.3f, {0.5, 0.4}, 2, 0, 0.2f};
    rig.session->setBlur(blur);
    rig.session->setFrame("frame_01.png");
    rig.session->select({{1, 2}, a});
    rig.session->colorParamsForSelectedFilter().setRed(1.5f);

    struct Case {
        const char* name;
        std::optional<Choice> rendered;  // none: the selection
        FilterKey key;
        const LirvaneFilter* filter;
    };
    const Case cases[] = {
        {"the selection", std::nullopt, {1, 2}, a.get()},
        {"another look keeps the selection's colours", Choice{{2, 1}, b}, {2, 1}, b.get()},
        {"no filter", Choice{}, {-1, 0}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig.renderer->queued.clear();
        ASSERT_TRUE(c.rendered ? rig.session->render(*c.rendered) : rig.session->render());
        ASSERT_EQ(rig.renderer->queued.size(), 2u);
        const auto& preview = rig.renderer->queued[0].job;
        const auto& full = rig.renderer->queued[1].job;
        for (const auto* job : {&preview, &full}) {
            EXPECT_EQ(job->choice.key, c.key);
            EXPECT_EQ(job->choice.filter.get(), c.filter);
            ASSERT_TRUE(job->color);
            EXPECT_FLOAT_EQ(job->color->red(), 1.5f);
            EXPECT_EQ(job->blurSizeScale, 1);
        }
        EXPECT_TRUE(preview.preview);
        EXPECT_EQ(preview.source, rig.session->workingCopy());
        EXPECT_FALSE(preview.blur);
        EXPECT_FALSE(preview.frame);
        EXPECT_FALSE(full.preview);
        EXPECT_EQ(full.source, rig.session->source());
        ASSERT_TRUE(full.blur);
        EXPECT_EQ(full.blur->type, 1u);
        EXPECT_FLOAT_EQ(full.blur->size, 2);
        EXPECT_EQ(full.frame, std::optional<std::string>("frame_01.png"));
    }

    // Colours belong to their filter: another selection has none until adjusted.
    rig.session->select({{2, 0}, b});
    EXPECT_EQ(rig.session->selectedColorParams(), nullptr);
    rig.session->select({{1, 0}, a});
    ASSERT_NE(rig.session->selectedColorParams(), nullptr);
    rig.session->clearColorSettings();
    EXPECT_EQ(rig.session->selectedColorParams(), nullptr);

    // The finish render: the blur strength scaled from the 320-point view to the photo.
    graphics::Image finished;
    rig.session->renderFinal(*pictureOfSide(64), {{2, 1}, b},
                             [&](const graphics::Image& image) { finished = image; });
    ASSERT_EQ(rig.renderer->rendered.size(), 1u);
    const auto& job = rig.renderer->rendered[0];
    EXPECT_FLOAT_EQ(job.blurSizeScale, 64 * 0.5f / 320);
    EXPECT_EQ(job.choice.filter, b);
    EXPECT_TRUE(finished.empty());  // on a later main-thread turn
    rig.main.drain();
    EXPECT_EQ(finished.width(), 64);
}

// A turned photo is turned once for each rotation: every render of it gets the same pictures,
// so that what the looks compute from a photo is kept for them (a new copy each time made the
// looks compute it at every render).
TEST_F(EditRenderSessionTest, ATurnedPhotoIsTurnedOnceForEachRotation) {
    Rig rig;
    auto sources = [&] {
        rig.renderer->queued.clear();
        EXPECT_TRUE(rig.session->render(Choice{}));
        EXPECT_EQ(rig.renderer->queued.size(), 2u);
        return std::pair{rig.renderer->queued[0].job.source, rig.renderer->queued[1].job.source};
    };
    const auto unturned = sources();
    EXPECT_EQ(unturned.first, rig.session->workingCopy());
    EXPECT_EQ(unturned.second, rig.session->source());

    rig.session->setRotation(90);
    const auto turned = sources();
    EXPECT_NE(turned.second, rig.session->source());
    // The top-left corner went to the top right.
    EXPECT_EQ(turned.second->pixel(119, 0)[0], rig.session->source()->pixel(0, 0)[0]);
    EXPECT_EQ(sources(), turned);

    rig.session->setRotation(180);
    const auto halfway = sources();
    EXPECT_NE(halfway.second, turned.second);
    EXPECT_EQ(sources(), halfway);

    // Another photo is turned afresh.
    rig.session->setSource(pictureOfSide(120, 30));
    rig.session->makeWorkingCopy();
    const auto another = sources();
    EXPECT_NE(another.second, halfway.second);
    EXPECT_EQ(another.second->pixel(119, 119)[0], rig.session->source()->pixel(0, 0)[0]);
}

// The real renderer with small pictures.
class FilterOperationRendererTest : public testsupport::Fixture {
  protected:
    void TearDown() override {
        GPUImageContext::waitForProcessingQueue();
        Fixture::TearDown();
    }
    static Image renderNow(FilterOperationRenderer& renderer, const Job& job) {
        Image result;
        renderer.renderNow(job, [&](const Image& image) { result = image; });
        return result;
    }
    // The render as the filter list's index path gives it.
    static graphics::Image byIndexPath(const Image& source, long section, long row) {
        auto operation = std::make_shared<LirvaneFilterOperation>(
            source, ui::IndexPath::indexPathForRow(row, section));
        graphics::Image result;
        operation->setCompleteHandler([&](const LirvaneFilterOperation::Image& image) {
            if (image)
                result = *image;
        });
        operation->start();
        return result;
    }
};

TEST_F(FilterOperationRendererTest, RendersTheResolvedLook) {
    editortest::installFilters(editortest::standardList());
    auto& manager = FiltersManager::sharedManager();
    const auto ornaments = manager.filters()[3];  // three variants
    const auto plain = manager.filters()[2];
    FilterOperationRenderer renderer;
    const auto source = pictureOfSide(24);

    ColorParams warmer;
    warmer.setRed(1.4f);
    struct Case {
        const char* name;
        Choice choice;
        std::optional<ColorParams> color;
        long section;  // of the same look in the list
    };
    const Case cases[] = {
        {"variant 0", {{4, 0}, ornaments}, std::nullopt, 3},
        {"variant 2", {{4, 2}, ornaments}, std::nullopt, 3},
        {"variant 1 with warmer colours", {{4, 1}, ornaments}, warmer, 3},
    };
    std::vector<graphics::Image> results;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Job job;
        job.source = source;
        job.choice = c.choice;
        job.color = c.color;
        auto image = renderNow(renderer, job);
        ASSERT_TRUE(image);
        if (!c.color) {
            EXPECT_EQ(*image, byIndexPath(source, c.section, c.choice.key.variant));
        }
        EXPECT_NE(*image, *source);
        for (const auto& earlier : results)
            EXPECT_NE(*image, earlier);
        results.push_back(*image);
    }

    // The plain filter without adjustments hands the very source over.
    Job untouched;
    untouched.source = source;
    untouched.choice = {{3, 0}, plain};
    EXPECT_EQ(renderNow(renderer, untouched), source);

    // The list changes under the render (a merge, another instance): the job's filter
    // still renders, while the index path now finds nothing there.
    Job job;
    job.source = source;
    job.choice = {{4, 2}, ornaments};
    manager.setFilters({});
    foundation::Shared<FiltersManager>::reset();
    FiltersManager::sharedManager().setFilters({});
    auto image = renderNow(renderer, job);
    ASSERT_TRUE(image);
    EXPECT_EQ(*image, results[1]);
    EXPECT_EQ(byIndexPath(source, 3, 2), *source);
}

TEST_F(FilterOperationRendererTest, QueuedRendersRunOneAtATimePreviewFirst) {
    editortest::installFilters(editortest::standardList());
    const auto ornaments = FiltersManager::sharedManager().filters()[3];
    FilterOperationRenderer renderer;
    // Holds the queue until both are in.
    auto hold = [&renderer] {
        auto gate = std::make_shared<std::promise<void>>();
        renderer.operationQueue().addOperationWithBlock(
            [opened = gate->get_future().share()] { opened.wait(); });
        return gate;
    };
    auto gate = hold();
    std::vector<std::string> order;
    std::mutex lock;
    for (const bool preview : {false, true}) {
        Job job;
        job.source = pictureOfSide(preview ? 12 : 24);
        job.choice = {{4, 0}, ornaments};
        job.preview = preview;
        renderer.enqueue(job, [&, preview](const Image& image) {
            std::lock_guard guard(lock);
            order.push_back(std::string(preview ? "preview " : "full ") +
                            std::to_string(image ? image->width() : 0));
        });
    }
    gate->set_value();
    renderer.operationQueue().waitUntilAllOperationsAreFinished();
    EXPECT_EQ(order, (std::vector<std::string>{"preview 12", "full 24"}));

    // Cancelled before they ran: nothing is handed over.
    gate = hold();
    Job job;
    job.source = pictureOfSide(24);
    job.choice = {{4, 0}, ornaments};
    renderer.enqueue(job, [&](const Image&) { order.push_back("cancelled"); });
    renderer.cancelAll();
    gate->set_value();
    renderer.operationQueue().waitUntilAllOperationsAreFinished();
    EXPECT_EQ(order.size(), 2u);
}

}  // namespace
