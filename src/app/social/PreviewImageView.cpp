/*
 * Shows pictures over the application's window and takes them down again. showWithImages creates
 * the view, fills it, puts it on the window and starts the fade of the dark ground; when that fade
 * ends, showImages builds one zoomable page per image and starts loading the URLs. remove() runs
 * the way back: it fades everything out and then takes the pages, the strip, the ground and the
 * view itself apart. The animation callbacks hold the view weakly, so they do nothing once it is
 * gone.
 */
#include "app/social/PreviewImageView.h"

#include "app/social/ImageScrollView.h"
#include "platform/foundation/Shared.h"
#include "platform/net/WebImageManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

namespace {

// The preview on screen.
std::weak_ptr<PreviewImageView>& currentPreview() {
    // A weak pointer leaves ownership with the window: once the view is destroyed, current()
    // returns null without further bookkeeping.
    static std::weak_ptr<PreviewImageView> preview;
    return preview;
}

}  // namespace

void PreviewImageView::showWithImages(const std::vector<graphics::Image>& images) {
    showWithImages(images, {});
}

void PreviewImageView::showWithImages(const std::vector<graphics::Image>& images,
                                      const std::vector<std::string>& withURLs) {
    if (images.empty())
        return;
    auto delegate = ui::Application::sharedApplication().delegate();
    auto window = delegate ? delegate->window() : nullptr;
    if (!window)
        return;
    auto preview = std::make_shared<PreviewImageView>(window->bounds());
    // An older preview is not closed here; it just stops being the one that current() returns and
    // dismiss() closes.
    currentPreview() = preview;
    // The images and URLs must be in place before show(), because showImages reads both when the
    // fade ends.
    preview->setImages(images);
    preview->setUrls(withURLs);
    window->addSubview(preview);
    preview->show();
}

void PreviewImageView::dismiss() {
    if (auto preview = current())
        preview->remove();
}

std::shared_ptr<PreviewImageView> PreviewImageView::current() {
    return currentPreview().lock();
}

PreviewImageView::PreviewImageView(const ui::Rect& frame) : ui::View(frame) {
    setAccessibilityLabel(std::string("Photo preview"));
    const ui::Rect bounds = this->bounds();
    bgView_ = std::make_shared<ui::View>(bounds);
    bgView_->setBackgroundColor(graphics::Color::black().withAlpha(0.8));
    bgView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                 ui::ViewAutoresizingFlexibleHeight);
    // The view's alpha runs from 0 to 1 while the colour keeps its own 0.8, so the ground ends at
    // 80 percent black.
    bgView_->setAlpha(0);
    addSubview(bgView_);
    // Paging moves by the strip's own width, so the strip is one gap wider than the screen. With a
    // width of 320 the pages start at 0, 330 and 660, and the gap of 10 lies beyond the right edge
    // while a page is at rest.
    scrollView_ = std::make_shared<ui::ScrollView>(
        ui::Rect(bounds.x(), bounds.y(), bounds.width() + kPageGap, bounds.height()));
    scrollView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                     ui::ViewAutoresizingFlexibleHeight);
    scrollView_->setBackgroundColor(graphics::Color::clear());
    scrollView_->setPagingEnabled(true);
    addSubview(scrollView_);
}

void PreviewImageView::show() {
    std::weak_ptr<PreviewImageView> weak = self<PreviewImageView>();
    ui::View::animateWithDuration(
        0.3,
        [weak] {
            if (auto self = weak.lock())
                self->bgView_->setAlpha(1);
        },
        [weak](bool) {
            if (auto self = weak.lock())
                self->showImages();
        });
}

bool PreviewImageView::closeOverlay() {
    // A second close request during the fade is refused, so the fade is not started twice from
    // here.
    if (closing_)
        return false;
    remove();
    return true;
}

void PreviewImageView::remove() {
    closing_ = true;
    std::weak_ptr<PreviewImageView> weak = self<PreviewImageView>();
    ui::View::animateWithDuration(
        0.3,
        [weak] {
            auto self = weak.lock();
            if (!self)
                return;
            // remove() can be called again on a view whose parts are already reset, hence the
            // checks here and below.
            if (self->bgView_)
                self->bgView_->setAlpha(0);
            if (self->scrollView_)
                self->scrollView_->setAlpha(0);
        },
        [weak](bool) {
            // This strong pointer keeps the view alive to the end of the block, even when
            // removeFromSuperview drops the last other owner.
            auto self = weak.lock();
            if (!self)
                return;
            for (const auto& page : self->scrollViews_) {
                // Removing a recogniser changes the page's list, so the loop walks a copy. The
                // recognisers were given this view as a plain pointer and are detached before it
                // goes.
                for (const auto& recognizer : std::vector(page->gestureRecognizers()))
                    page->removeGestureRecognizer(recognizer);
                page->removeFromSuperview();
            }
            self->scrollViews_.clear();
            if (self->scrollView_)
                self->scrollView_->removeFromSuperview();
            self->scrollView_.reset();
            if (self->bgView_)
                self->bgView_->removeFromSuperview();
            self->bgView_.reset();
            self->images_.clear();
            self->urls_.clear();
            self->removeFromSuperview();
            // A newer preview stays the current one.
            if (currentPreview().lock() == self)
                currentPreview().reset();
        });
}

void PreviewImageView::showImages() {
    // The strip is already gone when the preview was closed before its opening fade ended.
    if (!scrollView_)
        return;
    scrollView_->setAlpha(0);
    scrollViews_.clear();
    const ui::Rect bounds = this->bounds();
    const double W = bounds.width();
    const double H = bounds.height();
    auto self = this->self<PreviewImageView>();
    for (std::size_t i = 0; i < images_.size(); ++i) {
        auto page = std::make_shared<ImageScrollView>(
            ui::Rect(static_cast<double>(i) * (W + kPageGap), bounds.y(), W, H));
        // As the page's delegate, this view answers viewForZoomingInScrollView, which names the
        // picture a pinch scales.
        page->setDelegate(self);
        page->setMinimumZoomScale(1.0);
        page->setMaximumZoomScale(kMaximumZoomScale);
        page->setShowsHorizontalScrollIndicator(false);
        page->setShowsVerticalScrollIndicator(false);
        page->setClipsToBounds(true);
        auto imageView = std::make_shared<ui::ImageView>(images_[i]);
        imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
        page->setImageView(imageView);

        auto doubleTap = std::make_shared<ui::TapGestureRecognizer>();
        doubleTap->setNumberOfTapsRequired(2);
        doubleTap->addTarget(this, &PreviewImageView::tapHandler);
        auto singleTap = std::make_shared<ui::TapGestureRecognizer>();
        singleTap->setNumberOfTapsRequired(1);
        singleTap->addTarget(this, &PreviewImageView::remove);
        // Without this wait the first tap of a double tap would already close the preview.
        singleTap->requireGestureRecognizerToFail(doubleTap);
        page->addGestureRecognizer(doubleTap);
        page->addGestureRecognizer(singleTap);

        const ui::Size natural = images_[i].size();
        ui::Rect frame = imageView->frame();
        // Fits the picture inside the page with its proportions kept. On a 320 by 480 page a 640
        // by 480 picture has ratios 2 and 1, so it becomes 320 by 240; a 300 by 960 picture has
        // 0.94 and 2 and becomes 150 by 480. A picture without a size keeps the frame it has,
        // which avoids a division by zero.
        if (natural.width > 0 && natural.height > 0) {
            if (natural.width / W >= natural.height / H)
                frame.size = {W, natural.height / (natural.width / W)};
            else
                frame.size = {natural.width / (natural.height / H), H};
        }
        imageView->setFrame(frame);
        page->addSubview(imageView);
        scrollView_->addSubview(page);
        // The gap after the last page is counted too: three pages of 320 give 990, so the last one
        // can rest at 660.
        scrollView_->setContentSize({(W + kPageGap) * static_cast<double>(i + 1), H});
        scrollViews_.push_back(page);
    }
    std::weak_ptr<PreviewImageView> weak = self;
    ui::View::animateWithDuration(0.2, [weak] {
        if (auto self = weak.lock(); self && self->scrollView_)
            self->scrollView_->setAlpha(1);
    });
    // URLs belong to images by index, and surplus ones are ignored. The pages must exist by now,
    // since each download writes into its page's image view.
    for (std::size_t i = 0; i < urls_.size() && i < scrollViews_.size(); ++i) {
        std::weak_ptr<ui::ImageView> target = scrollViews_[i]->imageView();
        net::WebImageManager::sharedManager().loadImage(
            {target.lock().get(), 0}, urls_[i], net::WebImageNoOptions, nullptr,
            [target](const net::ImagePtr& image, const std::optional<foundation::Error>&,
                     net::WebImageCacheType, const std::string&) {
                // A failed download leaves the given picture.
                if (auto view = target.lock(); view && image)
                    view->setImage(*image);
            });
    }
}

void PreviewImageView::tapHandler(const std::shared_ptr<ui::TapGestureRecognizer>& recognizer) {
    auto page = std::dynamic_pointer_cast<ui::ScrollView>(recognizer->view());
    if (!page)
        return;
    // A double tap on an enlarged page goes back to full view; otherwise it zooms in around the
    // tapped point.
    if (page->zoomScale() > 1) {
        page->setZoomScale(1, true);
        return;
    }
    page->zoomToRect(
        zoomRectForScrollView(*page, kMaximumZoomScale, recognizer->locationInView(page)), true);
}

ui::Rect PreviewImageView::zoomRectForScrollView(const ui::ScrollView& scrollView, double withScale,
                                                 ui::Point withCenter) {
    // The visible area at the wanted scale is the frame divided by that scale: 320 by 480 at 3
    // gives about 107 by 160, centred on the tap. Near an edge the origin may be negative, as
    // nothing is clamped here.
    const double width = scrollView.frame().width() / withScale;
    const double height = scrollView.frame().height() / withScale;
    return {withCenter.x - width / 2, withCenter.y - height / 2, width, height};
}

std::shared_ptr<ui::View> PreviewImageView::viewForZoomingInScrollView(ui::ScrollView& scrollView) {
    if (auto page = dynamic_cast<ImageScrollView*>(&scrollView))
        return page->imageView();
    return nullptr;
}
