#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/JsonFwd.h"
#include "platform/foundation/Regex.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

class ReplyTextViewDelegate;
class ReplyTextViewInternal;
class ReplyUserInfo;
class User;

// The growing text input of captions and comments. It offers the "@" word being typed
// as a mention query, records picked users as mentions (shown in the brand colour) and
// keeps them on their names through every later edit, and writes the text in the
// service's mention form: each name replaced by "<-{{->id<identifier><-}}->" and a blank
// put before every brace of the plain text, with the mentioned ids as JSON. Positions
// and lengths are UTF-16 units. Main thread only.
class ReplyTextView : public ui::View, public ui::TextViewDelegate {
  public:
    using UsersData = std::vector<std::shared_ptr<ReplyUserInfo>>;

    // The longest mention query after the "@".
    static constexpr std::size_t kMaxQueryLength = 15;

    ReplyTextView();
    explicit ReplyTextView(const ui::Rect& frame);
    // A set-up input, as screens build it: 1 to 3 lines, 13-point text, placeholder shown.
    static std::shared_ptr<ReplyTextView> create(const ui::Rect& frame);
    void awakeFromNib() override;

    // The text.
    std::string text() const;
    // Sets the text; the records stay as they are.
    void setText(const std::string& text);
    // Empties the text and forgets every record, without colouring or resizing.
    void clearAll();
    // A grown view goes back to its least height (told to the delegate as every height
    // change is), its text shown from the top.
    void returnToMinimumHeight();

    // Mentions.
    // The mention query ("@" and up to 15 non-blank characters after a blank, "|", a line
    // feed or the start) that ends at the cursor of `text`, or nullopt.
    std::optional<std::string> getLastReplyStringForInput(const std::string& text) const;
    // Replaces the query `src` before the cursor by the user's display name and a blank,
    // and records the mention. Ignored when `src` no longer stands right before the cursor.
    void addUserInfo(const Json& userDictionary, const std::string& src);
    // Appends the user's display name and a blank and records it.
    void addUserInfoForBlank(const std::shared_ptr<User>& user);
    // Replaces the hashtag being typed before the cursor by `hashtag`, puts the cursor
    // after it, moves the records behind it and colours the text again.
    void replaceHashtagAtCursor(const std::string& hashtag);
    // The user-info dictionary of a picked user ("lirvaneId", "identifier", "iconFile",
    // "displayName", each when the user has it).
    static Json userInfoForMention(const User& user);
    // After the caller replaced text ending at the cursor: moves the records behind it.
    void changeUserInfoLocation(const std::string& replaceText, const std::string& newText);
    // Colours the recorded names and the hashtags, forgets the records that no longer fit,
    // and refreshes the height.
    void attachAttributedText();
    void sortUserInfo();
    void removeUserInfo(const Json& userDictionary);
    void removeAllUserInfo();
    // `users` without those already mentioned (by "identifier").
    Json removeAleadyUserWithArray(const Json& users) const;
    // The mentioned users, for a search that leaves them out.
    std::vector<std::shared_ptr<User>> mentionedUsers() const;

    // Wire form.
    std::string getMustacheString() const;
    std::string getMentionUserListJSONString() const;
    // A stored text shown with the names of `userList` (the post's or comment's
    // "mentionUsers") in place of the markers; unchanged without a list.
    static std::string getFixedCommentString(const std::string& text, const Json& userList);
    // Characters as a reader counts them: a surrogate pair, a flag or a keycap is one.
    static std::size_t actualNSStringSize(const std::string& text);
    static bool checkPointInf(ui::Point point);

    // Geometry.
    void setMaxNumberOfLines(int lines);
    int maxNumberOfLines() const { return maxNumberOfLines_; }
    void setMinNumberOfLines(int lines);
    int minNumberOfLines() const { return minNumberOfLines_; }
    int minHeight() const { return minHeight_; }
    int maxHeight() const { return maxHeight_; }
    ui::EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(const ui::EdgeInsets& inset);
    bool animateHeightChange() const { return animateHeightChange_; }
    void setAnimateHeightChange(bool on) { animateHeightChange_ = on; }
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
    void layoutSubviews() override;
    void textViewDelegateToSelf();

    std::shared_ptr<ReplyTextViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ReplyTextViewDelegate>& delegate) {
        delegate_ = delegate;
    }
    const std::shared_ptr<ReplyTextViewInternal>& textView() const { return textView_; }
    const UsersData& usersData() const { return usersData_; }
    const std::string& nowText() const { return nowText_; }
    void setPlaceholder(const std::string& placeholder);

    // The inner text view's delegate.
    bool textViewShouldBeginEditing(ui::TextView& textView) override;
    void textViewDidBeginEditing(ui::TextView& textView) override;
    bool textViewShouldEndEditing(ui::TextView& textView) override;
    void textViewDidEndEditing(ui::TextView& textView) override;
    bool textView(ui::TextView& textView, foundation::Range shouldChangeTextInRange,
                  const std::string& replacementText) override;
    void textViewDidChange(ui::TextView& textView) override;
    // The member moved the caret or the selection (arrows, a click, Home/End); what the
    // input moves itself is not passed on.
    void textViewDidChangeSelection(ui::TextView& textView) override;

  private:
    // Sets the inner text with the delegate link cut.
    void setInnerText(const std::string& text);
    void followEdit();
    void refreshHeight();
    double measureHeight() const;
    int measureLines(int lines);
    void resizeTextView(double height);
    void updatePlaceholder();
    // The records that stand on their names, in list order.
    UsersData liveRecords() const;

    std::optional<foundation::Regex> displayNameCheckEx_;
    std::shared_ptr<ReplyTextViewInternal> textView_;
    std::weak_ptr<ReplyTextViewDelegate> delegate_;
    UsersData usersData_;
    std::string nowText_;
    int minHeight_ = 0;
    int maxHeight_ = 0;
    int maxNumberOfLines_ = 0;
    int minNumberOfLines_ = 0;
    bool animateHeightChange_ = true;
    // Above 0 while the input changes its own text or caret.
    int ownChanges_ = 0;
    double animationDuration_ = 0.1;
    ui::EdgeInsets contentInset_;
};
