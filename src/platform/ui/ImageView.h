#pragma once

#include <optional>

#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace ui {

// Shows an image (an empty image shows nothing), placed by the content mode.
class ImageView : public View {
  public:
    ImageView();
    explicit ImageView(const Rect& frame);
    // Sized to the image.
    explicit ImageView(const graphics::Image& image);

    const graphics::Image& image() const { return image_; }
    void setImage(const graphics::Image& image);
    const graphics::Image& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(const graphics::Image& image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // The image drawn now.
    const graphics::Image& currentImage() const;

    const std::vector<graphics::Image>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<graphics::Image> images) {
        animationImages_ = std::move(images);
    }
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
    long animationRepeatCount() const { return animationRepeatCount_; }
    void setAnimationRepeatCount(long count) { animationRepeatCount_ = count; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const;

    // Where the image goes inside the bounds, by the content mode.
    Rect imageRect() const;
    Size sizeThatFits(Size size) override;
    // The bounds and the image's rectangle, which spills out of them in some modes.
    Rect drawingExtent() const override;
    // The image's rectangle when no pixel of the image lets through.
    Rect opaqueRect() const override;
    // Whether the image shown is one of a stream of pictures, each in place of the one before
    // (exchangeImage), rather than one set to stay.
    bool showsStream() const { return stream_; }

  protected:
    // Shows `image` and hands back the image shown before, whose buffer a view showing a
    // stream of pictures fills again for the next one.
    graphics::Image exchangeImage(graphics::Image image);

  private:
    graphics::Image image_;
    graphics::Image highlightedImage_;
    bool highlighted_ = false;
    bool stream_ = false;
    // Whether the image shown lets nothing through, once asked.
    mutable std::optional<bool> opaque_;
    std::vector<graphics::Image> animationImages_;
    double animationDuration_ = 0;
    long animationRepeatCount_ = 0;
    double animationStart_ = -1;
};

}  // namespace ui
