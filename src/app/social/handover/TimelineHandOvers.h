#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class Post;

// The timeline feature's scenes that other features open, and what they hand them.
struct TimelineHandOvers {
    static constexpr const char* kStoryboardName = "MainStoryboard";
    static constexpr const char* kTimelineIdentifier = "TimeLine";
    static constexpr const char* kPublicIdentifier = "Public";
    static constexpr const char* kPostIdentifier = "PostViewController";
    static constexpr const char* kLikePostIdentifier = "LikePost";
};

// The single-post screen (`PostViewController`): the opener's own post object (whose
// comment list the screen fills, so that the opener sees the new count) or only its
// identifier, loaded first. Unset screen codes leave the screen's own.
struct PostHandOver {
    using DeleteCompleteHandler = std::function<void(const std::shared_ptr<Post>& post)>;

    std::shared_ptr<Post> post{};
    std::optional<std::int64_t> identifier{};
    std::optional<unsigned long> previousControllerType{};
    std::optional<unsigned long> previousActionType{};
    bool fromNotification = false;
    bool scrollToBottom = false;
    bool keyboardIsOpen = false;
    // Told when the member deletes the post there, so that the opener drops it too.
    DeleteCompleteHandler deleteCompleteHandler{};
};

// The popular tab's root (`PublicViewController`), already on screen: the inner tab to
// show, and whether the news sent the user there (what the rating prompt counts; a later
// hand-over without it does not clear it).
struct PopularTabHandOver {
    static constexpr long kOfficialTab = 0;
    static constexpr long kPopularTab = 1;
    static constexpr long kLatestTab = 2;

    long selectedIndex = kOfficialTab;
    bool fromNotification = false;
};

// The grid of posts (`LikePostViewController`): a hashtag's posts, or the member's liked
// posts when no hashtag is given.
struct LikePostHandOver {
    std::optional<std::string> hashtag{};
};
