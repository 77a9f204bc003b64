#include "platform/ui/ImagePickerController.h"

#include <cmath>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/foundation/Config.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {

class RecordingPickerDelegate : public ui::ImagePickerControllerDelegate {
  public:
    std::vector<ui::ImagePickerInfo> picked;
    int cancelled = 0;
    void imagePickerController(ui::ImagePickerController& picker,
                               const ui::ImagePickerInfo& info) override {
        picked.push_back(info);
        picker.dismissViewControllerAnimated(true);
    }
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override {
        ++cancelled;
        ImagePickerControllerDelegate::imagePickerControllerDidCancel(picker);
    }
};

class ImagePickerControllerTest : public uitest::PresentingFixture {
  protected:
    // A photo of `w`×`h` pixels, left half red and right half blue, saved to the library.
    void savePhoto(int w, int h) {
        graphics::Image image(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                auto* p = image.pixel(x, y);
                p[0] = x < w / 2 ? 255 : 0;
                p[2] = x < w / 2 ? 0 : 255;
                p[3] = 255;
            }
        bool done = false;
        media::PhotoLibrary::shared().writeImage(image,
                                                 [&](const auto&, const auto&) { done = true; });
        ASSERT_TRUE(runUntil([&] { return done; }));
    }
};

TEST_F(ImagePickerControllerTest, PickWithEditingGivesTheCentreSquare) {
    savePhoto(80, 40);
    auto picker = std::make_shared<ui::ImagePickerController>();
    auto delegate = std::make_shared<RecordingPickerDelegate>();
    picker->setDelegate(delegate);
    picker->setAllowsEditing(true);
    picker->setSourceType(ui::ImagePickerControllerSourceType::PhotoLibrary);
    root->presentViewController(picker, true);
    advance(1);
    ASSERT_EQ(picker->assets().size(), 1u);

    // Tapping the photo's cell in the grid picks it.
    auto cell = std::dynamic_pointer_cast<ui::Button>(picker->contentView()->subviews().at(0));
    ASSERT_TRUE(cell);
    const ui::Rect r = cell->convertRectToView(cell->bounds(), nullptr);
    window->tap({r.x() + 10, r.y() + 10});
    ASSERT_EQ(delegate->picked.size(), 1u);
    const auto& info = delegate->picked[0];
    EXPECT_EQ(info.originalImage.width(), 80);
    ASSERT_TRUE(info.editedImage.has_value());
    EXPECT_EQ(info.editedImage->width(), 40);
    EXPECT_EQ(info.editedImage->height(), 40);
    EXPECT_EQ(info.cropRect, ui::Rect(20, 0, 40, 40));
    EXPECT_EQ(info.referenceURL, picker->assets()[0].url);
    advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(ImagePickerControllerTest, WithoutEditingNoEditedImage) {
    savePhoto(30, 50);
    auto picker = std::make_shared<ui::ImagePickerController>();
    auto delegate = std::make_shared<RecordingPickerDelegate>();
    picker->setDelegate(delegate);
    ASSERT_TRUE(picker->pickAssetAtIndex(0));
    EXPECT_FALSE(delegate->picked[0].editedImage.has_value());
    EXPECT_FALSE(picker->pickAssetAtIndex(1));
}

TEST_F(ImagePickerControllerTest, CancelDismisses) {
    auto picker = std::make_shared<ui::ImagePickerController>();
    auto delegate = std::make_shared<RecordingPickerDelegate>();
    picker->setDelegate(delegate);
    root->presentViewController(picker, false);
    picker->pressCancel();
    advance(1);
    EXPECT_EQ(delegate->cancelled, 1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(ImagePickerControllerTest, DeniedLibraryOffersNothing) {
    savePhoto(10, 10);
    foundation::Config::shared().set("photos.authorization", "denied");
    auto picker = std::make_shared<ui::ImagePickerController>();
    EXPECT_TRUE(picker->assets().empty());
    EXPECT_FALSE(picker->pickAssetAtIndex(0));
}

TEST_F(ImagePickerControllerTest, CameraIsNotASource) {
    EXPECT_TRUE(ui::ImagePickerController::isSourceTypeAvailable(
        ui::ImagePickerControllerSourceType::PhotoLibrary));
    EXPECT_FALSE(ui::ImagePickerController::isSourceTypeAvailable(
        ui::ImagePickerControllerSourceType::Camera));
}

}  // namespace

namespace {

// WCAG contrast of two opaque colours.
double contrast(const graphics::Color& a, const graphics::Color& b) {
    auto luminance = [](const graphics::Color& c) {
        auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redComponent()) + 0.7152 * channel(c.greenComponent()) +
               0.0722 * channel(c.blueComponent());
    };
    const double x = luminance(a) + 0.05, y = luminance(b) + 0.05;
    return x > y ? x / y : y / x;
}

TEST_F(ImagePickerControllerTest, TheBarsButtonsReadClearlyOnTheBar) {
    auto picker = std::make_shared<ui::ImagePickerController>();
    root->presentViewController(picker, false);
    auto cancel = picker->cancelButton();
    ASSERT_TRUE(cancel);
    ASSERT_TRUE(cancel->superview());
    const auto bar = cancel->superview()->backgroundColor();
    ASSERT_TRUE(bar.has_value());
    const auto title = cancel->titleLabel()->textColor();
    EXPECT_GE(contrast(title, *bar), 3.0)
        << "title " << int(title.red8()) << "," << int(title.green8()) << "," << int(title.blue8());
    EXPECT_EQ(cancel->titleForState(ui::ControlStateNormal), std::optional<std::string>("Cancel"));
}

}  // namespace
