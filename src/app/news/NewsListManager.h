#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/service/TypedCommonDataManager.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"

class Notification;

// What the two news lists share: the whole list fetched in one request for the member
// who asked, replacing the archived list.
class NewsListManager : public TypedCommonDataManager<std::vector<std::shared_ptr<Notification>>> {
  public:
    using Notifications = std::vector<std::shared_ptr<Notification>>;
    using CompleteHandler = std::function<void()>;
    using FailedHandler = std::function<void(const foundation::Error& error)>;

    // The list itself (never missing): the news tab holds this very object, so flags it
    // changes reach the archive at the next save.
    Notifications& notifications() { return *managedData(); }

    // GET of the whole list. A device-only user gets the completion at once and nothing is
    // sent. An answer for the member who asked replaces the list and saves it; an answer
    // that arrives after the member changed only completes. Failures reach `failed`
    // unchanged and leave the list alone.
    void loadNotificationCompleteHandler(CompleteHandler complete, FailedHandler withFailedHandler);

    // The items of "notifications", in order; entries that are not objects are skipped.
    static Notifications parseNotificationItems(const Json& JSON);
    // The first item of `array` with that identifier, if any.
    static std::shared_ptr<Notification> searchNotificationFromArray(const Notifications& array,
                                                                     std::int64_t withId);

  protected:
    // The path selector of the list: 0 own news, 1 following news.
    virtual int listSelector() const = 0;
    // The archived items; an empty list when there is no archive or it holds no list.
    Data loadManagedData() override;
};
