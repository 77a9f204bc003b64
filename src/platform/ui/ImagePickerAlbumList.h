#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/PhotoLibrary.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace ui {

class ImagePickerThumbnails;
class Label;
class TableView;

// An album of the photo library as the picker lists it: a folder the library reads.
struct ImagePickerAlbum {
    std::string name;
    std::size_t count = 0;
    // Its newest photo, none for an empty album.
    std::optional<media::PhotoAsset> cover;
};

// The picker's first screen: the library's albums, the camera's own first, each with its cover,
// its name and its count; a tap opens one. An empty list (a library the program may not read)
// says so.
class ImagePickerAlbumList : public TableViewDataSource,
                             public TableViewDelegate,
                             public std::enable_shared_from_this<ImagePickerAlbumList> {
  public:
    static constexpr const char* kNoAlbumsText = "No albums";

    static std::shared_ptr<ImagePickerAlbumList> make(
        const Rect& frame, std::shared_ptr<ImagePickerThumbnails> thumbnails,
        std::function<void(const std::string& album)> open);
    ImagePickerAlbumList(const Rect& frame, std::shared_ptr<ImagePickerThumbnails> thumbnails,
                         std::function<void(const std::string& album)> open);

    std::shared_ptr<TableView> view() const { return table_; }
    const std::vector<ImagePickerAlbum>& albums() const { return albums_; }
    void showAlbums(std::vector<ImagePickerAlbum> albums);
    // A cover has been read: the row showing it shows it.
    void thumbnailRead(const media::PhotoAsset& asset);

    long tableViewNumberOfRowsInSection(TableView& tableView, long section) override;
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(
        TableView& tableView, const IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(TableView& tableView,
                                            const IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(TableView& tableView,
                                          const IndexPath& indexPath) override;
    void scrollViewDidScroll(ScrollView& scrollView) override;

  private:
    void wantVisibleCovers();

    std::shared_ptr<TableView> table_;
    std::shared_ptr<Label> empty_;
    std::shared_ptr<ImagePickerThumbnails> thumbnails_;
    std::function<void(const std::string&)> open_;
    std::vector<ImagePickerAlbum> albums_;
};

}  // namespace ui
