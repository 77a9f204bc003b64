/*
 * Keeps a profile data source's user and owner, and a cache of data sources attached to the table
 * view. A lookup makes and initialises an instance on the first request for its key and returns
 * the same one afterwards. The view controller and the table are asked of the owner at each call,
 * and are null once it has gone.
 */
#include "app/social/LRVBaseProfileTableViewDataSource.h"

#include <map>

#include "app/social/LRVProfileTableViewDataSourceOwner.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace {

// The key of the cache on the table view.
const char kDataSourceCacheKey = 0;

using DataSourceCache = std::map<std::string, std::shared_ptr<LRVBaseProfileTableViewDataSource>>;

}  // namespace

bool LRVBaseProfileTableViewDataSource::initWithUser(
    const std::shared_ptr<User>& user,
    const std::shared_ptr<LRVProfileTableViewDataSourceOwner>& forContainer, ui::TableView&) {
    user_ = user;
    dataSourceContainer_ = forContainer;
    return true;
}

std::shared_ptr<LRVBaseProfileTableViewDataSource>
LRVBaseProfileTableViewDataSource::cachedDataSource(
    const std::string& key, Factory factory, const std::shared_ptr<User>& user,
    const std::shared_ptr<LRVProfileTableViewDataSourceOwner>& owner, ui::TableView& tableView) {
    // The key's address identifies the cache, not its value. The cast holds because the key is
    // private to this file and only a DataSourceCache is stored under it.
    auto cache =
        std::static_pointer_cast<DataSourceCache>(tableView.associatedObject(&kDataSourceCacheKey));
    if (!cache) {
        cache = std::make_shared<DataSourceCache>();
        tableView.setAssociatedObject(&kDataSourceCacheKey, cache);
    }
    // A cached instance keeps the user it has; showing another one takes updateUser.
    if (auto found = cache->find(key); found != cache->end())
        return found->second;
    auto instance = factory();
    // Cached only after a successful initialisation, so a refused instance is dropped and the next
    // request tries again.
    if (!instance || !instance->initWithUser(user, owner, tableView))
        return nullptr;
    (*cache)[key] = instance;
    return instance;
}

void LRVBaseProfileTableViewDataSource::updateUser(const std::shared_ptr<User>& user) {
    if (user_ != user)
        user_ = user;
}

std::shared_ptr<ui::ViewController> LRVBaseProfileTableViewDataSource::viewController() const {
    auto owner = dataSourceContainer();
    return owner ? owner->viewControllerForDataSource(this) : nullptr;
}

std::shared_ptr<ui::TableView> LRVBaseProfileTableViewDataSource::tableView() const {
    auto owner = dataSourceContainer();
    return owner ? owner->tableViewForDataSource(this) : nullptr;
}
