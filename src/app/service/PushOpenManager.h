#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "platform/foundation/Json.h"

namespace foundation {
class Operation;
class OperationQueue;
template <class T>
class Shared;
}  // namespace foundation

// Reports to the service that a push was received or opened: one record per push
// identifier, kept in "push_open.dat" (caches) until the service confirms it with status
// "1", sent by form POST "/pushes/delivered/v1" one at a time at very low priority. A
// record is queued once: sending again while it is queued or in flight does not send it
// twice. Main thread only.
class PushOpenManager {
  public:
    static constexpr const char* kPath = "/pushes/delivered/v1";

    static PushOpenManager& sharedManager();
    ~PushOpenManager();

    // Records the push (once per identifier), saves, and sends every stored record.
    void openPushNotification(const std::string& pushIdentifier);
    // Queues every stored record that is not queued or in flight already.
    void sendAllParams();
    // The report of one record, not started.
    std::shared_ptr<foundation::Operation> operationWithParams(const Json& params);

    // The records not confirmed yet (loaded on first use; a damaged file reads as empty).
    const Json& paramsList();
    static std::filesystem::path filePath();
    foundation::OperationQueue& operationQueue();
    // Writes the list; false when it could not be written.
    bool save();

  private:
    friend class foundation::Shared<PushOpenManager>;
    PushOpenManager();

    Json& loadedList();
    void finished(const std::string& key, const Json& record, bool confirmed);

    Json paramsList_;
    bool loaded_ = false;
    std::unique_ptr<foundation::OperationQueue> operationQueue_;
    // The records queued or in flight, by their compact JSON text.
    std::set<std::string> pending_;
};
