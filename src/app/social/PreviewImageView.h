#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WindowOverlay.h"

namespace ui {
class TapGestureRecognizer;
}
class ImageScrollView;

// The full-screen photo viewer over the application's window: a dimmed ground and the
// images side by side in a paging strip, each zoomable (pinch, double tap) up to three
// times, the whole closed by a single tap. URLs given with the images replace them when
// they arrive. One preview is the current one at a time. Escape and Alt+Left close it as the
// tap does (ui::WindowOverlay).
class PreviewImageView : public ui::View, public ui::ScrollViewDelegate, public ui::WindowOverlay {
  public:
    static constexpr double kPageGap = 10;
    static constexpr double kMaximumZoomScale = 3.0;

    // Nothing for an empty list.
    static void showWithImages(const std::vector<graphics::Image>& images);
    static void showWithImages(const std::vector<graphics::Image>& images,
                               const std::vector<std::string>& withURLs);
    static void dismiss();
    // The preview on screen, if any.
    static std::shared_ptr<PreviewImageView> current();

    explicit PreviewImageView(const ui::Rect& frame);

    void show();
    void remove();
    void showImages();
    void tapHandler(const std::shared_ptr<ui::TapGestureRecognizer>& recognizer);
    static ui::Rect zoomRectForScrollView(const ui::ScrollView& scrollView, double withScale,
                                          ui::Point withCenter);
    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView& scrollView) override;
    bool closeOverlay() override;
    bool isOverlayClosing() const override { return closing_; }
    // Closing it shows the screen it was opened on again.
    bool closingGoesBack() const override { return true; }

    const std::shared_ptr<ui::View>& bgView() const { return bgView_; }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::vector<std::shared_ptr<ImageScrollView>>& scrollViews() const {
        return scrollViews_;
    }
    void setImages(std::vector<graphics::Image> images) { images_ = std::move(images); }
    void setUrls(std::vector<std::string> urls) { urls_ = std::move(urls); }

  private:
    std::shared_ptr<ui::View> bgView_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::vector<std::shared_ptr<ImageScrollView>> scrollViews_;
    std::vector<graphics::Image> images_;
    std::vector<std::string> urls_;
    bool closing_ = false;
};
