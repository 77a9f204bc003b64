/*
 * Implements a banner view that asks the ad kit for an ad and reports the outcome to its delegate.
 * Both constructors go through setUp, which creates the hidden placeholder label. loadAd marks the
 * view as loading; its completion clears that mark and then either reports the error or reveals
 * the placeholder and reports success.
 */
#include "platform/ui/BannerAdView.h"

#include "platform/kits/AdKit.h"
#include "platform/ui/Label.h"

namespace ui {

BannerAdView::BannerAdView(Size adSize, const std::string& adUnitId)
    : View(Rect(0, 0, adSize.width, adSize.height)), adUnitId_(adUnitId) {
    setUp();
}

// Leaves the ad unit id empty, so it has to be set before loadAd, which passes it on.
BannerAdView::BannerAdView(const Rect& frame) : View(frame) {
    setUp();
}

void BannerAdView::setUp() {
    setBackgroundColor(graphics::Color::white(0.85));
    setClipsToBounds(true);
    placeholder_ = std::make_shared<Label>();
    placeholder_->setText("Ad");
    placeholder_->setTextAlignment(TextAlignment::Center);
    placeholder_->setTextColor(graphics::Color::darkGray());
    placeholder_->setBackgroundColor(std::nullopt);
    placeholder_->setHidden(true);
    addSubview(placeholder_);
}

void BannerAdView::loadAd() {
    loading_ = true;
    // A weak reference keeps a pending request from prolonging the view's life; if the view has
    // gone, the completion does nothing.
    std::weak_ptr<BannerAdView> weak = self<BannerAdView>();
    Size size = bounds().size;
    kits::AdKit::shared().loadBanner(adUnitId_, size.width, size.height,
                                     [weak](const std::optional<foundation::Error>& error) {
                                         auto me = weak.lock();
                                         if (!me)
                                             return;
                                         // Cleared before either delegate call, so a delegate may
                                         // start another load from its callback.
                                         me->loading_ = false;
                                         auto d = me->delegate();
                                         if (error) {
                                             if (d)
                                                 d->adViewDidFailToReceiveAdWithError(*me, *error);
                                             return;
                                         }
                                         me->loaded_ = true;
                                         me->placeholder_->setHidden(false);
                                         me->setNeedsDisplay();
                                         if (d)
                                             d->adViewDidReceiveAd(*me);
                                     });
}

void BannerAdView::layoutSubviews() {
    placeholder_->setFrame(bounds());
}

}  // namespace ui
