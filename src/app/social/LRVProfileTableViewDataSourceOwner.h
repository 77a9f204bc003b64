#pragma once

#include <memory>

namespace ui {
class TableView;
class ViewController;
}  // namespace ui
class LRVBaseProfileTableViewDataSource;

// The screen that shows a profile's tab data sources. It answers only its current data
// source: any other one gets nothing, so a tab that is not shown cannot touch the table
// or open a screen.
class LRVProfileTableViewDataSourceOwner {
  public:
    virtual ~LRVProfileTableViewDataSourceOwner() = default;
    virtual std::shared_ptr<ui::ViewController> viewControllerForDataSource(
        const LRVBaseProfileTableViewDataSource* dataSource) = 0;
    virtual std::shared_ptr<ui::TableView> tableViewForDataSource(
        const LRVBaseProfileTableViewDataSource* dataSource) = 0;
};
