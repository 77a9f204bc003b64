#pragma once

#include "platform/foundation/JsonFwd.h"

// The receiver of a NoticeDataManager's answers. Only the failure must be handled.
class NoticeDataManagerDelegate {
  public:
    virtual ~NoticeDataManagerDelegate() = default;
    virtual void getServerDataFailed() = 0;
    // The notices of the page asked for.
    virtual void getServerDataSucceed(const Json& notices) {}
    // The number of notices not opened yet (a count-only request).
    virtual void getCountNewSucceed(long count) {}
};
