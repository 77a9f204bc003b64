#pragma once

#include <functional>

#include "platform/ui/IndexPath.h"

// What the filter strip tells its owner, the edit screen. Index paths are filter index
// paths: section = the filter's place in the whole list, row = the variant.
class StaticFilterThumbnailsDelegate {
  public:
    virtual ~StaticFilterThumbnailsDelegate() = default;

    // The selection changed or is announced again; true when the owner took it and
    // started rendering (only then does a tap update the tiles).
    virtual bool filterScrollViewDidSelectFilter(const ui::IndexPath& indexPath) = 0;
    // The tapped filter is not on the device: ask and download, then call `complete`
    // (whatever the outcome), or `cancel` when the user declines.
    virtual void filterScrollViewDidAskDownload(const ui::IndexPath& indexPath,
                                                std::function<void()> withCompleteHandler,
                                                std::function<void()> cancelHandler) = 0;
    // The tapped filter is locked behind an incentive the user has not completed.
    virtual void filterScrollViewDidAskGetIncentive(const ui::IndexPath& indexPath) = 0;
    // The settings tile was tapped.
    virtual void filterScrollViewDidSelectSetting() = 0;
};
