#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/uikit/SNSPreviousTypes.h"

class Post;

// The timeline's scenes of the main storyboard, for screens of other features that open them.
namespace TimelineScenes {
inline constexpr const char* kStoryboardName = "MainStoryboard";
inline constexpr const char* kTimelineIdentifier = "TimeLine";
inline constexpr const char* kPublicIdentifier = "Public";
inline constexpr const char* kPostIdentifier = "PostViewController";
inline constexpr const char* kLikePostIdentifier = "LikePost";
}  // namespace TimelineScenes

// One post with its comments: the opener's own object (whose comment list the screen
// fills, so that the opener sees the new count) or only its identifier, loaded first.
// The previous-screen and previous-action codes go into the screen's stamps; left unset,
// the screen keeps its own.
struct PostHandOver {
    using DeleteCompleteHandler = std::function<void(const std::shared_ptr<Post>& post)>;

    std::shared_ptr<Post> post{};
    std::optional<std::int64_t> identifier{};
    std::optional<PreviousControllerType> previousControllerType{};
    std::optional<PreviousActionType> previousActionType{};
    bool isScrollToBottom = false;
    bool keyboardIsOpen = false;
    bool isFromNotificationView = false;
    // Told when the member deletes the post there, so that the opener drops it too.
    DeleteCompleteHandler deleteCompleteHandler{};
};

// The popular tab's screen, which lives in its tab: the inner tab to show, and whether the
// member came from the news (what the rating prompt counts). Unset fields stay as they are.
struct PublicHandOver {
    static constexpr long kOfficialTab = 0;
    static constexpr long kPopularTab = 1;
    static constexpr long kLatestTab = 2;

    std::optional<long> selectedIndex{};
    std::optional<bool> isFromNotificationView{};
};

// A grid of posts: a hashtag's posts, or the member's liked posts when no hashtag is given.
struct LikePostHandOver {
    std::optional<std::string> hashtag{};
};
