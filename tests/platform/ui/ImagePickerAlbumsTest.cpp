// The photo picker's albums: the list of the library's folders with their counts and covers, an
// album's grid and the way back, the album last opened, the thumbnails it keeps (a few screens of
// them, let go when it goes), and a phone's large photos.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ImagePickerTestSupport.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImagePickerAlbumCell.h"
#include "platform/ui/ImagePickerAlbumList.h"
#include "platform/ui/ImagePickerCropViewController.h"
#include "platform/ui/ImagePickerPhotoGrid.h"
#include "platform/ui/ImagePickerThumbnails.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TableView.h"
#include "support/PhotoFixtures.h"
#include "support/RowJpeg.h"

namespace {

namespace fs = std::filesystem;
using imagepickertest::RecordingPickerDelegate;
using media::PhotoLibrary;

class ImagePickerAlbumsTest : public imagepickertest::ImagePickerControllerTest {
  protected:
    // A square of one colour, saved as a JPEG in `album` (made when missing), dated `minutes`
    // after the first: the newest of an album is its cover.
    void putPhoto(const std::string& album, const std::string& name, graphics::Color colour,
                  int minutes) {
        graphics::Image image(48, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 48; ++x) {
                auto* p = image.pixel(x, y);
                p[0] = colour.red8(), p[1] = colour.green8(), p[2] = colour.blue8(), p[3] = 255;
            }
        const fs::path file = PhotoLibrary::shared().folder() / album / name;
        testsupport::photos::writePhoto(file, graphics::encodeJPEG(image, 0.95));
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(10) +
                                      std::chrono::minutes(minutes));
    }
    std::shared_ptr<ui::ImagePickerController> present(
        ui::ImagePickerControllerSourceType source =
            ui::ImagePickerControllerSourceType::PhotoLibrary) {
        auto picker = std::make_shared<ui::ImagePickerController>();
        delegate = std::make_shared<RecordingPickerDelegate>();
        picker->setDelegate(delegate);
        picker->setAllowsEditing(true);
        picker->setSourceType(source);
        root->presentViewController(picker, false);
        return picker;
    }
    // The rows the list shows: each album's name, its count and the colour of its cover's middle
    // ("none" while it has none).
    static std::vector<std::string> rows(const std::shared_ptr<ui::ImagePickerController>& picker) {
        std::vector<std::string> out;
        auto list = picker->albumList();
        if (!list)
            return out;
        auto table = list->view();
        for (long row = 0; row < table->numberOfRowsInSection(0); ++row) {
            auto cell = std::dynamic_pointer_cast<ui::ImagePickerAlbumCell>(
                table->cellForRowAtIndexPath({0, row}));
            if (!cell)
                continue;
            const auto& cover = cell->coverView()->image();
            std::string colour = "none";
            if (!cover.empty()) {
                const auto* p = cover.pixel(cover.width() / 2, cover.height() / 2);
                colour = p[0] > 200 ? "red" : p[1] > 200 ? "green" : p[2] > 200 ? "blue" : "grey";
            }
            out.push_back(cell->nameLabel()->text().value_or("") + " " +
                          cell->countLabel()->text().value_or("") + " " + colour);
        }
        return out;
    }
    void comeBackToTheWindow() {
        foundation::NotificationCenter::defaultCenter().post(
            {foundation::kApplicationDidBecomeActiveNotification, nullptr, Json::object()});
        ASSERT_TRUE(runUntilQuiet());
    }

    std::shared_ptr<RecordingPickerDelegate> delegate;
};

// The list: each folder the library reads, the camera's own first and then by name, with its
// count and the newest photo as its cover; an empty folder with none; a folder added or removed
// while it shows, read again when the person comes back to the window.
TEST_F(ImagePickerAlbumsTest, TheListShowsEachFolderWithItsCountAndCover) {
    putPhoto(PhotoLibrary::kSavedPhotosName, "a.jpg", graphics::Color(1, 0, 0), 1);
    putPhoto(PhotoLibrary::kSavedPhotosName, "b.jpg", graphics::Color(0, 0, 1), 2);
    putPhoto("Holiday", "c.jpg", graphics::Color(0, 1, 0), 3);
    putPhoto("Holiday", "d.jpg", graphics::Color(1, 0, 0), 0);
    fs::create_directories(PhotoLibrary::shared().folder() / "Empty");
    auto picker = present();
    ASSERT_TRUE(runUntilQuiet());
    EXPECT_EQ(picker->titleLabel()->text(), std::optional<std::string>("Photos"));
    EXPECT_TRUE(picker->backButton()->isHidden());
    EXPECT_EQ(rows(picker),
              (std::vector<std::string>{"Camera Roll 2 blue", "Empty 0 none", "Holiday 2 green"}));

    const struct {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> rows;
    } changes[] = {
        {"a folder added",
         [&] { putPhoto("Trip", "e.jpg", graphics::Color(1, 0, 0), 4); },
         {"Camera Roll 2 blue", "Empty 0 none", "Holiday 2 green", "Trip 1 red"}},
        {"a photo added to a folder",
         [&] { putPhoto("Empty", "f.jpg", graphics::Color(0, 0, 1), 5); },
         {"Camera Roll 2 blue", "Empty 1 blue", "Holiday 2 green", "Trip 1 red"}},
        {"a folder removed",
         [&] { fs::remove_all(PhotoLibrary::shared().folder() / "Holiday"); },
         {"Camera Roll 2 blue", "Empty 1 blue", "Trip 1 red"}},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        c.change();
        comeBackToTheWindow();
        EXPECT_EQ(rows(picker), c.rows);
    }
}

// A tap on an album opens its grid (its name in the bar, the way back on the left, Cancel on the
// right); the way back, its button or Escape, shows the list again; the picker opens on the album
// last opened, and on the list once the person went back to it or the album has gone.
TEST_F(ImagePickerAlbumsTest, AnAlbumOpensComesBackAndIsRemembered) {
    putPhoto(PhotoLibrary::kSavedPhotosName, "a.jpg", graphics::Color(1, 0, 0), 1);
    putPhoto("Holiday", "b.jpg", graphics::Color(0, 1, 0), 2);
    putPhoto("Holiday", "c.jpg", graphics::Color(0, 0, 1), 3);
    auto picker = present();
    enterAlbum(picker, "Holiday");
    EXPECT_EQ(picker->titleLabel()->text(), std::optional<std::string>("Holiday"));
    ASSERT_TRUE(picker->photoGrid());
    EXPECT_EQ(picker->assets().size(), 2u);
    EXPECT_FALSE(picker->backButton()->isHidden());
    EXPECT_EQ(picker->backButton()->accessibilityLabel(), std::optional<std::string>("Back"));
    EXPECT_LT(picker->backButton()->frame().x(), 20);
    EXPECT_GT(picker->cancelButton()->frame().x(), 200);

    const struct {
        const char* how;
        std::function<void()> back;
    } ways[] = {
        {"the back button",
         [&] {
             window->tap(picker->backButton()->convertPointToView({40, 22}, nullptr));
         }},
        {"Escape", [&] { EXPECT_TRUE(window->pressKey(ui::Keyboard::Key::Escape)); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        enterAlbum(picker, "Holiday");
        way.back();
        EXPECT_EQ(picker->openAlbumName(), std::nullopt);
        EXPECT_TRUE(picker->albumList());
        EXPECT_FALSE(picker->photoGrid());
        EXPECT_TRUE(picker->backButton()->isHidden());
        EXPECT_LT(picker->cancelButton()->frame().x(), 20);
    }

    const struct {
        const char* what;
        std::function<void(const std::shared_ptr<ui::ImagePickerController>&)> before;
        std::optional<std::string> opensOn;
    } reopenings[] = {
        {"an album left open", [&](const auto& p) { enterAlbum(p, "Holiday"); }, "Holiday"},
        {"the list gone back to", [&](const auto& p) { p->showAlbumList(); }, std::nullopt},
        {"an album since removed",
         [&](const auto& p) {
             enterAlbum(p, "Holiday");
             fs::remove_all(PhotoLibrary::shared().folder() / "Holiday");
         },
         std::nullopt},
    };
    for (const auto& r : reopenings) {
        SCOPED_TRACE(r.what);
        r.before(picker);
        picker->pressCancel();
        advance(1);
        ASSERT_EQ(root->presentedViewController(), nullptr);
        picker = present();
        EXPECT_EQ(picker->openAlbumName(), r.opensOn);
    }
}

// Four squares of 78 points a row, 2 apart and 1 from the edges, in the last row too (one of
// fewer keeps the same places).
TEST_F(ImagePickerAlbumsTest, TheSquaresLineUpInEveryRow) {
    for (int i = 0; i < 6; ++i)
        putPhoto("Holiday", std::to_string(i) + ".jpg", graphics::Color(1, 0, 0), i);
    auto picker = present();
    enterAlbum(picker, "Holiday");
    const struct {
        const char* label;
        ui::Rect frame;  // in the grid's content
    } cells[] = {
        {"Photo 1", {1, 1, 78, 78}},  {"Photo 2", {81, 1, 78, 78}},  {"Photo 4", {241, 1, 78, 78}},
        {"Photo 5", {1, 81, 78, 78}}, {"Photo 6", {81, 81, 78, 78}},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.label);
        auto cell = photoCell(picker, c.label);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->frame(), c.frame);
    }
}

// An album of no photos says so; the saved photos source opens on the camera's album alone, with
// no list to go back to.
TEST_F(ImagePickerAlbumsTest, AnEmptyAlbumSaysSoAndTheSavedPhotosHaveNoList) {
    fs::create_directories(PhotoLibrary::shared().folder() / "Empty");
    auto picker = present();
    enterAlbum(picker, "Empty");
    ASSERT_TRUE(picker->photoGrid());
    auto empty = picker->contentView()->viewWithAccessibilityLabel("Photo 1");
    EXPECT_FALSE(empty);
    bool said = false;
    for (const auto& view : picker->photoGrid()->view()->subviews())
        if (auto label = std::dynamic_pointer_cast<ui::Label>(view))
            said = said ||
                   (!label->isHidden() && label->text() == std::optional<std::string>("No photos"));
    EXPECT_TRUE(said);
    picker->pressCancel();
    advance(1);

    putPhoto("Holiday", "a.jpg", graphics::Color(1, 0, 0), 1);
    putPhoto(PhotoLibrary::kSavedPhotosName, "b.jpg", graphics::Color(0, 0, 1), 2);
    picker = present(ui::ImagePickerControllerSourceType::SavedPhotosAlbum);
    EXPECT_EQ(picker->openAlbumName(), std::optional<std::string>(PhotoLibrary::kSavedPhotosName));
    EXPECT_TRUE(picker->backButton()->isHidden());
    EXPECT_EQ(picker->assets().size(), 1u);
}

// The grid keeps the thumbnails of a few screens, whatever the album's size: scrolled from its end
// to its first photo by the wheel, each screen read, it never holds more than its limit, and the
// first screens are read again when scrolled back. When the picker goes, though its owner keeps
// it, nothing is kept; shown again, it reads what it shows.
TEST_F(ImagePickerAlbumsTest, TheThumbnailsKeptAreAFewScreensAndGoWithThePicker) {
    const fs::path album = PhotoLibrary::shared().folder() / "Imported";
    fs::create_directories(album);
    const auto bytes = graphics::encodeJPEG(graphics::Image(64, 48), 0.9);
    for (int i = 0; i < 200; ++i)
        testsupport::photos::writePhoto(album / ("IMG_" + std::to_string(1000 + i) + ".JPG"),
                                        bytes);
    auto picker = present();
    enterAlbum(picker, "Imported");
    ASSERT_TRUE(runUntilQuiet());
    auto thumbnails = picker->thumbnails();
    ASSERT_TRUE(thumbnails);
    // A screen of 524 points shows parts of 8 rows of 4 squares of 80 at most.
    EXPECT_EQ(thumbnails->byteLimit(), 3 * 4 * 8 * ui::ImagePickerThumbnails::kBytesEach);
    auto grid = picker->photoGrid()->view();
    std::size_t most = 0;
    for (int turn = 0; turn < 100 && grid->contentOffset().y > 0; ++turn) {
        // The wheel's notches, as the window turns them into steps of the list under it.
        grid->scrollByWheel({0, -grid->bounds().height()});
        ASSERT_TRUE(runUntilQuiet());
        most = std::max(most, thumbnails->keptBytes());
        auto visible = grid->visibleCells();
        ASSERT_FALSE(visible.empty());
        for (const auto& cell : visible) {
            auto photo = std::dynamic_pointer_cast<ui::ImagePickerPhotoCell>(cell);
            ASSERT_TRUE(photo);
            EXPECT_FALSE(photo->thumbnail().empty()) << *photo->accessibilityLabel();
        }
    }
    EXPECT_EQ(grid->contentOffset().y, 0);
    ASSERT_TRUE(photoCell(picker, "Photo 1"));
    EXPECT_GT(most, 2 * 4 * 8 * ui::ImagePickerThumbnails::kBytesEach);
    EXPECT_LE(most, thumbnails->byteLimit());
    // Nothing read was kept by the library itself for the picker.
    EXPECT_FALSE(PhotoLibrary::shared().keptThumbnail(picker->assets().front()));

    picker->pressCancel();
    advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(thumbnails->keptBytes(), 0u);
    EXPECT_FALSE(picker->thumbnails());
    EXPECT_FALSE(picker->photoGrid());
    EXPECT_FALSE(picker->contentView()->viewWithAccessibilityLabel("Photo 1"));
    // The camera keeps its picker and presents it again.
    root->presentViewController(picker, false);
    ASSERT_TRUE(runUntilQuiet());
    ASSERT_TRUE(picker->photoGrid());
    EXPECT_EQ(picker->openAlbumName(), std::optional<std::string>("Imported"));
    auto last = photoCell(picker, "Photo 200");
    ASSERT_TRUE(last);
    EXPECT_FALSE(last->thumbnail().empty());
}

// A JPEG of the flat quadrants (red, blue / green, yellow) of `width` × `height`, written a row at
// a time: no picture of its size is held.
void writeQuadrantJpeg(const fs::path& path, int width, int height) {
    using testsupport::photos::kQuadrantColours;
    ASSERT_TRUE(
        testsupport::writeJpegByRows(path, width, height, 80, [&](int y, std::uint8_t* row) {
            for (int x = 0; x < width; ++x) {
                const auto& c =
                    kQuadrantColours[std::size_t((y >= height / 2) * 2 + (x >= width / 2))];
                row[x * 3] = std::uint8_t(c.r);
                row[x * 3 + 1] = std::uint8_t(c.g);
                row[x * 3 + 2] = std::uint8_t(c.b);
            }
        }));
}

// A phone's 200-megapixel JPEG (16320 × 12240) is read at a fraction of its size, as a 12-megapixel
// one is: its thumbnail, the framing step's copy and the part handed on. A PNG, read whole, past
// the limit of pixels (one more row than 8192 × 8192) is a grey cell saying why, and says so again
// when picked.
TEST_F(ImagePickerAlbumsTest, APhonesLargestPhotoIsTakenAndAPngPastTheLimitSaysWhy) {
    using testsupport::photos::showsQuadrants;
    const fs::path album = PhotoLibrary::shared().folder() / "Phone";
    fs::create_directories(album);
    writeQuadrantJpeg(album / "IMG_0001.JPG", 16320, 12240);
    auto picker = present();
    picker->setEditedImageMinimumSide(640);
    enterAlbum(picker, "Phone");
    ASSERT_TRUE(runUntilQuiet());
    auto cell = photoCell(picker, "Photo 1");
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->failed());
    EXPECT_TRUE(showsQuadrants(cell->thumbnail(), testsupport::photos::kQuadrantColours, 16));
    window->tap(cell->convertPointToView({10, 10}, nullptr));
    ASSERT_TRUE(runUntilQuiet());
    auto step = picker->cropStep();
    ASSERT_TRUE(step) << ui::ProgressOverlay::sharedView()->status().value_or("");
    EXPECT_EQ(step->photoWidth(), 16320);
    EXPECT_EQ(step->photoHeight(), 12240);
    EXPECT_LE(step->shownPhoto().width(), 4096);
    step->pressChoose();
    ASSERT_TRUE(runUntilQuiet());
    ASSERT_EQ(delegate->picked.size(), 1u);
    const auto& part = *delegate->picked[0].editedImage;
    EXPECT_GE(part.width(), 640);
    EXPECT_LE(part.width(), 2 * 1530) << "read at 1/8, not whole";
    EXPECT_EQ(delegate->picked[0].cropRect, ui::Rect(2040, 0, 12240, 12240));
    EXPECT_TRUE(showsQuadrants(part, testsupport::photos::kQuadrantColours, 16));
    advance(1);

    // The PNG's header claims 8192 × 8193 pixels; its data is never read.
    auto png = graphics::encodePNG(graphics::Image(16, 16));
    const std::uint8_t claim[8] = {0, 0, 0x20, 0x00, 0, 0, 0x20, 0x01};
    std::copy(std::begin(claim), std::end(claim), png.begin() + 16);
    testsupport::photos::writePhoto(album / "scan.png", png);
    picker = present();
    enterAlbum(picker, "Phone");
    ASSERT_TRUE(runUntilQuiet());
    auto refused = photoCell(picker, "Photo 2");
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->failed());
    EXPECT_EQ(refused->failureLabel()->text(),
              std::optional<std::string>("The picture is too large"));
    window->tap(refused->convertPointToView({10, 10}, nullptr));
    ASSERT_TRUE(runUntilQuiet());
    EXPECT_FALSE(picker->cropStep());
    EXPECT_EQ(ui::ProgressOverlay::sharedView()->status(),
              std::optional<std::string>("This photo cannot be opened: the picture is too large."));
}

}  // namespace
