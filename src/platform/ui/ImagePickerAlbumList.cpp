/*
 * Feeds a table with album rows and keeps their covers coming from a thumbnail store shared with
 * the picker. Rows are filled from the album vector at once, while covers not yet kept are asked
 * for whenever the albums are replaced or the table scrolls. When one has been read, the picker
 * calls back here and the cover is put into the visible rows that use it. A tap passes the album's
 * name to the handler given at creation.
 */
#include "platform/ui/ImagePickerAlbumList.h"

#include "platform/ui/ImagePickerAlbumCell.h"
#include "platform/ui/ImagePickerThumbnails.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace ui {

// Connects the table after construction because it needs a shared pointer to the list, which does
// not exist while the constructor runs. A list built by the constructor alone has a table without
// data source or delegate.
std::shared_ptr<ImagePickerAlbumList> ImagePickerAlbumList::make(
    const Rect& frame, std::shared_ptr<ImagePickerThumbnails> thumbnails,
    std::function<void(const std::string& album)> open) {
    auto list =
        std::make_shared<ImagePickerAlbumList>(frame, std::move(thumbnails), std::move(open));
    list->table_->setDataSource(list);
    list->table_->setDelegate(list);
    return list;
}

ImagePickerAlbumList::ImagePickerAlbumList(const Rect& frame,
                                           std::shared_ptr<ImagePickerThumbnails> thumbnails,
                                           std::function<void(const std::string& album)> open)
    : thumbnails_(std::move(thumbnails)), open_(std::move(open)) {
    table_ = std::make_shared<TableView>(frame, TableViewStyle::Plain);
    table_->setRowHeight(ImagePickerAlbumCell::kHeight);
    table_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    table_->setBackgroundColor(graphics::Color::white());
    empty_ = std::make_shared<Label>(Rect(0, 0, frame.width(), ImagePickerAlbumCell::kHeight * 2));
    empty_->setText(kNoAlbumsText);
    empty_->setTextAlignment(TextAlignment::Center);
    empty_->setTextColor(graphics::Color::white(0.4));
    empty_->setFont(graphics::Font::systemFont(17));
    empty_->setAutoresizingMask(ViewAutoresizingFlexibleWidth);
    empty_->setHidden(true);
    table_->addSubview(empty_);
}

// The vector is replaced before the reload, since the data source methods read it by row; the
// covers are asked for last, when the table knows its new rows.
void ImagePickerAlbumList::showAlbums(std::vector<ImagePickerAlbum> albums) {
    albums_ = std::move(albums);
    empty_->setHidden(!albums_.empty());
    table_->reloadData();
    wantVisibleCovers();
}

long ImagePickerAlbumList::tableViewNumberOfRowsInSection(TableView&, long) {
    return long(albums_.size());
}

std::shared_ptr<TableViewCell> ImagePickerAlbumList::tableViewCellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ImagePickerAlbumCell>(
        tableView.dequeueReusableCellWithIdentifier(ImagePickerAlbumCell::kReuseIdentifier));
    if (!cell)
        cell = std::make_shared<ImagePickerAlbumCell>();
    // A row past the albums gets a cell with nothing filled in rather than an access outside the
    // vector.
    if (indexPath.row < 0 || std::size_t(indexPath.row) >= albums_.size())
        return cell;
    const auto& album = albums_[std::size_t(indexPath.row)];
    cell->showAlbum(album.name, album.count);
    // A cover not kept yet leaves the cell's plain square; thumbnailRead fills it in later.
    if (album.cover) {
        if (auto thumb = thumbnails_->kept(*album.cover))
            cell->showCover(thumb->image);
    }
    return cell;
}

double ImagePickerAlbumList::tableViewHeightForRowAtIndexPath(TableView&, const IndexPath&) {
    return ImagePickerAlbumCell::kHeight;
}

void ImagePickerAlbumList::tableViewDidSelectRowAtIndexPath(TableView& tableView,
                                                            const IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, false);
    if (indexPath.row < 0 || std::size_t(indexPath.row) >= albums_.size())
        return;
    // The handler may replace this list: what it needs is copied first.
    auto keep = shared_from_this();
    const std::string name = albums_[std::size_t(indexPath.row)].name;
    if (open_)
        open_(name);
}

void ImagePickerAlbumList::scrollViewDidScroll(ScrollView&) {
    wantVisibleCovers();
}

// Hands the store the covers of the rows within the table's bounds as one list, skipping empty
// albums; with no such rows the list is empty.
void ImagePickerAlbumList::wantVisibleCovers() {
    std::vector<media::PhotoAsset> covers;
    for (const auto& path : table_->indexPathsForRowsInRect(table_->bounds())) {
        if (path.row >= 0 && std::size_t(path.row) < albums_.size() &&
            albums_[std::size_t(path.row)].cover)
            covers.push_back(*albums_[std::size_t(path.row)].cover);
    }
    thumbnails_->want(covers);
}

void ImagePickerAlbumList::thumbnailRead(const media::PhotoAsset& asset) {
    // Goes through all visible rows without stopping at the first match, as two albums may have
    // the same photo as cover. The image is looked up again in the store, and a row is left as it
    // is when the cell or the thumbnail is not there.
    for (const auto& path : table_->indexPathsForVisibleRows()) {
        if (path.row < 0 || std::size_t(path.row) >= albums_.size())
            continue;
        const auto& cover = albums_[std::size_t(path.row)].cover;
        if (!cover || cover->identifier != asset.identifier)
            continue;
        auto cell =
            std::dynamic_pointer_cast<ImagePickerAlbumCell>(table_->cellForRowAtIndexPath(path));
        auto thumb = thumbnails_->kept(asset);
        if (cell && thumb)
            cell->showCover(thumb->image);
    }
}

}  // namespace ui
