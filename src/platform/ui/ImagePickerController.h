#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/SheetViewController.h"
#include "platform/ui/WorkingIndicator.h"

namespace media {
struct PhotoAsset;
}  // namespace media

namespace ui {

class Button;
class ImagePickerAlbumList;
class ImagePickerController;
class ImagePickerCropViewController;
class ImagePickerPhotoGrid;
class ImagePickerThumbnails;
struct ImagePickerAlbum;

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

// The system's photo picker over the photo library stand-in (media::PhotoLibrary). It opens on
// the library's albums (ImagePickerAlbumList: each folder the library reads, the camera's own
// first, with its count and cover); a tap opens an album's grid (ImagePickerPhotoGrid, oldest
// first and opened at its newest), whose back button ("Back", and Escape) comes back to the list;
// the album last opened opens again with the picker. The saved-photos source opens on the
// camera's own album alone. A tap on a photo picks it. With editing allowed the picked photo
// first goes to the editing step (ImagePickerCropViewController), over the grid: its "Choose"
// hands on the part inside the frame, its "Cancel" comes back to the grid.
//
// Photos are read off the main thread, so that no picture holds the window: the thumbnails of
// what the screen shows one after another (each cell filled when its picture has been read), kept
// while the picker shows in a cache of a few screens of them (ImagePickerThumbnails) that goes
// with the picker; and a picked photo before it is handed on or framed (no other pick is taken
// meanwhile, and a read that takes more than a moment shows that it works). A photo that cannot
// be read is a grey cell saying why, and says so again when picked.
class ImagePickerController : public SheetViewController {
  public:
    static constexpr int kColumns = 4;
    // The user default that keeps the album last opened.
    static constexpr const char* kLastAlbumKey = "ImagePickerLastAlbum";
    // The back button's title in an album, and its label for a person ("Back").
    static constexpr const char* kAlbumsTitle = "\u2039 Photos";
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

    // The albums the list shows (empty when the library is not readable).
    std::vector<ImagePickerAlbum> albums() const;
    // The album whose grid shows; none while the list shows.
    std::optional<std::string> openAlbumName() const { return album_; }
    // Opens the album's grid, as a tap on its row does; false when there is no such album or the
    // picker is not showing.
    bool openAlbum(const std::string& name);
    // Back from an album to the list, as its back button does.
    void showAlbumList();
    // The photos offered: the open album's, in its grid's order (oldest first); while the list
    // shows, every album's, newest first (empty when the library is not readable).
    std::vector<media::PhotoAsset> assets() const;
    // Picks the photo at `index` of assets(), as a tap on it does; false when there is none
    // or another pick is being read. The photo is read off the main thread: then, with editing
    // allowed, the editing step opens; without, the delegate has it; a photo that cannot be
    // read says so.
    bool pickAssetAtIndex(std::size_t index);
    bool pickAsset(const media::PhotoAsset& asset);
    // Whether a picked photo is being read.
    bool picking() const { return picking_.working(); }
    // Whether thumbnails of what the screen shows are still being read.
    bool readingThumbnails() const;
    void pressCancel();
    // The editing step while it is up.
    std::shared_ptr<ImagePickerCropViewController> cropStep() const { return cropStep_; }
    // What the screen shows: the list or the grid (none while the picker is gone); the back
    // button shown in an album.
    std::shared_ptr<ImagePickerAlbumList> albumList() const { return list_; }
    std::shared_ptr<ImagePickerPhotoGrid> photoGrid() const { return grid_; }
    std::shared_ptr<Button> backButton() const { return back_; }
    // The thumbnails kept for the screen (empty once the picker has gone).
    std::shared_ptr<ImagePickerThumbnails> thumbnails() const { return thumbnails_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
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
    // Builds what the screen shows (the remembered album, else the list); lets it all go.
    void showContent();
    void releaseContent();
    void showGrid(const std::string& album, bool toEnd);
    void placeBarButtons();
    // The library changed, or the person came back to the window: what shows is read again.
    void reloadContent();
    void thumbnailRead(const media::PhotoAsset& asset);
    bool hasAlbum(const std::string& name) const;

    std::weak_ptr<ImagePickerControllerDelegate> delegate_;
    std::shared_ptr<ImagePickerCropViewController> cropStep_;
    ImagePickerControllerSourceType sourceType_ = ImagePickerControllerSourceType::PhotoLibrary;
    bool allowsEditing_ = false;
    int editedImageMinimumSide_ = 0;
    WorkingIndicator picking_;
    std::uint64_t pickSerial_ = 0;
    std::optional<std::string> album_;
    std::shared_ptr<ImagePickerThumbnails> thumbnails_;
    std::shared_ptr<ImagePickerAlbumList> list_;
    std::shared_ptr<ImagePickerPhotoGrid> grid_;
    std::shared_ptr<Button> back_;
    foundation::NotificationCenter::Observation libraryChanged_;
    foundation::NotificationCenter::Observation becameActive_;
};

}  // namespace ui
