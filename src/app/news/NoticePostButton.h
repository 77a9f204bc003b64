#pragma once

#include "platform/ui/Button.h"

// A post thumbnail of a news row: its tag is the post's index in the item's target posts,
// `noticeIndex` the item's row in the shown list.
class NoticePostButton : public ui::Button {
  public:
    using ui::Button::Button;

    unsigned long noticeIndex() const { return noticeIndex_; }
    void setNoticeIndex(unsigned long index) { noticeIndex_ = index; }

  private:
    unsigned long noticeIndex_ = 0;
};
