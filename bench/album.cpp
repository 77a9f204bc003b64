// A person's own album: 40 photos of 12 megapixels (4032 × 3024) as a phone takes them, most
// with the orientation tag of a phone held upright, made by the benchmark at its start. Through
// the album screen (the camera roll) and through the system's photo picker: the time to the
// grid's first frame (its thumbnails decoded and the window drawn at 2×), the time to the
// framing step (a photo tapped, read for the step, the step drawn), and the peak resident
// memory over each, to the framed part handed on (the generation's own memory is let go and
// the peak reset first).
// Target: the peak ≤ 150 MB in the release build.
//
// And the way a person picks a photo from the camera: the camera screen's album button, the
// system's picker, its framing step and Choose, to the editor showing the 640 × 640 photo, for
// a phone's 12-megapixel photo (4032 × 3024) and a 50-megapixel one (8160 × 6120), each alone
// in its album. Targets: the peak ≤ 160 MB (12 MP) and ≤ 300 MB (50 MP); Choose ≤ 1 s for the
// 50 MP photo on a quiet machine.
//
// And a phone's 200-megapixel photo (16320 × 12240) the same way. Targets: the peak ≤ 160 MB;
// Choose ≤ 1 s on a quiet machine.
//
// And a person's library with a folder of 2,000 photos besides their own: the picker's album
// list, that album's grid scrolled end to end a screen at a time (each screen's thumbnails read
// before the next), back to the list, and the newest of their own 12-megapixel photos picked
// through the framing step to the editor. Targets: the peak ≤ 160 MB, and ≤ 100 MB once the
// picker has closed and the program has come to rest.
//
// Counters: grid_ms, framing_ms, peak_rss_mb; for the pick, framing_ms, choose_ms (Choose
// pressed to the editor drawn, its first renders done), handoff_ms (to the editor pushed with
// the photo) and peak_rss_mb; for the scroll, scroll_ms (the album opened and scrolled to its
// first photo), rss_scrolled_mb (at its first photo), peak_rss_mb and rss_closed_mb. The figures of
// an earlier source are measured by building this file against it (it uses only what both have, and
// waits for what that source did at once as for what this one does in the background).
//
// LIRVANE_BENCH_PHOTOS sets the number of photos (default 40); LIRVANE_BENCH_FOLDER_PHOTOS those
// of the large folder (default 2,000).
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchDevice.h"
#include "app/camera/CameraPorts.h"
#include "app/camera/CameraRollFlow.h"
#include "app/camera/CameraRollViewController.h"
#include "app/camera/CameraScenes.h"
#include "app/camera/CaptureFlow.h"
#include "app/camera/NewCameraViewController.h"
#include "app/camera/NewMainViewController.h"
#include "app/service/LRVAlbumLibraryManager.h"
#include "app/shell/CameraPortAdapters.h"
#include "platform/display/Renderer.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Memory.h"
#include "platform/foundation/MemoryAtRest.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageIO.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImagePickerCropViewController.h"
#include "platform/ui/ImagePickerPhotoGrid.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/RowJpeg.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 4032, kHeight = 3024;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The process's peak resident set (VmHWM) in MB, and its reset to the present resident set.
double peakResidentMB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return 0;
}
double residentMB() {
    return double(foundation::residentBytes()) / (1024.0 * 1024.0);
}
void resetPeak() {
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A photo-like picture: light across it, detail and a little noise, so that its JPEG is as
// large as a phone's (3 to 4 MB at 12 megapixels). `variant` shifts the colours.
graphics::Image sensorPicture(int variant, int width = kWidth, int height = kHeight) {
    graphics::Image image(width, height);
    std::vector<double> across(width), down(height);
    for (int x = 0; x < width; ++x)
        across[std::size_t(x)] = std::sin(x * 0.05 + variant);
    for (int y = 0; y < height; ++y)
        down[std::size_t(y)] = std::cos(y * 0.04);
    std::mt19937 noise(7u + unsigned(variant));
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = image.pixel(0, y);
        const double fy = double(y) / height;
        for (int x = 0; x < width; ++x) {
            const int n = int(noise() % 17) - 8;
            const double fx = double(x) / width;
            const double detail = 40 * across[std::size_t(x)] * down[std::size_t(y)];
            row[x * 4 + 0] =
                std::uint8_t(std::clamp(60 + 30 * variant + 120 * fx + detail + n, 0.0, 255.0));
            row[x * 4 + 1] = std::uint8_t(std::clamp(90 + 120 * fy - detail / 2 + n, 0.0, 255.0));
            row[x * 4 + 2] = std::uint8_t(std::clamp(200 - 120 * fx * fy + n, 0.0, 255.0));
            row[x * 4 + 3] = 255;
        }
    }
    return image;
}

// The JPEG with an EXIF segment holding only the orientation tag, right after its start.
std::vector<std::uint8_t> withOrientation(const std::vector<std::uint8_t>& jpeg, int orientation) {
    const std::uint8_t exif[] = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0,
                                 // TIFF, big-endian; the first directory at 8 holds one entry.
                                 'M', 'M', 0x00, 0x2A, 0x00, 0x00, 0x00, 0x08, 0x00, 0x01,
                                 // Orientation, SHORT, one, the value; no next directory.
                                 0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00,
                                 std::uint8_t(orientation), 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // Made at its size and filled: growing it piece by piece draws GCC 12's false bounds
    // warning where it is inlined.
    std::vector<std::uint8_t> out(jpeg.size() + sizeof exif);
    std::copy(jpeg.begin(), jpeg.begin() + 2, out.begin());
    std::copy(std::begin(exif), std::end(exif), out.begin() + 2);
    std::copy(jpeg.begin() + 2, jpeg.end(), out.begin() + 2 + std::ptrdiff_t(sizeof exif));
    return out;
}

// A photo of `width` × `height` as a phone stores it (held upright: tag 6), encoded a row at a time
// from the sensor-like picture, so that no picture of its size is ever held: a 200-megapixel one
// would take 800 MB.
void writeLargePhoto(const fs::path& path, int width, int height) {
    std::mt19937 noise(7u);
    testsupport::writeJpegByRows(
        path, width, height, 92,
        [&](int y, std::uint8_t* row) {
            const double fy = double(y) / height, down = std::cos(y * 0.04);
            for (int x = 0; x < width; ++x) {
                const int n = int(noise() % 17) - 8;
                const double fx = double(x) / width;
                const double detail = 40 * std::sin(x * 0.05) * down;
                row[x * 3 + 0] = std::uint8_t(std::clamp(60 + 120 * fx + detail + n, 0.0, 255.0));
                row[x * 3 + 1] =
                    std::uint8_t(std::clamp(90 + 120 * fy - detail / 2 + n, 0.0, 255.0));
                row[x * 3 + 2] = std::uint8_t(std::clamp(200 - 120 * fx * fy + n, 0.0, 255.0));
            }
        },
        6);
}

// A count the environment may set (at least one), else `fallback`.
int countFromEnvironment(const char* name, int fallback) {
    const char* set = std::getenv(name);
    return set ? std::max(1, std::atoi(set)) : fallback;
}

int photoCount() {
    return countFromEnvironment("LIRVANE_BENCH_PHOTOS", 40);
}

void writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The album, made once for the program: four pictures, each saved ten times with a phone's tags
// (upright held: 6; the others 1, 3 and 8), dated a minute apart.
const fs::path& album() {
    static const fs::path folder = [] {
        fs::path root = benchdevice::device().root / "album";
        fs::create_directories(root / media::PhotoLibrary::kSavedPhotosName);
        std::vector<std::vector<std::uint8_t>> jpegs;
        for (int variant = 0; variant < 4; ++variant)
            jpegs.push_back(graphics::encodeJPEG(sensorPicture(variant), 0.92));
        const int tags[] = {6, 6, 1, 6, 3, 6, 8};
        const auto now = fs::file_time_type::clock::now();
        for (int i = 0; i < photoCount(); ++i) {
            const auto bytes = withOrientation(jpegs[std::size_t(i) % jpegs.size()], tags[i % 7]);
            const fs::path path = root / media::PhotoLibrary::kSavedPhotosName /
                                  ("IMG_" + std::to_string(1000 + i) + ".JPG");
            writeFile(path, bytes);
            fs::last_write_time(path, now - std::chrono::minutes(100 - i));
        }
        return root;
    }();
    return folder;
}

// A photo of `width` × `height` as a phone stores it (held upright: tag 6), alone in an album of
// its own, made once for the program.
const fs::path& singlePhotoAlbum(int width, int height) {
    static std::map<std::pair<int, int>, fs::path> made;
    auto& folder = made[{width, height}];
    if (folder.empty()) {
        folder = benchdevice::device().root /
                 ("photo-" + std::to_string(width) + "x" + std::to_string(height));
        fs::create_directories(folder / media::PhotoLibrary::kSavedPhotosName);
        const fs::path photo = folder / media::PhotoLibrary::kSavedPhotosName / "IMG_0001.JPG";
        if (std::int64_t(width) * height > 64ll << 20) {
            writeLargePhoto(photo, width, height);
        } else {
            const auto picture = sensorPicture(0, width, height);
            const auto bytes = withOrientation(graphics::encodeJPEG(picture, 0.92), 6);
            writeFile(photo, bytes);
        }
        ::malloc_trim(0);
    }
    return folder;
}

int folderPhotoCount() {
    return countFromEnvironment("LIRVANE_BENCH_FOLDER_PHOTOS", 2000);
}

// A person's library, made once for the program: six of their own 12-megapixel photos in the
// camera's album, and a folder of 2,000 photos added beside it ("Imported": eight pictures of two
// megapixels, each under 250 names, dated a day apart).
const fs::path& largeLibrary() {
    static const fs::path folder = [] {
        fs::path root = benchdevice::device().root / "large-library";
        // Made by a child process: what making them takes is not counted as the program's.
        const pid_t child = ::fork();
        if (child > 0) {
            int status = 0;
            ::waitpid(child, &status, 0);
            return root;
        }
        const fs::path own = root / media::PhotoLibrary::kSavedPhotosName;
        const fs::path imported = root / "Imported";
        fs::create_directories(own);
        fs::create_directories(imported);
        const auto now = fs::file_time_type::clock::now();
        const auto phone = withOrientation(graphics::encodeJPEG(sensorPicture(1), 0.92), 6);
        for (int i = 0; i < 6; ++i) {
            const fs::path path = own / ("IMG_" + std::to_string(2000 + i) + ".JPG");
            writeFile(path, phone);
            fs::last_write_time(path, now - std::chrono::minutes(10 - i));
        }
        std::vector<fs::path> originals;
        for (int variant = 0; variant < 8; ++variant) {
            const auto bytes = graphics::encodeJPEG(sensorPicture(variant, 1600, 1200), 0.9);
            originals.push_back(root / ("original-" + std::to_string(variant) + ".jpg"));
            writeFile(originals.back(), bytes);
            fs::last_write_time(originals.back(), now - std::chrono::hours(24 * (8 - variant)));
        }
        for (int i = 0; i < folderPhotoCount(); ++i)
            fs::create_hard_link(originals[std::size_t(i) % originals.size()],
                                 imported / ("DSC_" + std::to_string(10000 + i) + ".JPG"));
        std::_Exit(0);
    }();
    return folder;
}

// A device on the manual clock with `folder` as its photo library, on a system without the
// newer photo framework (the album screen) or with it (the system's picker), and the program's
// allocator set-up.
class AlbumDevice {
  public:
    explicit AlbumDevice(const fs::path& folder = album(), const char* systemVersion = "7.1") {
        static const bool tuned = [] {
            foundation::tuneAllocator();
            return true;
        }();
        (void)tuned;
        benchdevice::useTwoCores();
        foundation::RunLoop::main().bindToCurrentThread();
        foundation::resetSharedInstances();
        foundation::Clock::useManual();
        foundation::Config::shared().set("photos.folder", folder.string());
        foundation::Config::shared().set("device.systemVersion", systemVersion);
        // A camera of no pictures: the camera screen shows, and nothing is previewed.
        fs::create_directories(folder / ".." / "no-camera");
        foundation::Config::shared().set("camera.source", "folder");
        foundation::Config::shared().set("camera.folder", (folder / ".." / "no-camera").string());
    }
    ~AlbumDevice() {
        foundation::dispatch::waitForGlobalIdle();
        foundation::RunLoop::main().reset();
        foundation::resetSharedInstances();
        foundation::Clock::useReal();
    }
    void settle() {
        for (int i = 0; i < 10; ++i) {
            foundation::dispatch::waitForGlobalIdle();
            foundation::RunLoop::main().advance(0.1);
        }
    }
    // A window showing `root`.
    static std::shared_ptr<ui::Window> windowWith(std::shared_ptr<ui::ViewController> root) {
        auto window = std::make_shared<ui::Window>();
        window->setRootViewController(std::move(root));
        window->makeKeyAndVisible();
        return window;
    }
    // What was set going done, and the window drawn at the phone's 2×.
    void drawFrame(ui::Window& window) {
        settle();
        window.layoutIfNeeded();
        benchmark::DoNotOptimize(renderer_.snapshot(window, 2).data());
    }

  private:
    display::Renderer renderer_;
};

// A walk through a screen: shown in a window, a photo tapped into its framing step, and the
// framed part chosen. `open` shows the screen and returns its window with the two (the tap is
// false when no photo reached the step).
struct Walk {
    std::shared_ptr<ui::Window> window;
    std::function<bool()> tap;
    std::function<void()> choose;
};

void measure(benchmark::State& state, const std::function<Walk()>& open) {
    double grid = 0, framing = 0, peak = 0;
    for (auto _ : state) {
        AlbumDevice device;
        resetPeak();
        const auto start = Clock::now();
        const Walk walk = open();
        device.drawFrame(*walk.window);
        grid += millisecondsSince(start);
        const auto tapped = Clock::now();
        if (!walk.tap())
            state.SkipWithError("no photo reached the framing step");
        device.drawFrame(*walk.window);
        framing += millisecondsSince(tapped);
        walk.choose();
        device.drawFrame(*walk.window);
        peak = std::max(peak, peakResidentMB());
    }
    const double n = double(state.iterations());
    state.counters["grid_ms"] = grid / n;
    state.counters["framing_ms"] = framing / n;
    state.counters["peak_rss_mb"] = peak;
    state.counters["photos"] = photoCount();
}

// The album screen: the grid of the newest photos, the second newest tapped and taken into the
// crop, and the square handed to the editor.
void BM_AlbumScreen(benchmark::State& state) {
    measure(state, [] {
        LRVAlbumLibraryManager::sharedManager().isAccessable();
        CameraScenes::registerScenes(CameraPortAdapters::make());
        auto roll = CameraScenes::instantiateCameraRoll();
        auto window = AlbumDevice::windowWith(std::make_shared<ui::NavigationController>(roll));
        return Walk{window,
                    [roll] {
                        const long count = long(roll->flow().pictureArray().size());
                        roll->flow().selectPicture(count - 2);
                        roll->tapSelectBtn(nullptr);
                        return count == photoCount();
                    },
                    [roll] { roll->tapCompleteBtn(nullptr); }};
    });
}
BENCHMARK(BM_AlbumScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The system's photo picker, as the camera opens it: the second newest photo tapped into its
// framing step, and the part in the frame chosen.
void BM_PhotoPicker(benchmark::State& state) {
    measure(state, [] {
        auto root = std::make_shared<ui::ViewController>();
        auto window = AlbumDevice::windowWith(root);
        auto picker = std::make_shared<ui::ImagePickerController>();
        picker->setAllowsEditing(true);
        root->presentViewController(picker, false);
        // The camera's own album, as a tap on its row opens it.
        picker->openAlbum(media::PhotoLibrary::kSavedPhotosName);
        return Walk{window,
                    [picker] {
                        const auto all = picker->assets();
                        return all.size() >= 2 && picker->pickAsset(all[all.size() - 2]);
                    },
                    [picker] {
                        if (auto step = picker->cropStep())
                            step->pressChoose();
                    }};
    });
}
BENCHMARK(BM_PhotoPicker)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The camera screen in a window, its album button tapped: the system's picker it presents (none
// when there is no camera screen or it presented none).
struct CameraWithPicker {
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ImagePickerController> picker;
};
CameraWithPicker openCameraPicker(AlbumDevice& device) {
    CameraScenes::registerScenes(CameraPortAdapters::make());
    CameraWithPicker opened;
    opened.navigation = std::dynamic_pointer_cast<ui::NavigationController>(
        ui::Storyboard::storyboardWithName("CameraStoryboard")
            ->instantiateViewControllerWithIdentifier("NewCameraGateway"));
    auto camera = std::dynamic_pointer_cast<NewCameraViewController>(
        opened.navigation ? opened.navigation->topViewController() : nullptr);
    if (!camera)
        return opened;
    opened.window = AlbumDevice::windowWith(opened.navigation);
    device.drawFrame(*opened.window);
    camera->flow()->tapAlbumBtn(nullptr);
    device.drawFrame(*opened.window);
    opened.picker = camera->imagePicker();
    return opened;
}

// Whether the editor comes on top (within a minute of the real clock).
bool editorShown(ui::NavigationController& navigation) {
    return foundation::RunLoop::main().runUntil(
        [&] {
            return std::dynamic_pointer_cast<NewMainViewController>(
                       navigation.topViewController()) != nullptr;
        },
        60);
}

// The camera's album button, the system's picker and its framing step, and Choose to the editor,
// for a photo of `state.range(0)` megapixels (12: 4032 × 3024; 50: 8160 × 6120; 200: 16320 ×
// 12240).
void BM_PickToEditor(benchmark::State& state) {
    const fs::path& folder = state.range(0) >= 200  ? singlePhotoAlbum(16320, 12240)
                             : state.range(0) >= 50 ? singlePhotoAlbum(8160, 6120)
                                                    : singlePhotoAlbum(4032, 3024);
    double framing = 0, choose = 0, handOff = 0, peak = 0;
    auto& loop = foundation::RunLoop::main();
    for (auto _ : state) {
        AlbumDevice device(folder, "8.1");
        resetPeak();
        const auto [navigation, window, picker] = openCameraPicker(device);
        if (!picker) {
            state.SkipWithError("no camera screen or no picker");
            break;
        }
        const auto tapped = Clock::now();
        if (!picker || !picker->pickAssetAtIndex(0) ||
            !loop.runUntil([&] { return picker->cropStep() != nullptr; }, 60)) {
            state.SkipWithError("the photo did not reach the framing step");
            break;
        }
        device.drawFrame(*window);
        framing += millisecondsSince(tapped);
        const auto chosen = Clock::now();
        picker->cropStep()->pressChoose();
        if (!editorShown(*navigation)) {
            state.SkipWithError("the photo did not reach the editor");
            break;
        }
        handOff += millisecondsSince(chosen);
        device.drawFrame(*window);
        choose += millisecondsSince(chosen);
        peak = std::max(peak, peakResidentMB());
    }
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["framing_ms"] = framing / n;
    state.counters["choose_ms"] = choose / n;
    state.counters["handoff_ms"] = handOff / n;
    state.counters["peak_rss_mb"] = peak;
}
// The camera's album button and the system's picker over a person's library with a folder of
// 2,000 photos: the folder's grid scrolled end to end a screen at a time, each screen's
// thumbnails read and the window drawn, then back to the list and the newest of the person's own
// photos picked through the framing step to the editor.
void BM_ScrollAlbumThenPick(benchmark::State& state) {
    const fs::path& folder = largeLibrary();
    double scroll = 0, scrolled = 0, peak = 0, closed = 0;
    auto& loop = foundation::RunLoop::main();
    for (auto _ : state) {
        AlbumDevice device(folder, "8.1");
        foundation::UserDefaults::standard().removeObjectForKey(
            ui::ImagePickerController::kLastAlbumKey);
        resetPeak();
        const auto [navigation, window, picker] = openCameraPicker(device);
        if (!picker) {
            state.SkipWithError("no camera screen or no picker");
            break;
        }
        const auto read = [&] {
            loop.runUntil([&] { return !picker->readingThumbnails(); }, 60);
            device.drawFrame(*window);
        };
        const auto started = Clock::now();
        if (!picker || !picker->openAlbum("Imported") || !picker->photoGrid()) {
            state.SkipWithError("no album of the folder");
            break;
        }
        read();
        // From its end, where it opens, to its first photo.
        auto grid = picker->photoGrid()->view();
        const double page = grid->bounds().height();
        for (double y = grid->contentOffset().y; y > 0;) {
            y = std::max(0.0, y - page);
            grid->setContentOffset({0, y});
            read();
        }
        scroll += millisecondsSince(started);
        scrolled = std::max(scrolled, residentMB());
        picker->showAlbumList();
        read();
        if (!picker->openAlbum(media::PhotoLibrary::kSavedPhotosName)) {
            state.SkipWithError("no album of the person's own");
            break;
        }
        read();
        const auto own = picker->assets();
        if (own.empty() || !picker->pickAsset(own.back()) ||
            !loop.runUntil([&] { return picker->cropStep() != nullptr; }, 60)) {
            state.SkipWithError("the photo did not reach the framing step");
            break;
        }
        device.drawFrame(*window);
        picker->cropStep()->pressChoose();
        if (!editorShown(*navigation)) {
            state.SkipWithError("the photo did not reach the editor");
            break;
        }
        device.drawFrame(*window);
        peak = std::max(peak, peakResidentMB());
        // The picker gone, and the program at rest, as the window lets it come to rest.
        device.settle();
        foundation::MemoryAtRest::giveBack();
        closed = std::max(closed, residentMB());
    }
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["scroll_ms"] = scroll / n;
    state.counters["rss_scrolled_mb"] = scrolled;
    state.counters["peak_rss_mb"] = peak;
    state.counters["rss_closed_mb"] = closed;
    state.counters["photos"] = folderPhotoCount();
}
BENCHMARK(BM_ScrollAlbumThenPick)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

BENCHMARK(BM_PickToEditor)
    ->Arg(12)
    ->Arg(50)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
