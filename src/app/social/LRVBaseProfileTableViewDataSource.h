#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "app/social/LRVProfileInfoDelegate.h"
#include "app/social/LRVProfileTableViewDataSourceProtocol.h"
#include "platform/ui/TableViewDataSource.h"

namespace ui {
class TableView;
class ViewController;
}  // namespace ui
class LRVProfileTableViewDataSourceOwner;
class User;

// The base of a profile tab's data source: the shown user and the owner (held weakly, so
// that the screen, its table, the table's cache and the data sources end together).
// Owners get data sources only through cachedDataSourceWithUser, which keeps one instance
// per concrete class for each table view, attached to the table view itself.
class LRVBaseProfileTableViewDataSource
    : public ui::TableViewDataSource,
      public LRVProfileTableViewDataSourceProtocol,
      public LRVProfileInfoDelegate,
      public std::enable_shared_from_this<LRVBaseProfileTableViewDataSource> {
  public:
    // Stores the user and the owner; a subclass may use the table while it initialises,
    // and afterwards reaches it only through the owner. False: no instance.
    virtual bool initWithUser(
        const std::shared_ptr<User>& user,
        const std::shared_ptr<LRVProfileTableViewDataSourceOwner>& forContainer,
        ui::TableView& inTableView);

    // The instance of T for this table view, made on first use (the arguments are ignored
    // for an existing one).
    template <class T>
    static std::shared_ptr<T> cachedDataSourceWithUser(
        const std::shared_ptr<User>& user,
        const std::shared_ptr<LRVProfileTableViewDataSourceOwner>& forContainer,
        ui::TableView& inTableView) {
        return std::static_pointer_cast<T>(cachedDataSource(
            typeid(T).name(),
            [] {
                return std::static_pointer_cast<LRVBaseProfileTableViewDataSource>(
                    std::make_shared<T>());
            },
            user, forContainer, inTableView));
    }
    // As above, a new instance made by `make` (a data source that takes what it reaches).
    template <class T>
    static std::shared_ptr<T> cachedDataSourceWithUser(
        const std::shared_ptr<User>& user,
        const std::shared_ptr<LRVProfileTableViewDataSourceOwner>& forContainer,
        ui::TableView& inTableView, const std::function<std::shared_ptr<T>()>& make) {
        return std::static_pointer_cast<T>(cachedDataSource(
            typeid(T).name(),
            [&make] { return std::static_pointer_cast<LRVBaseProfileTableViewDataSource>(make()); },
            user, forContainer, inTableView));
    }

    // Replaces the user when it is another object; nothing else.
    void updateUser(const std::shared_ptr<User>& user);
    const std::shared_ptr<User>& user() const { return user_; }
    std::shared_ptr<LRVProfileTableViewDataSourceOwner> dataSourceContainer() const {
        return dataSourceContainer_.lock();
    }

  protected:
    // The owner's answers for this data source (nothing unless it is the current one).
    std::shared_ptr<ui::ViewController> viewController() const;
    std::shared_ptr<ui::TableView> tableView() const;

  private:
    using Factory = std::function<std::shared_ptr<LRVBaseProfileTableViewDataSource>()>;
    static std::shared_ptr<LRVBaseProfileTableViewDataSource> cachedDataSource(
        const std::string& key, Factory factory, const std::shared_ptr<User>& user,
        const std::shared_ptr<LRVProfileTableViewDataSourceOwner>& owner, ui::TableView& tableView);

    std::shared_ptr<User> user_;
    std::weak_ptr<LRVProfileTableViewDataSourceOwner> dataSourceContainer_;
};
