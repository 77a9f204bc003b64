#pragma once

#include <functional>
#include <string>

class LRVShareMentionUsersDataSource;
class ReplyTextView;

// The suggestions of a mention-and-hashtag input for what ends at its caret: the members for a
// mention ("@word"), the stored hashtags for a hashtag, nothing otherwise. `asking` runs with
// the mention before its search starts; `show(any)` runs on the main thread with whether the
// list has rows. An answer for a mention the caret has left since (moved away, picked, typed
// on) is dropped: answers are not matched to their question, so it would offer the wrong list.
void suggestAtCaret(ReplyTextView& input, LRVShareMentionUsersDataSource& source,
                    const std::function<void(const std::string& mention)>& asking,
                    std::function<void(bool any)> show);
