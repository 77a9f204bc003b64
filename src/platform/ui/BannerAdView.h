#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/ui/View.h"

namespace ui {

class BannerAdView;
class Label;
class ViewController;

// The owner of a banner.
class BannerAdViewDelegate {
  public:
    virtual ~BannerAdViewDelegate() = default;
    // The screen that would present the ad's full-screen pages.
    virtual std::shared_ptr<ViewController> viewControllerForPresentingModalView() = 0;
    virtual void adViewDidReceiveAd(BannerAdView& view) {}
    virtual void adViewDidFailToReceiveAdWithError(BannerAdView& view,
                                                   const foundation::Error& error) {}
};

// A banner of a fixed size for an ad unit. Loading goes through the ad kit, which
// records the request and serves a placeholder; the view then shows the placeholder and
// tells its delegate on the main queue.
class BannerAdView : public View {
  public:
    static constexpr double kStandardWidth = 320;
    static constexpr double kStandardHeight = 50;

    BannerAdView(Size adSize, const std::string& adUnitId);
    explicit BannerAdView(const Rect& frame);

    const std::string& adUnitId() const { return adUnitId_; }
    void setAdUnitId(const std::string& id) { adUnitId_ = id; }
    std::shared_ptr<BannerAdViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<BannerAdViewDelegate>& delegate) {
        delegate_ = delegate;
    }

    void loadAd();
    bool isAdLoaded() const { return loaded_; }
    bool isLoading() const { return loading_; }
    std::shared_ptr<Label> placeholderLabel() const { return placeholder_; }

    void layoutSubviews() override;

  private:
    void setUp();

    std::string adUnitId_;
    std::weak_ptr<BannerAdViewDelegate> delegate_;
    bool loaded_ = false;
    bool loading_ = false;
    std::shared_ptr<Label> placeholder_;
};

}  // namespace ui
