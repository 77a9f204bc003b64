/*
 * Turns taps on news items into usage events with JSON attributes. Each tap method picks the event
 * from the news segment, the item's action and the counts of other users and posts, then passes it
 * to stamp(), which forwards it to the log. The tap type or tap point attribute tells which part
 * of the row was touched, so the same event can come from several methods with different numbers.
 * Methods also differ in how they write an absent value, as null, 0 or an empty string, and that
 * difference is part of what the log receives.
 */
#include "app/news/NotificationStamps.h"

#include "app/news/NewsTextBuilder.h"
#include "app/news/Notification.h"
#include "app/news/NotificationUser.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Json.h"

namespace {

// A missing user and a user without an identifier both come out as no value.
std::optional<std::int64_t> identifierOf(const std::shared_ptr<NotificationUser>& user) {
    return user ? user->identifier() : std::nullopt;
}

// Keeps "absent" apart from a real 0 in the log; numberNilCheck is the variant that merges the
// two.
Json numberOrNull(const std::optional<std::int64_t>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// Link parts arrive as text; one that linkNumber cannot turn into a number counts as 0.
std::int64_t integerOr0(const std::string& text) {
    return NotificationFlow::linkNumber(text).value_or(0);
}

// The values of a tapped item that the icon and post-picture stamps name.
struct TapValues {
    // An absent action becomes 0, the same value as a follow, whereas followTap uses -1 for it. A
    // negative action turns into a huge unsigned number and so matches none of the branches.
    explicit TapValues(const Notification& item)
        : a(static_cast<std::uint64_t>(item.action().value_or(0))),
          u(numberOrNull(identifierOf(item.user()))),
          t(numberOrNull(identifierOf(item.targetUser()))),
          p(numberOrNull(identifierOf(item.firstTargetPost()))),
          c(numberOrNull(item.firstTargetPost() ? item.firstTargetPost()->commentIdentifier()
                                                : std::nullopt)),
          o(item.otherUsersCount().value_or(0)),
          n(item.postsCount().value_or(0)),
          first(item.firstTargetPost()) {}
    // userTap and postTap unpack these members by position, so the declaration order must stay a,
    // u, t, p, c, o, n, first. Swapping two members of one type would still compile but would
    // stamp the wrong values.
    std::uint64_t a;
    Json u, t, p, c;
    std::int64_t o, n;
    // Kept beside `p` because a null `p` does not tell a missing post from a post without an
    // identifier.
    std::shared_ptr<NotificationUser> first;
};

}  // namespace

// An absent number is logged as 0, so the log cannot tell it from a real 0.
Json NotificationStamps::numberNilCheck(const std::optional<std::int64_t>& number) {
    return Json(number.value_or(0));
}

// Without a log the event is silently dropped, so the callers need no check of their own.
void NotificationStamps::stamp(UsageEvent event, const Json& attributes) {
    if (log_)
        log_->stamp(event, attributes);
}

// Stamps a tap on the user's icon, marked by tap type or tap point 1 in every event but the
// following-news comment, which carries 4. Identifiers come from the item and are null when
// absent.
void NotificationStamps::userTap(const Notification& item, long segment) {
    const TapValues values(item);
    const auto& [a, u, t, p, c, o, n, first] = values;
    // Own news is settled entirely in this block. Any other segment value falls through to the
    // following-news events below.
    if (segment == NotificationFlow::kOwnNews) {
        switch (a) {
            case 0:
                stamp(UsageEvent::NewsFollowedYouTapped,
                      {{"news_o4_tap_type", 1}, {"news_o4_user_id", u}});
                break;
            // Actions 2 and 13 share one event, as do 3 and 14 below. Action 13 by user 7 on post
            // 42 is stamped with tap type 1, comment user 7 and photo 42. The number of other
            // users plays no part here, while postTap splits these actions by it.
            case 2:
            case 13:
                stamp(UsageEvent::NewsCommentOnPostTapped, {{"news_o8_tap_type", 1},
                                                            {"news_o8_comment_user", u},
                                                            {"news_o8_photo_id", p}});
                break;
            case 3:
            case 14:
                stamp(UsageEvent::NewsCommentLikedTapped, {{"news_o9_tap_type", 1},
                                                           {"news_o9_comment_like_user", u},
                                                           {"news_o9_photo_id", p},
                                                           {"news_o9_comment_id", c}});
                break;
            case 4:
                stamp(UsageEvent::NewsFacebookFriendJoinedTapped,
                      {{"news_o5_tap_type", 1}, {"news_o5_fb_user_id", u}});
                break;
            case 5:
                stamp(UsageEvent::NewsTwitterFriendJoinedTapped,
                      {{"news_o6_tap_type", 1}, {"news_o6_tw_user_id", u}});
                break;
            case 7:
                stamp(UsageEvent::NewsContactJoinedTapped,
                      {{"news_o7_tap_type", 1}, {"news_o7_tel_user_id", u}});
                break;
            case 8:
                stamp(UsageEvent::NewsPostMadePopularTapped, {{"tap_type", 1}, {"photo_id", p}});
                break;
            case 10:
                stamp(UsageEvent::NewsMentionTapped, {{"tap_type", 1},
                                                      {"news_reply_user_id", u},
                                                      {"news_reply_photo_id", p},
                                                      {"news_reply_com_id", c}});
                break;
            // Other actions, such as the like 12, leave no stamp in own news.
            default:
                break;
        }
        return;
    }
    // The like events write an empty string when there is no first post, but null when the post is
    // there without an identifier. The comment event further down uses plain `p`, which is null in
    // both cases.
    const Json p12 = first ? p : Json("");
    if (a == 0) {
        stamp(UsageEvent::FollowingNewsFollowTapped,
              {{"news_f1_follow_user_id", u}, {"news_f1_user_id", t}, {"news_f1_tap_point", 1}});
    } else if (a == 12 && o < 1 && n < 2) {
        // Likes split by other users `o` and posts `n`: o 0 and n 1 is a single like and lands
        // here. With o 0 and n 4 it is "likes more", and with o 3 and n 1 "like users". With o 3
        // and n 4 no branch matches and nothing is stamped.
        stamp(UsageEvent::FollowingNewsLikeTapped, {{"news_f2_follow_like_user", u},
                                                    {"news_f2_like_user", t},
                                                    {"news_f2_photo_id", p12},
                                                    {"news_f2_tap_point", 1}});
    } else if (a == 12 && o < 1) {
        // The branch before took every n below 2, so n is at least 2 here. No photo identifier is
        // sent, unlike for the same event in postTap.
        stamp(UsageEvent::FollowingNewsLikesMoreTapped, {{"news_f2_more_follow_like_user", u},
                                                         {"news_f2_photo_count", n},
                                                         {"news_f2_more_tap_point", 1}});
    } else if (a == 12 && n < 2) {
        // Reached only with at least one other user. The count is passed through
        // NewsTextBuilder::usersCount and not logged as the raw `o`.
        stamp(UsageEvent::FollowingNewsLikeUsersTapped,
              {{"news_f2_person_follow_like_user", u},
               {"news_f2_like_count", NewsTextBuilder::usersCount(o)},
               {"news_f2_person_like_user", t},
               {"news_f2_person_photo_id", p12},
               {"news_f2_person_tap_point", 1}});
    } else if (a == 2 || a == 13) {
        stamp(UsageEvent::FollowingNewsCommentTapped, {{"news_f3_tap_type", 4},
                                                       {"news_f3_follow_comment_user", u},
                                                       {"news_f3_comment_user", t},
                                                       {"news_f3_photo_id", p}});
    }
}

// Stamps a tap on the post picture. It chooses events much as userTap does, but with its own tap
// numbers, and it separates comments and comment likes by one user from those by several.
void NotificationStamps::postTap(const Notification& item, long segment) {
    const TapValues values(item);
    const auto& [a, u, t, p, c, o, n, first] = values;
    if (segment == NotificationFlow::kOwnNews) {
        // `o` counts the users besides the named one, so 0 means a single person. Action 2 with o
        // 0 gives the plain comment event, and with o 5 the "users" event, whose keys carry
        // "person". The order matters: the branch after this one tests the action alone and relies
        // on o 0 being gone.
        if ((a == 2 || a == 13) && o == 0)
            stamp(UsageEvent::NewsCommentOnPostTapped,
                  {{"news_o8_tap_type", 3}, {"news_o8_comment_user", u}, {"news_o8_photo_id", p}});
        else if (a == 2 || a == 13)
            stamp(UsageEvent::NewsCommentOnPostUsersTapped, {{"news_o8_person_tap_type", 3},
                                                             {"news_o8_person_comment_user", u},
                                                             {"news_o8_person_photo_id", p}});
        else if ((a == 3 || a == 14) && o == 0)
            stamp(UsageEvent::NewsCommentLikedTapped, {{"news_o9_tap_type", 3},
                                                       {"news_o9_comment_like_user", u},
                                                       {"news_o9_photo_id", p},
                                                       {"news_o9_comment_id", c}});
        else if (a == 3 || a == 14)
            stamp(UsageEvent::NewsCommentLikedUsersTapped, {{"news_o9_person_tap_type", 3},
                                                            {"news_o9_person_comment_like_user", u},
                                                            {"news_o9_person_photo_id", p},
                                                            {"news_o9_person_comment_count", o},
                                                            {"news_o9_person_comment_id", c}});
        else if (a == 8)
            stamp(UsageEvent::NewsPostMadePopularTapped, {{"tap_type", 2}, {"photo_id", p}});
        else if (a == 10)
            stamp(UsageEvent::NewsMentionTapped, {{"tap_type", 3},
                                                  {"news_reply_user_id", u},
                                                  {"news_reply_photo_id", p},
                                                  {"news_reply_com_id", c}});
        return;
    }
    // The like events log a missing user as 0, while the comment events at the end of this method
    // use `u` and log null.
    const Json u12 = numberNilCheck(identifierOf(item.user()));
    // The same split by `o` and `n` as in userTap, so several users liking several posts again
    // leave no stamp. The photo is plain `p` here, so a missing post is null and not an empty
    // string.
    if (a == 12 && o < 1 && n < 2)
        stamp(UsageEvent::FollowingNewsLikeTapped, {{"news_f2_follow_like_user", u12},
                                                    {"news_f2_like_user", t},
                                                    {"news_f2_photo_id", p},
                                                    {"news_f2_tap_point", 4}});
    else if (a == 12 && o < 1)
        stamp(UsageEvent::FollowingNewsLikesMoreTapped, {{"news_f2_more_follow_like_user", u12},
                                                         {"news_f2_photo_count", n},
                                                         {"news_f2_more_photo_id", p},
                                                         {"news_f2_more_tap_point", 3}});
    else if (a == 12 && n < 2)
        stamp(UsageEvent::FollowingNewsLikeUsersTapped,
              {{"news_f2_person_follow_like_user", u12},
               {"news_f2_like_count", NewsTextBuilder::usersCount(o)},
               {"news_f2_person_like_user", t},
               {"news_f2_person_photo_id", p},
               {"news_f2_person_tap_point", 4}});
    else if ((a == 2 || a == 13) && o != 0)
        stamp(UsageEvent::FollowingNewsCommentUsersTapped, {{"news_f3_person_tap_type", 4},
                                                            {"news_f3_person_comment_user", u},
                                                            {"news_f3_person_photo_id", p},
                                                            {"news_f3_person_comment_count", o}});
    else if (a == 2 || a == 13)
        stamp(UsageEvent::FollowingNewsCommentTapped, {{"news_f3_tap_type", 3},
                                                       {"news_f3_follow_comment_user", u},
                                                       {"news_f3_comment_user", t},
                                                       {"news_f3_photo_id", p}});
}

// Stamps a tap on a link in the sentence. `k` holds the link's parts, read by position: 0 the
// kind, 2 and 3 user identifiers, 4 the action, 5 whose name it is, 6 the photo count, 7 the user
// count, 8 the photo. Some events take their values from these parts and others from the item.
void NotificationStamps::linkTap(const Notification& item, const std::vector<std::string>& k,
                                 long segment) {
    auto first = item.firstTargetPost();
    // Values taken from the item are logged as 0 when absent, not as null as in the icon and
    // picture taps.
    const Json o = numberNilCheck(item.otherUsersCount());
    const Json u = numberNilCheck(identifierOf(item.user()));
    const Json p = numberNilCheck(identifierOf(first));
    const Json c = numberNilCheck(first ? first->commentIdentifier() : std::nullopt);
    const auto a = static_cast<std::uint64_t>(item.action().value_or(0));
    // A part beyond the end reads as an empty string, so a short link is never read out of bounds.
    auto at = [&](std::size_t i) { return i < k.size() ? k[i] : std::string(); };
    const std::string kind = at(0);
    if (segment == NotificationFlow::kOwnNews) {
        // Six parts guarantee positions 0 to 5 only. Parts 7 and 8 may still be missing; the photo
        // is then logged as an empty string.
        if (kind == "user" && k.size() >= 6) {
            // For user links the action comes from the link as text, not from the item's `a`,
            // which the other kinds in this block check.
            const std::string k4 = at(4);
            // Part 7 counts all the users, so one person is "1" here where `o` would be 0. A
            // missing part is not "1" and leads to the "users" events.
            const bool oneUser = at(7) == "1";
            // Follows, joined friends and comments log the link's own parts, as text. Comment
            // likes and mentions log the item's values, as numbers. Within each action pair the
            // one-user branch must come first, since the next one tests the action alone.
            if (k4 == "0")
                stamp(UsageEvent::NewsFollowedYouTapped,
                      {{"news_o4_tap_type", 2}, {"news_o4_user_id", at(2)}});
            else if (k4 == "4")
                stamp(UsageEvent::NewsFacebookFriendJoinedTapped,
                      {{"news_o5_tap_type", 2}, {"news_o5_fb_user_id", at(2)}});
            else if (k4 == "5")
                stamp(UsageEvent::NewsTwitterFriendJoinedTapped,
                      {{"news_o6_tap_type", 2}, {"news_o6_tw_user_id", at(2)}});
            else if (k4 == "7")
                stamp(UsageEvent::NewsContactJoinedTapped,
                      {{"news_o7_tap_type", 2}, {"news_o7_tel_user_id", at(2)}});
            else if ((k4 == "2" || k4 == "13") && oneUser)
                stamp(UsageEvent::NewsCommentOnPostTapped, {{"news_o8_tap_type", 2},
                                                            {"news_o8_comment_user", at(2)},
                                                            {"news_o8_photo_id", at(8)}});
            else if (k4 == "2" || k4 == "13")
                stamp(UsageEvent::NewsCommentOnPostUsersTapped,
                      {{"news_o8_person_tap_type", 1},
                       {"news_o8_person_comment_user", at(2)},
                       {"news_o8_person_photo_id", at(8)}});
            else if ((k4 == "3" || k4 == "14") && oneUser)
                stamp(UsageEvent::NewsCommentLikedTapped, {{"news_o9_tap_type", 2},
                                                           {"news_o9_comment_like_user", u},
                                                           {"news_o9_photo_id", p},
                                                           {"news_o9_comment_id", c}});
            else if (k4 == "3" || k4 == "14")
                stamp(UsageEvent::NewsCommentLikedUsersTapped,
                      {{"news_o9_person_tap_type", 1},
                       {"news_o9_person_comment_like_user", u},
                       {"news_o9_person_photo_id", p},
                       {"news_o9_person_comment_count", o},
                       {"news_o9_person_comment_id", c}});
            else if (k4 == "10")
                stamp(UsageEvent::NewsMentionTapped, {{"tap_type", 2},
                                                      {"news_reply_user_id", u},
                                                      {"news_reply_photo_id", p},
                                                      {"news_reply_com_id", c}});
        } else if (kind == "postComment" && a == 13) {
            // The link that stands for the other users. It is stamped only when the item's action
            // is 13, and the comment-like link below only for 14.
            stamp(UsageEvent::NewsCommentOnPostUsersTapped, {{"news_o8_person_tap_type", 2},
                                                             {"news_o8_person_comment_user", u},
                                                             {"news_o8_person_photo_id", p}});
        } else if (kind == "postCommentLike" && a == 14) {
            stamp(UsageEvent::NewsCommentLikedUsersTapped, {{"news_o9_person_tap_type", 2},
                                                            {"news_o9_person_comment_like_user", u},
                                                            {"news_o9_person_photo_id", p},
                                                            {"news_o9_person_comment_count", o},
                                                            {"news_o9_person_comment_id", c}});
        }
        return;
    }
    // Converted once for the range checks below. Text that gives no number becomes 0 and so passes
    // as "at most one".
    const std::int64_t k6 = integerOr0(at(6));
    const std::int64_t k7 = integerOr0(at(7));
    // "0" in part 5 marks the name of the acting user; anything else counts as the other person.
    // The tap point `m` is 2 or 3 accordingly.
    const bool actor = at(5) == "0";
    const int m = actor ? 2 : 3;
    if (kind == "user" && k.size() > 5) {
        const std::string k4 = at(4);
        Json uPrime = u;
        // Falls back on the link when the item has no user identifier: with 0 from the item and
        // "77" in part 2, 77 is logged. Only the comment events use this value and the photo
        // fallback below.
        if (u == Json(0) && k.size() > 2)
            uPrime = integerOr0(at(2));
        Json pPrime = p;
        // This length check is needed, as the six parts required above do not reach position 8.
        if (p == Json(0) && k.size() > 8)
            pPrime = integerOr0(at(8));
        // Likes split by users `k7` and photos `k6`. With 1 and 1 it is a single like, with 1 and
        // 5 "likes more" and with 3 and 1 "like users"; with 3 and 5 nothing is stamped. Comments
        // instead compare part 7 with the text "1", so a missing count means one user for a like
        // but several for a comment.
        if (k4 == "0")
            stamp(UsageEvent::FollowingNewsFollowTapped, {{"news_f1_follow_user_id", at(2)},
                                                          {"news_f1_user_id", at(3)},
                                                          {"news_f1_tap_point", m}});
        else if (k4 == "12" && k7 <= 1 && k6 <= 1)
            stamp(UsageEvent::FollowingNewsLikeTapped, {{"news_f2_follow_like_user", at(2)},
                                                        {"news_f2_like_user", at(3)},
                                                        {"news_f2_photo_id", at(8)},
                                                        {"news_f2_tap_point", m}});
        else if (k4 == "12" && k7 <= 1)
            stamp(UsageEvent::FollowingNewsLikesMoreTapped,
                  {{"news_f2_more_follow_like_user", at(2)},
                   {"news_f2_photo_count", at(6)},
                   {"news_f2_more_tap_point", m}});
        else if (k4 == "12" && k6 <= 1)
            stamp(UsageEvent::FollowingNewsLikeUsersTapped,
                  {{"news_f2_person_follow_like_user", at(2)},
                   {"news_f2_like_count", k7},
                   {"news_f2_person_like_user", at(3)},
                   {"news_f2_person_photo_id", at(8)},
                   {"news_f2_person_tap_point", actor ? 1 : 3}});
        else if ((k4 == "2" || k4 == "13") && at(7) == "1")
            stamp(UsageEvent::FollowingNewsCommentTapped, {{"news_f3_tap_type", actor ? 1 : 2},
                                                           {"news_f3_follow_comment_user", uPrime},
                                                           {"news_f3_comment_user", at(3)},
                                                           {"news_f3_photo_id", pPrime}});
        else if (k4 == "2" || k4 == "13")
            stamp(UsageEvent::FollowingNewsCommentUsersTapped,
                  {{"news_f3_person_tap_type", actor ? 1 : 3},
                   {"news_f3_person_comment_user", uPrime},
                   {"news_f3_person_photo_id", pPrime},
                   {"news_f3_person_comment_count", o}});
    } else if (kind == "postLike" && k.size() > 5) {
        // Only a like by two or more users of at most one photo is stamped. Tap point 2 sets this
        // link apart from the two names, which log 1 and 3.
        if (at(4) == "12" && k7 >= 2 && k6 <= 1)
            stamp(UsageEvent::FollowingNewsLikeUsersTapped,
                  {{"news_f2_person_follow_like_user", at(2)},
                   {"news_f2_like_count", k7},
                   {"news_f2_person_like_user", at(3)},
                   {"news_f2_person_photo_id", at(8)},
                   {"news_f2_person_tap_point", 2}});
    } else if (kind == "postComment") {
        // Neither the link's length nor the action is checked, because all values come from the
        // item.
        stamp(UsageEvent::FollowingNewsCommentUsersTapped, {{"news_f3_person_tap_type", 2},
                                                            {"news_f3_person_comment_user", u},
                                                            {"news_f3_person_photo_id", p},
                                                            {"news_f3_person_comment_count", o}});
    }
}

// Stamps a tap on the follow button as two events: first the tap on the news row, with tap type 3,
// then the follow itself. The segment plays no part.
void NotificationStamps::followTap(const Notification& item) {
    // The item must have a user; it is dereferenced without a check.
    const auto& user = *item.user();
    // The same identifier in two forms: `u` is 0 when absent and goes only into the follow-back
    // event, while `identifier` is null when absent and goes into the others.
    const Json u = numberNilCheck(user.identifier());
    const Json identifier = user.identifier() ? Json(*user.identifier()) : Json(nullptr);
    auto text = [](const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); };
    // -1 stands for an absent action and matches no case, so such an item is not taken for a
    // follow, which is action 0.
    switch (item.action().value_or(-1)) {
        case 0:
            stamp(UsageEvent::NewsFollowedYouTapped,
                  {{"news_o4_tap_type", 3}, {"news_o4_user_id", identifier}});
            stamp(UsageEvent::NewsFollowBackTapped, {{"user_id", u}});
            break;
        case 4:
            stamp(UsageEvent::NewsFacebookFriendJoinedTapped,
                  {{"news_o5_tap_type", 3}, {"news_o5_fb_user_id", identifier}});
            stamp(UsageEvent::NewsFacebookFriendFollowTapped,
                  {{"user_id", identifier}, {"facebook_id", text(user.fbId())}});
            break;
        case 5:
            stamp(UsageEvent::NewsTwitterFriendJoinedTapped,
                  {{"news_o6_tap_type", 3}, {"news_o6_tw_user_id", identifier}});
            stamp(UsageEvent::NewsTwitterFriendFollowTapped,
                  {{"user_id", identifier}, {"twitter_id", text(user.twId())}});
            break;
        case 7:
            stamp(UsageEvent::NewsContactJoinedTapped,
                  {{"news_o7_tap_type", 3}, {"news_o7_tel_user_id", identifier}});
            stamp(UsageEvent::NewsContactFollowTapped,
                  {{"user_id", identifier}, {"tel_number", text(user.phone())}});
            break;
        default:
            break;
    }
}

// Stamps a tap on one of several posts in a row. `post` is the tapped one, so its identifier is
// logged and not that of the item's first post, as postTap does.
void NotificationStamps::postButtonTap(const Notification& item, const NotificationUser& post,
                                       long segment) {
    const std::int64_t o = item.otherUsersCount().value_or(0);
    const std::int64_t n = item.postsCount().value_or(0);
    // Only a like by one user of at least two posts in the following news counts: o 0 and n 3 is
    // stamped, n 1 is not. An absent action never equals 12, so it is left out as well.
    if (segment == NotificationFlow::kFollowingNews && item.action() == 12 && o < 1 && n >= 2)
        stamp(UsageEvent::FollowingNewsLikesMoreTapped,
              {{"news_f2_more_follow_like_user", numberOrNull(identifierOf(item.user()))},
               {"news_f2_photo_count", n},
               {"news_f2_more_photo_id", numberOrNull(post.identifier())},
               {"news_f2_more_tap_point", 3}});
}
