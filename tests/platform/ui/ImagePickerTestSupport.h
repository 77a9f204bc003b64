#pragma once

// What the photo picker's tests share: a delegate that records what it is handed, and a fixture
// that saves photos and opens albums as a person does.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImagePickerPhotoCell.h"

namespace imagepickertest {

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
    // Taps the album's row in the picker's list, as a person opens it (nothing when it is open).
    void enterAlbum(const std::shared_ptr<ui::ImagePickerController>& picker,
                    const std::string& name) {
        if (picker->openAlbumName() == name)
            return;
        auto row = picker->contentView()->viewWithAccessibilityLabel(name);
        ASSERT_TRUE(row) << "the list shows " << name;
        const ui::Rect b = row->bounds();
        window->tap(row->convertPointToView({b.width() / 2, b.height() / 2}, nullptr));
        ASSERT_EQ(picker->openAlbumName(), std::optional<std::string>(name));
    }
    static std::shared_ptr<ui::ImagePickerPhotoCell> photoCell(
        const std::shared_ptr<ui::ImagePickerController>& picker, const std::string& label) {
        return std::dynamic_pointer_cast<ui::ImagePickerPhotoCell>(
            picker->contentView()->viewWithAccessibilityLabel(label));
    }
};

}  // namespace imagepickertest
