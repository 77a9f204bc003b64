#pragma once

#include <any>
#include <memory>
#include <string>

#include "app/uikit/SNSBaseViewController.h"

// The root screen of the home tab: the member's timeline. The tab bar opens a post, a
// profile or a post's likers through its segues "DirectOpenPost", "DirectOpenUser" and
// "DirectOpenLikeList", each with the identifier (a number) as sender.
class TimelineViewController : public SNSBaseViewController {
  public:
    static constexpr const char* kStoryboardIdentifier = "TimeLine";

    void viewDidLoad() override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                         const std::any& sender) override;
};
