#pragma once

#include <functional>
#include <memory>

namespace ui {
class Button;
}
class MemberSession;
class Post;

// The like button of a post cell, shared by the timeline and the single post: the post's
// state flips and shows at once, the like is sent, and the answer's state and count are
// kept and saved with the timeline (`keep`). A failed like puts the post and the button back as
// they were, so no wrong state is shown or saved, and shows the error.
class PostLikeToggle {
  public:
    // `keep` saves the timeline once the answer is applied; `answered` runs after it (the
    // screen reloads its table). Both only for a successful answer.
    // The like is sent in `session`, the one of the tap.
    static void toggle(const std::shared_ptr<const MemberSession>& session,
                       const std::shared_ptr<Post>& post, const std::shared_ptr<ui::Button>& button,
                       std::function<void()> keep, std::function<void()> answered);
};
