#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"

namespace foundation {
template <class T>
class Shared;
}

// The lifecycle records of the product's own log host: one small record of texts at each
// launch ("1"), activation ("2") and resignation ("3"), queued in the user defaults
// ("LIRVANE_USER_LOG", the 50 newest) and posted as a whole to "/stamps/v1" of the setting
// "stamp.baseURL". Only a failed post keeps its records for the next one. Main thread.
class LirvaneLog {
  public:
    using Success = std::function<void(const Json& JSON)>;
    using Failure = std::function<void(const foundation::Error& error)>;

    static constexpr const char* kUserLogKey = "LIRVANE_USER_LOG";
    static constexpr std::size_t kMaximumRecords = 50;

    // Builds a record of the type, queues it and posts the queue.
    static void log(const std::string& type);
    static LirvaneLog& getInstance();
    // The whole endpoint URL.
    static std::string endpointURL();

    // The record for the type, every key present.
    Json record(const std::string& type) const;
    // "yyyy-MM-dd HH:mm:ss" in UTC.
    std::string getUTCFormateDate(double date) const;
    std::string checkNil(const std::optional<std::string>& value) const;
    // Keeps the newest 50.
    void deleteOldItems(Json& queue) const;
    // The stored queue (its dictionaries; nothing for anything else), removed from the store.
    std::optional<Json> loadUserLog();
    void saveUserLog(const Json& queue);
    void clearUserLog();

    // Posts the queue; a failure stores the records sent before those queued meanwhile.
    static void sendLog(const Json& queue);
    // Posts the queue as the form field "logdata" (pretty-printed JSON).
    void sendLog(const Json& queue, Success suceess, Failure failer);

  private:
    friend class foundation::Shared<LirvaneLog>;
    LirvaneLog() = default;
};
