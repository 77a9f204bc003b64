#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// One entry of the usage-event table, looked up afresh for every stamp: the code as the
// caller gave it, its integer value, and, for a code of the table, the event's action
// name and whether it is a screen view and goes to the A/B-testing client.
class LRVLogEventCode {
  public:
    // A new entry filled by setFromEventCode.
    static std::shared_ptr<LRVLogEventCode> eventCode(const std::string& code);
    // Keeps the text and its decimal value (0 for text that is not a number) and, when the
    // value is a code of the table, the row's action name and flags; otherwise no action
    // name and both flags off.
    void setFromEventCode(const std::string& code);

    const std::string& eventCode() const { return eventCode_; }
    std::int32_t eventCodeInteger() const { return eventCodeInteger_; }
    const std::optional<std::string>& actionName() const { return actionName_; }
    bool isABTestEvent() const { return isABTestEvent_; }
    bool isScreen() const { return isScreen_; }

    // The number of codes in the table.
    static std::size_t tableSize();

  private:
    std::string eventCode_;
    std::int32_t eventCodeInteger_ = 0;
    std::optional<std::string> actionName_;
    bool isABTestEvent_ = false;
    bool isScreen_ = false;
};
