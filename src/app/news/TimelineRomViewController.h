#pragma once

#include "app/uikit/SNSBaseViewController.h"

// The read-only timeline a device-only user sees in place of the home timeline; it
// leaves its stack when the user has become a member.
class TimelineRomViewController : public SNSBaseViewController {
  public:
    static constexpr const char* kStoryboardIdentifier = "TimeLineRom";

    void viewDidLoad() override;
};
