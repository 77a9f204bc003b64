#pragma once

#include <functional>
#include <memory>

class Post;

namespace ui {
class ViewController;
}

// The Twitter compose sheet the post menus open: the author's name in the text, the
// post's share page as its link and, when the photo is on screen already (the web-image
// memory cache holds it), the photo as the disk cache keeps it.
class PostTweetSheet {
  public:
    // Presents the sheet from `from` (animated). When it finishes, `finished` hears whether
    // the tweet was sent; a sent tweet shows the success text; the sheet is dismissed
    // either way. Does nothing when the service is unavailable.
    static void present(const std::shared_ptr<ui::ViewController>& from, const Post& post,
                        std::function<void(bool sent)> finished);
};
