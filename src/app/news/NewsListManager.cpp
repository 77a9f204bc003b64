/*
 * Fetches a member's news list, keeps it as the manager's managed data and archives it. The
 * archive supplies the starting list through loadManagedData; a successful request then overwrites
 * the contents of that list and saves it. Which list is asked for is decided by listSelector,
 * whose number ends the request path.
 */
#include "app/news/NewsListManager.h"

#include "app/news/Notification.h"
#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberSession.h"
#include "platform/foundation/Format.h"

NewsListManager::Data NewsListManager::loadManagedData() {
    auto stored = loadArchivedObject();
    auto list = std::make_shared<Notifications>();
    if (stored && stored->elements())
        *list = stored->objectsAs<Notification>();
    return list;
}

NewsListManager::Notifications NewsListManager::parseNotificationItems(const Json& JSON) {
    return ModelObject::listForKey<Notification>(JSON, "notifications");
}

std::shared_ptr<Notification> NewsListManager::searchNotificationFromArray(
    const Notifications& array, std::int64_t withId) {
    for (const auto& item : array) {
        if (item && item->notificationIdentifier() == withId)
            return item;
    }
    return nullptr;
}

void NewsListManager::loadNotificationCompleteHandler(CompleteHandler complete,
                                                      FailedHandler withFailedHandler) {
    auto session = this->session();
    if (!session || !session->isMember()) {
        if (complete)
            complete();
        return;
    }
    const std::string path = foundation::format("/news/getNotifications/v4/%@/%d",
                                                session->token().value_or(""), listSelector());
    // Calling an empty std::function throws, so the request is given a handler that does nothing
    // instead.
    if (!withFailedHandler)
        withFailedHandler = [](const foundation::Error&) {};
    APIManager::apiRequest(
        {.method = APIMethod::GET, .urlPath = path, .session = session},
        [weak = weakSelf(*this), session, complete](const Json& JSON) {
            auto self = weak.lock();
            // The lock fails if the manager was destroyed during the request, and isCurrent fails
            // if the member changed; either way the answer is dropped, yet the completion still
            // runs.
            if (self && session->isCurrent()) {
                // Assigns into the existing vector, so whoever holds the list object sees the new
                // items.
                self->notifications() = parseNotificationItems(JSON);
                self->saveArchive();
            }
            if (complete)
                complete();
        },
        std::move(withFailedHandler));
}
