#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

class CellButton;
class Post;

// A row of up to three square photos of posts: the popular grid and the post-list grid.
// Slot k's button carries the tag (line number + k); the screens attach the handlers.
class NewsViewCell : public ui::TableViewCell {
  public:
    static constexpr double kHeight = 106;
    static constexpr double kFadeDuration = 0.3;

    // The prototype's layout: three squares of 104 points, 2 apart.
    NewsViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    // Registers the cell's nib under its class name, once.
    static void registerNib();

    void awakeFromNib() override;

    // Shows the posts; their first photos come from the shared image cache (a cached one
    // at once, a downloaded one fading in while the cell still shows this index path).
    void setPosts(const std::vector<std::shared_ptr<Post>>& posts,
                  const ui::IndexPath& withIndexPath, long withLineNumber);
    std::vector<std::shared_ptr<CellButton>> photoImageButtons() const;
    void pressPhotoImageBtn0(const std::shared_ptr<CellButton>& sender) {}

    const std::vector<std::shared_ptr<Post>>& posts() const { return posts_; }
    const ui::IndexPath& indexPath() const { return indexPath_; }

  private:
    void showPhoto(const std::shared_ptr<CellButton>& button, const Post& post);

    std::weak_ptr<CellButton> photoImageButton0_;
    std::weak_ptr<CellButton> photoImageButton1_;
    std::weak_ptr<CellButton> photoImageButton2_;
    std::vector<std::shared_ptr<Post>> posts_;
    ui::IndexPath indexPath_;
};
