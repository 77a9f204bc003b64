// Pictures being decoded share a memory budget: past it, an upload's decode waits for the
// others to end, so that a burst of large uploads cannot take the machine's memory; and
// uploads that wait count against the total of what waits, past which they are refused.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

#include "DecodeBudget.h"
#include "LocalServiceTestSupport.h"
#include "RequestBody.h"
#include "ServiceFixture.h"
#include "StoredPicture.h"
#include "WaitingTotal.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"

namespace {

using localservice::DecodeBudget;

// Until `budget` has `count` waiting (the other thread is blocked in take), or `done`.
void untilWaiting(const DecodeBudget& budget, int count, const std::atomic<bool>* done = nullptr) {
    while (budget.waiting() != count && !(done && *done))
        std::this_thread::yield();
}

TEST(DecodeBudgetTest, ASharePastTheBudgetWaitsForOthersToEnd) {
    DecodeBudget budget(100);
    auto first = budget.take(60);
    std::optional<DecodeBudget::Share> second(budget.take(40));
    EXPECT_EQ(budget.taken(), 100u) << "the budget itself fits";
    std::thread third([&] { auto share = budget.take(1); });
    untilWaiting(budget, 1);
    EXPECT_EQ(budget.taken(), 100u);
    second.reset();
    third.join();
    EXPECT_EQ(budget.waiting(), 0);
    EXPECT_EQ(budget.taken(), 60u);
}

TEST(DecodeBudgetTest, AShareLargerThanTheBudgetIsTakenAlone) {
    DecodeBudget budget(100);
    std::optional<DecodeBudget::Share> small(budget.take(1));
    std::thread large([&] {
        auto share = budget.take(1000);
        EXPECT_EQ(budget.taken(), 100u);
    });
    untilWaiting(budget, 1);
    small.reset();
    large.join();
    EXPECT_EQ(budget.taken(), 0u);
}

class DecodeBudgetUploadTest : public localservicetest::ServiceFixture {};

TEST_F(DecodeBudgetUploadTest, AnUploadWaitsWhileTheBudgetIsTaken) {
    auto member = world->signUp("Alice");
    auto& budget = DecodeBudget::pictures();
    std::optional<DecodeBudget::Share> everything(budget.take(budget.capacity()));
    localservicetest::Answer posted;
    std::atomic<bool> answered{false};
    std::thread upload([&] {
        posted = world->postPhoto(member, "waits", R"({"mentionUsers":[]})");
        answered = true;
    });
    untilWaiting(budget, 1, &answered);
    EXPECT_FALSE(answered) << "not answered while the budget is taken";
    everything.reset();
    upload.join();
    EXPECT_TRUE(posted.ok()) << posted.body;
    EXPECT_EQ(budget.taken(), 0u);
}

// A JPEG of noise, `width` × `height`, the same bytes on every run: noise keeps a picture's
// file large, a few bytes a pixel.
std::string noiseJPEG(int width, int height) {
    graphics::Image image(width, height);
    std::uint32_t state = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            for (int c = 0; c < 3; ++c) {
                state = state * 1664525u + 1013904223u;
                p[c] = std::uint8_t(state >> 24);
            }
            p[3] = 255;
        }
    }
    const auto bytes = graphics::encodeJPEG(image, 0.95);
    return std::string(bytes.begin(), bytes.end());
}

// Uploads waiting for the budget count against the total of what waits, each twice its bytes
// (the request's body and the part taken out of it) and at least 1 MiB (the worker it holds):
// up to the total they wait; the one past it is answered busy at once. A small picture counts
// the floor; one past half a MiB counts twice its size.
TEST(DecodeBudgetBusyTest, AnUploadPastTheWaitingTotalIsAnsweredBusyAtOnce) {
    const std::string small = localservicetest::Harness::jpeg(640, 640);
    const std::string large = noiseJPEG(1024, 1024);
    ASSERT_LT(small.size(), 512u * 1024) << "the floor counts for it";
    ASSERT_GT(large.size(), 1024u * 1024) << "its size counts, not the floor";
    constexpr int kWaiting = 3;
    const struct {
        const char* name;
        const std::string& picture;
        std::size_t counted;  // what each waiting upload of it holds
        std::size_t total;    // the service's total of what waits
    } cases[] = {
        // The total itself: three wait.
        {"a small picture counts 1 MiB", small, 1024 * 1024, kWaiting * 1024 * 1024},
        // Room besides for the body of the next one while the gate reads it (a large body
        // refused there is cut off while it is sent), not for what it counts once whole.
        {"a large one twice its bytes", large, 2 * large.size(),
         kWaiting * 2 * large.size() + large.size() + 64 * 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto directory = testsupport::makeTemporaryFolder("budget");
        {
            localservicetest::Harness world(
                directory, 1, false, [&](auto& options) { options.maximumWaitingBytes = c.total; });
            auto member = world.signUp("Alice");
            auto& budget = DecodeBudget::pictures();
            std::optional<DecodeBudget::Share> everything(budget.take(budget.capacity()));
            std::vector<std::thread> uploads;
            uploads.reserve(kWaiting + 1);
            std::vector<localservicetest::Answer> posted(kWaiting + 1);
            std::vector<std::atomic<bool>> answered(kWaiting + 1);
            auto upload = [&](int i) {
                uploads.emplace_back([&, i] {
                    localservicetest::Client client(world.service->port(), world.ownerKey());
                    posted[std::size_t(i)] = client.multipart(
                        "/timelines/post/v2",
                        {{"token", member.token}, {"mentionUserIds", R"({"mentionUsers":[]})"}},
                        "photo", c.picture);
                    answered[std::size_t(i)] = true;
                });
                // Until it waits for the budget, or is answered.
                untilWaiting(budget, i + 1, &answered[std::size_t(i)]);
            };
            for (int i = 0; i < kWaiting; ++i) {
                upload(i);
                EXPECT_FALSE(answered[std::size_t(i)]) << "upload " << i << " waits";
            }
            EXPECT_EQ(world.service->world().waitingTotal().held(), kWaiting * c.counted);
            // One past it.
            upload(kWaiting);
            EXPECT_TRUE(answered[kWaiting]) << "answered at once";
            everything.reset();
            for (auto& thread : uploads)
                thread.join();
            EXPECT_EQ(posted[kWaiting].status, 503) << posted[kWaiting].body;
            EXPECT_EQ(posted[kWaiting].errorCode(), "err.503");
            for (int i = 0; i < kWaiting; ++i)
                EXPECT_TRUE(posted[std::size_t(i)].ok()) << posted[std::size_t(i)].body;
            EXPECT_EQ(world.service->world().waitingTotal().held(), 0u);
        }
        std::filesystem::remove_all(directory);
    }
}

// An upload is checked at an eighth of its size in each direction, a band of rows at a time,
// which is what the budget charges it for: read whole, the largest picture taken would hold 64
// times the pixels.
TEST(DecodeBudgetTest, AnUploadIsCheckedAtAnEighthOfItsSize) {
    const struct {
        int width, height;
        int checkedWidth, checkedHeight;
    } cases[] = {
        {4096, 4096, 512, 512},  // the largest side taken
        {4001, 3001, 501, 376},  // a last part of a block counts as a pixel
    };
    const auto directory = testsupport::makeTemporaryFolder("checked");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const auto bytes = graphics::encodeJPEG(graphics::Image(c.width, c.height), 0.8);
        const std::string content(bytes.begin(), bytes.end());
        const localservice::UploadedFile file{"photo", "photo.jpg", "image/jpeg", content};
        EXPECT_FALSE(localservice::StoredPicture::store(file, directory, "post", {}).empty());
        const auto checked = graphics::lastJpegDecodeSize();
        EXPECT_EQ(checked.width, c.checkedWidth);
        EXPECT_EQ(checked.height, c.checkedHeight);
    }
    std::filesystem::remove_all(directory);
}

}  // namespace
