#pragma once

#include <functional>

#include "platform/foundation/Error.h"

namespace ui {
class TableViewCell;
}

// What every profile tab data source does besides feeding its table.
class LRVProfileTableViewDataSourceProtocol {
  public:
    using Completion = std::function<void()>;
    using Failure = std::function<void(const foundation::Error& error)>;

    virtual ~LRVProfileTableViewDataSourceProtocol() = default;
    // Loads the first page afresh; exactly one of the two runs, once, on the main thread.
    virtual void reloadDataAsynchronouslyWithCompletion(Completion completion, Failure failure) = 0;
    virtual bool isLoadingData() const = 0;
    // Drops what this data source set on a cell it configured.
    virtual void clearCell(ui::TableViewCell& cell) = 0;
    // After every scroll movement while current, and once on becoming current.
    virtual void tableViewDidScroll() = 0;
    virtual double heightForCellAtIndex(unsigned long index) = 0;
};
