/*
 * Loads banner ads through the shared ad kit and checks what the banner and its delegate see on
 * success, on failure and when the banner is destroyed during a load. Results arrive through the
 * run loop, so the tests start a load and then run the loop until the owner has recorded an
 * answer.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kits/AdKit.h"
#include "platform/kits/KitRecorder.h"
#include "platform/ui/BannerAdView.h"
#include "platform/ui/Label.h"

using namespace ui;

namespace {

class Owner : public ViewController, public BannerAdViewDelegate {
  public:
    int received = 0;
    std::vector<long> failures;
    std::shared_ptr<ViewController> viewControllerForPresentingModalView() override {
        return self<ViewController>();
    }
    void adViewDidReceiveAd(BannerAdView&) override { ++received; }
    void adViewDidFailToReceiveAdWithError(BannerAdView&, const foundation::Error& error) override {
        failures.push_back(error.code);
    }
};

class BannerAdViewTest : public uitest::UiFixture {};

TEST_F(BannerAdViewTest, LoadsAPlaceholderThroughTheAdKitAndTellsItsDelegate) {
    // Loading succeeds only once the kit has been started; the other test leaves this out at first
    // to get a failure.
    kits::AdKit::shared().start();
    auto owner = std::make_shared<Owner>();
    auto banner = std::make_shared<BannerAdView>(Size{320, 50}, "f0e1d2c3b4a59687f0e1d2c3b4a59687");
    banner->setDelegate(owner);
    EXPECT_EQ(banner->frame(), Rect(0, 0, 320, 50));
    banner->loadAd();
    EXPECT_TRUE(banner->isLoading());
    // Asserted, not just expected, because the checks below make sense only after the ad has
    // arrived.
    ASSERT_TRUE(runUntil([&] { return owner->received == 1; }));
    EXPECT_TRUE(banner->isAdLoaded());
    EXPECT_FALSE(banner->placeholderLabel()->isHidden());
    auto events = kits::KitRecorder::shared().events("ads");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().call, "loadBanner");
    EXPECT_EQ(events.back().arguments.value("adUnitId", ""), "f0e1d2c3b4a59687f0e1d2c3b4a59687");
    // The screen the banner would present the ad's pages from is the one its owner names.
    ASSERT_TRUE(banner->delegate());
    EXPECT_EQ(banner->delegate()->viewControllerForPresentingModalView(), owner);
}

TEST_F(BannerAdViewTest, AFailedLoadReachesTheDelegateAndAGoneViewHearsNothing) {
    auto owner = std::make_shared<Owner>();
    auto banner = std::make_shared<BannerAdView>(Size{320, 50}, "");
    banner->setDelegate(owner);
    banner->loadAd();  // the kit is not started
    ASSERT_TRUE(runUntil([&] { return !owner->failures.empty(); }));
    EXPECT_FALSE(banner->isAdLoaded());
    // The placeholder shows only for a loaded ad, so after a failure it stays hidden.
    EXPECT_TRUE(banner->placeholderLabel()->isHidden());

    kits::AdKit::shared().start();
    banner->loadAd();
    // Drops the test's only reference while the load is still pending. Running the loop afterwards
    // gives a late answer its chance to arrive, and the owner, still alive, must not be told of
    // it.
    banner.reset();
    foundation::RunLoop::main().runPending();
    EXPECT_EQ(owner->received, 0);
}

}  // namespace
