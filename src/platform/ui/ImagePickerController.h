#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/SheetViewController.h"

namespace media {
struct PhotoAsset;
}  // namespace media

namespace ui {

class ImagePickerController;
class ImagePickerCropViewController;

// The platform's numbering.
enum class ImagePickerControllerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };

// What a pick hands over.
struct ImagePickerInfo {
    std::string mediaType = "public.image";
    graphics::Image originalImage;
    // With editing allowed: the part of the photo inside the editing step's frame.
    std::optional<graphics::Image> editedImage;
    Rect cropRect;  // pixels of the original
    std::string referenceURL;
};

class ImagePickerControllerDelegate {
  public:
    virtual ~ImagePickerControllerDelegate() = default;
    // The picker stays up: the delegate dismisses it.
    virtual void imagePickerController(ImagePickerController& picker,
                                       const ImagePickerInfo& didFinishPickingMediaWithInfo) {}
    // Without an answer of its own the delegate lets the picker go away.
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker);
};

// The system's photo picker over the photo library stand-in (media::PhotoLibrary): a grid
// of the library's photos, newest first; a tap picks one. With editing allowed the picked
// photo first goes to the editing step (ImagePickerCropViewController), over the grid: its
// "Choose" hands on the part inside the frame, its "Cancel" comes back to the grid.
class ImagePickerController : public SheetViewController {
  public:
    static constexpr int kColumns = 4;
    // Shown when a picked photo cannot be read.
    static constexpr const char* kUnreadablePhotoMessage = "This photo cannot be opened.";

    ImagePickerController();

    static bool isSourceTypeAvailable(ImagePickerControllerSourceType sourceType);

    std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ImagePickerControllerDelegate>& d) { delegate_ = d; }
    ImagePickerControllerSourceType sourceType() const { return sourceType_; }
    void setSourceType(ImagePickerControllerSourceType type) { sourceType_ = type; }
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool allows) { allowsEditing_ = allows; }

    // The photos offered, newest first (empty when the library is not readable).
    std::vector<media::PhotoAsset> assets() const;
    // Picks the photo at `index` of assets(), as a tap on it does; false when there is none
    // or it cannot be read. With editing allowed it opens the editing step.
    bool pickAssetAtIndex(std::size_t index);
    bool pickAsset(const media::PhotoAsset& asset);
    void pressCancel();
    // The editing step while it is up.
    std::shared_ptr<ImagePickerCropViewController> cropStep() const { return cropStep_; }

    void viewDidLoad() override;
    // The editing step's Return and Escape.
    bool keyPressed(Keyboard::Key key, unsigned modifiers) override;

  protected:
    void cancelPressed() override { pressCancel(); }

  private:
    void openCropStep(const std::string& referenceURL, const graphics::Image& image);
    void closeCropStep();
    void finishPicking(ImagePickerInfo info);

    std::weak_ptr<ImagePickerControllerDelegate> delegate_;
    std::shared_ptr<ImagePickerCropViewController> cropStep_;
    ImagePickerControllerSourceType sourceType_ = ImagePickerControllerSourceType::PhotoLibrary;
    bool allowsEditing_ = false;
};

}  // namespace ui
