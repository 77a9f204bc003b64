/*
 * Keeps the loaded offers and the list of collectable identifiers, and updates both from
 * asynchronous answers. A page answer is filtered, appended and marked, then copied for the
 * background report, while its balance is handed on separately. Each request takes one snapshot of
 * the asker, so a late balance can be matched against the sign-in it was requested under.
 * Callbacks that change the manager hold it weakly, whereas a grant holds the offer itself and
 * does not need the manager.
 */
#include "app/points/LRVPointItemListManager.h"

#include "app/points/LRVAppToAppManager.h"
#include "app/points/LRVPoint.h"
#include "app/points/LRVPointItem.h"
#include "app/points/LRVPointItemAPIManager.h"
#include "app/points/LRVRewardTransactionManager.h"
#include "app/service/MemberSession.h"
#include "app/service/SignedInMember.h"
#include "platform/foundation/Dispatch.h"

namespace {

template <class Block, class... Args>
void callListBlock(const Block& block, Args&&... args) {
    if (block)
        block(std::forward<Args>(args)...);
}

// The balance an answer reports, for the member it was asked for while they are still signed in.
void handOnOfferBalance(const LRVPoint& point, const LRVPointItemAPIManager::Asker& asker) {
    // Drops a balance that arrives after its sign-in has ended, so that it can't overwrite the
    // next member's; an asker without a session has nothing to compare and is accepted.
    if (!asker.session || asker.session->isCurrent())
        LRVRewardTransactionManager::setRewardPoint(point.point(), point.expireDate());
}

}  // namespace

std::shared_ptr<LRVPointItemListManager> LRVPointItemListManager::create(
    std::shared_ptr<SignedInMember> member, std::shared_ptr<PointsPorts::System> system) {
    // The constructor is private, out of reach of std::make_shared. Shared ownership matters
    // because weak_from_this() gives an empty pointer for an object no shared_ptr owns.
    auto manager = std::shared_ptr<LRVPointItemListManager>(new LRVPointItemListManager());
    manager->member_ = std::move(member);
    manager->system_ = std::move(system);
    return manager;
}

LRVPointItemAPIManager::Asker LRVPointItemListManager::asker() const {
    // The token is read from the same session that is stored, so the two belong together. An
    // absent token becomes empty text, which the request code refuses.
    auto session = member_->session();
    return {.token = session->token().value_or(""),
            .uuid = system_->deviceUUID(),
            .language = system_->deviceLanguageCode(),
            .session = session};
}

bool LRVPointItemListManager::canOpenURL(const std::string& url) const {
    return system_->canOpenURL(url);
}

void LRVPointItemListManager::reloadPointItems(Completion completion, Failure failure) {
    // The list is emptied before the request, so it stays empty if the first page fails. The
    // collectable identifiers are kept, which lets reloaded offers be marked again.
    pointItems_.clear();
    pageIndex_ = 0;
    isLastPage_ = false;
    getPointItemsNextPage(std::move(completion), std::move(failure));
}

void LRVPointItemListManager::getPointItemsNextPage(Completion completion, Failure failure) {
    // A weak pointer keeps a pending request from prolonging the manager's life; the balance and
    // the report below still go ahead without it.
    std::weak_ptr<LRVPointItemListManager> weak = weak_from_this();
    const auto asking = asker();
    LRVPointItemAPIManager::pointItems(
        asking, pageIndex_,
        [weak, asking, completion](const LRVPoint& point, const std::vector<Item>& items,
                                   bool hasNext) {
            auto self = weak.lock();
            if (self) {
                auto visible = LRVAppToAppManager::removeExceptedPointItems(
                    items, [self](const std::string& url) { return self->canOpenURL(url); });
                // Pages are appended in arrival order and marked at once. The index advances on
                // success alone, so after a failure the next call asks for the same page again.
                self->pointItems_.insert(self->pointItems_.end(), visible.begin(), visible.end());
                self->changeStatusToCanGetPoint();
                self->pageIndex_ += 1;
            }
            callListBlock(completion);
            // The page as it came, with the installed offers found by the filter; the
            // background report reads copies, never the items the screen shows.
            std::vector<Item> snapshot;
            snapshot.reserve(items.size());
            for (const auto& item : items)
                snapshot.push_back(std::make_shared<LRVPointItem>(*item));
            // Joining the identifiers happens off the main thread; postAlreadyHaveStatus returns
            // to it to send.
            foundation::dispatch::global([asking, snapshot = std::move(snapshot)] {
                LRVPointItemAPIManager::postAlreadyHaveStatus(asking, snapshot);
            });
            if (self)
                self->isLastPage_ = !hasNext;
            handOnOfferBalance(point, asking);
        },
        failure);
}

void LRVPointItemListManager::changeStatusToCanGetPoint() {
    for (const auto& item : pointItems_) {
        if (item->pointGetStatus() != LRVPointItem::kStatusGot &&
            LRVAppToAppManager::isDownloadedApp(
                *item, [this](const std::string& url) { return canOpenURL(url); }))
            item->beCanGetPointStatus();
    }
    // The identifiers may arrive before or after the pages, so both answers run this method and
    // the order doesn't matter. Listed offers at status 0, 1 and 4 end at 4, 1 and 4.
    for (const auto& entry : canPointGetItems_) {
        for (const auto& item : pointItems_) {
            if (item->pointGetStatus() != LRVPointItem::kStatusGot &&
                item->pointItemId() == entry->pointItemId())
                item->beCanGetPointStatus();
        }
    }
}

void LRVPointItemListManager::checkCanGetPointItmes(Completion completion, Failure failure) {
    // Old identifiers are dropped at once, so a page arriving meanwhile isn't marked from them;
    // marks already made on offers remain.
    canPointGetItems_.clear();
    std::weak_ptr<LRVPointItemListManager> weak = weak_from_this();
    LRVPointItemAPIManager::canPointGetItems(
        asker(),
        [weak, completion](const std::vector<Item>& items) {
            if (auto self = weak.lock()) {
                self->canPointGetItems_ = items;
                self->changeStatusToCanGetPoint();
            }
            callListBlock(completion);
        },
        failure);
}

void LRVPointItemListManager::getPoint(const Item& item, Completion completion, Failure failure) {
    // A null item ends the call with neither block run.
    if (!item)
        return;
    const auto asking = asker();
    // The grant is sent only after the status request succeeds, and a failure of either goes to
    // the same block. Both use one asker, so a change of sign-in between them can't grant to a
    // different member. The captured shared pointer keeps the offer alive throughout.
    LRVPointItemAPIManager::checkPointItemStatus(
        asking, *item,
        [asking, item, completion, failure](const LRVPoint& state) {
            handOnOfferBalance(state, asking);
            LRVPointItemAPIManager::getPoint(
                asking, *item,
                [asking, item, completion](const LRVPoint& granted) {
                    handOnOfferBalance(granted, asking);
                    // The status changes before the completion runs, so a screen that redraws
                    // there sees the new state.
                    item->beDonePoitGetStatus();
                    callListBlock(completion);
                },
                failure);
        },
        failure);
}

// The answer goes straight to the caller: unlike getPoint, this neither hands on the balance nor
// changes the offer. A null item runs neither block.
void LRVPointItemListManager::checkPointItemStatus(const Item& item,
                                                   std::function<void(const LRVPoint&)> completion,
                                                   Failure failure) {
    if (item)
        LRVPointItemAPIManager::checkPointItemStatus(asker(), *item, std::move(completion),
                                                     std::move(failure));
}
