#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/SheetViewController.h"
#include "platform/ui/WorkingIndicator.h"

namespace media {
struct PhotoAsset;
}  // namespace media

namespace ui {

class Button;
class ImagePickerController;
class ImagePickerCropViewController;

// The platform's numbering.
enum class ImagePickerControllerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };

// What a pick hands over.
struct ImagePickerInfo {
    std::string mediaType = "public.image";
    // The whole photo; with editing allowed, the photo as the editing step showed it (no larger
    // than the screen shows it: the whole photo is not read for a pick that hands on a part).
    graphics::Image originalImage;
    // With editing allowed: the part of the photo inside the editing step's frame (see
    // editedImageMinimumSide).
    std::optional<graphics::Image> editedImage;
    Rect cropRect;  // pixels of the whole photo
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
//
// Photos are read off the main thread, so that no picture holds the window: the grid's
// thumbnails one after another as it shows (each cell filled when its picture has been read),
// and a picked photo before it is handed on or framed (no other pick is taken meanwhile, and a
// read that takes more than a moment shows that it works).
class ImagePickerController : public SheetViewController {
  public:
    static constexpr int kColumns = 4;
    // Shown when a picked photo cannot be read (followed by why, when the picture says).
    static constexpr const char* kUnreadablePhotoMessage = "This photo cannot be opened.";
    static std::string unreadablePhotoMessage(const std::string& reason);

    ImagePickerController();
    ~ImagePickerController() override;

    static bool isSourceTypeAvailable(ImagePickerControllerSourceType sourceType);

    std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ImagePickerControllerDelegate>& d) { delegate_ = d; }
    ImagePickerControllerSourceType sourceType() const { return sourceType_; }
    void setSourceType(ImagePickerControllerSourceType type) { sourceType_ = type; }
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
    // The edited image has at least this many pixels along its longer side where the photo
    // has them, read from the file at the coarsest of its decoder's scales that leaves them
    // (0, as it starts: every pixel of the part). A caller that scales the part to a size of its
    // own says so, and a large photo's part costs about that size.
    int editedImageMinimumSide() const { return editedImageMinimumSide_; }
    void setEditedImageMinimumSide(int pixels) { editedImageMinimumSide_ = pixels; }

    // The photos offered, newest first (empty when the library is not readable).
    std::vector<media::PhotoAsset> assets() const;
    // Picks the photo at `index` of assets(), as a tap on it does; false when there is none
    // or another pick is being read. The photo is read off the main thread: then, with editing
    // allowed, the editing step opens; without, the delegate has it; a photo that cannot be
    // read says so.
    bool pickAssetAtIndex(std::size_t index);
    bool pickAsset(const media::PhotoAsset& asset);
    // Whether a picked photo is being read.
    bool picking() const { return picking_.working(); }
    // Whether the grid's thumbnails are still being read.
    bool readingThumbnails() const { return thumbnailsPending_ > 0; }
    void pressCancel();
    // The editing step while it is up.
    std::shared_ptr<ImagePickerCropViewController> cropStep() const { return cropStep_; }

    void viewDidLoad() override;
    // The editing step's Return and Escape.
    bool keyPressed(Keyboard::Key key, unsigned modifiers) override;

  protected:
    void cancelPressed() override { pressCancel(); }

  private:
    struct PickedPhoto;
    void pickRead(const media::PhotoAsset& asset, PickedPhoto picked);
    void openCropStep(const media::PhotoAsset& asset, int width, int height,
                      const graphics::Image& shown);
    void closeCropStep();
    void finishPicking(ImagePickerInfo info);
    // Reads the thumbnails of `cells` (in order) off the main thread into them.
    void readThumbnails(std::vector<std::pair<std::weak_ptr<Button>, media::PhotoAsset>> cells);

    std::weak_ptr<ImagePickerControllerDelegate> delegate_;
    std::shared_ptr<ImagePickerCropViewController> cropStep_;
    ImagePickerControllerSourceType sourceType_ = ImagePickerControllerSourceType::PhotoLibrary;
    bool allowsEditing_ = false;
    int editedImageMinimumSide_ = 0;
    WorkingIndicator picking_;
    std::uint64_t pickSerial_ = 0;
    int thumbnailsPending_ = 0;
};

}  // namespace ui
