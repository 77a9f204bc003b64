// A photo's preparation: what the looks build from a photo itself, made in the background when
// the photo arrives, so that the look a person then picks renders at once; and the order in
// which the editor's analyses and that work follow one another.

#include <algorithm>
#include <atomic>
#include <utility>

#include "app/filters/FiltersManager.h"
#include "app/filters/LirvaneFilter.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/gpu/GPUImageContext.h"
#include "platform/graphics/Image.h"

namespace {

// The switched-on static looks whose photo work is `work`, each row's group built on a worker
// in the background for the photo at its own size, upright; the groups are dropped: what they
// built stays in the caches for the render. A look's part is made by the first to ask for it,
// the preparation or a render, and waited for by the others.
void prepareLooks(const FiltersManager::SourceImage& photo, FiltersManager::PhotoWork work,
                  std::function<void()> done) {
    // Held weakly: the shared manager may be reset while the work waits for a worker.
    std::weak_ptr<FiltersManager> weak = FiltersManager::weakSelf();
    foundation::dispatch::global(
        foundation::dispatch::Priority::Low, [weak, photo, work, done = std::move(done)] {
            {
                GPUImageContext::BackgroundWork background;
                const auto manager = weak.lock();
                const auto list = manager ? manager->filtersSnapshot() : nullptr;
                if (list && photo && !photo->empty()) {
                    for (const auto& filter : *list) {
                        if (!filter || !filter->on() || !filter->staticFilter() ||
                            FiltersManager::photoWorkOf(*filter->staticFilter()) != work)
                            continue;
                        // The pixels' work does not depend on the row; a row of stars is a
                        // kind of star.
                        const std::size_t rows =
                            work == FiltersManager::PhotoWork::AtHighlights
                                ? std::max<std::size_t>(filter->recipes().size(), 1)
                                : 1;
                        for (std::size_t row = 0; row < rows; ++row)
                            manager->staticFilterGroupWithFilter(*filter, photo->size(), long(row),
                                                                 photo, 0);
                    }
                }
            }
            if (done)
                done();
        });
}

}  // namespace

void FiltersManager::preparePhotoLooks(const SourceImage& photo, std::function<void()> done) {
    prepareLooks(photo, PhotoWork::FromPixels, std::move(done));
}

void FiltersManager::prepareHighlightLooks(const SourceImage& photo, std::function<void()> done) {
    prepareLooks(photo, PhotoWork::AtHighlights, std::move(done));
}

void FiltersManager::preparePhoto(const SourceImage& photo, std::function<void()> done) {
    if (!photo || photo->empty()) {
        if (done)
            done();
        return;
    }
    // Both halves end in `finish`; the second to end calls `done`.
    auto halves = std::make_shared<std::atomic<int>>(2);
    auto finish = [halves, done = std::move(done)] {
        if (halves->fetch_sub(1) == 1 && done)
            done();
    };
    // The analyses write user defaults and the manager's highlight points; renders read
    // whatever is stored when they are assembled. Their handlers reach the manager through the
    // one asked for here, never the shared accessor.
    std::weak_ptr<FiltersManager> weak = weakSelf();
    auto pointsStored = [photo, weak, finish](HighlightPoints points) {
        const auto manager = weak.lock();
        if (!manager) {
            finish();
            return;
        }
        manager->setLastImageHighlightPoints(std::move(points));
        // And with them, the stars drawn at them.
        prepareHighlightLooks(photo, finish);
    };
    auto levelsStored = [photo, weak, finish, pointsStored] {
        const auto manager = weak.lock();
        if (!manager) {
            finish();
            return;
        }
        const int maximum =
            static_cast<int>(foundation::UserDefaults::standard().integerForKey("autolevel_max"));
        manager->getPixelsFromImage(*photo, maximum, pointsStored);
    };
    if (const auto manager = weak.lock()) {
        GPUImageContext::BackgroundWork background;
        manager->autolevel(*photo, levelsStored);
    } else {
        finish();
    }
    // Meanwhile the looks that build work from the photo's pixels build it.
    preparePhotoLooks(photo, finish);
}
