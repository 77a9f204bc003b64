#pragma once

// What opened a social screen, handed to it by its opener and sent with its usage stamps
// ("root", "view_type"): the values are the codes those stamps carry.

// The screen the member came from.
enum class PreviousControllerType : unsigned long {
    // The home timeline; lists, searches and suggestions that open a profile say the same.
    Timeline = 0,
    PopularTab = 1,
    News = 3,
    OwnProfile = 4,
    UserProfile = 5,
    // A post, profile or list opened straight from a link or a notification.
    DirectOpen = 6,
    LatestTab = 7,
    // A post's user lists, by where the post was opened.
    TimelinePost = 10,
    PopularTabPost = 11,
    LatestTabPost = 12,
    OwnPost = 13,
    UserPost = 14,
    // Any other: the popular screen's official tab, a post's lists opened from elsewhere.
    Other = 9999,
};

// What the member touched to open a post.
enum class PreviousActionType : unsigned long {
    None = 0,
    Post = 1,
    CommentButton = 2,
    Picture = 3,
    PopularTab = 4,
    LatestTab = 5,
};
