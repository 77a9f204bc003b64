#pragma once

#include <string>

#include "platform/foundation/Utf16.h"

class ReplyTextView;

// The screen that owns a mention input. The first two are always sent; the others only
// matter to screens that care.
class ReplyTextViewDelegate {
  public:
    virtual ~ReplyTextViewDelegate() = default;
    // Every proposed edit; the answer is the input's answer.
    virtual bool replyTextView(ReplyTextView& replyTextView,
                               foundation::Range shouldChangeTextInRange,
                               const std::string& replacementText) = 0;
    // After every change of the text, at the end of every colouring pass, and when a
    // deletion turns a mention back into a query.
    virtual void replyTextViewDidChange(ReplyTextView& replyTextView) = 0;
    // The member moved the caret or the selection without changing the text (arrows, a
    // click, Home/End): what is offered at the caret may have changed.
    virtual void replyTextViewDidChangeSelection(ReplyTextView&) {}
    // Asked only: editing always begins and ends.
    virtual bool replyTextViewShouldBeginEditing(ReplyTextView&) { return true; }
    virtual bool replyTextViewShouldEndEditing(ReplyTextView&) { return true; }
    virtual void replyTextViewDidBeginEditing(ReplyTextView&) {}
    virtual void replyTextViewDidEndEditing(ReplyTextView&) {}
    // Around a height change; didChangeHeight comes at the end of its animation.
    virtual void replyTextViewWillChangeHeight(ReplyTextView&, double height) {}
    virtual void replyTextViewDidChangeHeight(ReplyTextView&, double height) {}
};
