/*
 * Builds a row of three photo buttons and fills it with up to three posts, again and again as the
 * table reuses the cell. setPosts stores the row's index path first and then starts one image
 * request per post. An image that arrives later is compared with the index path stored by then, so
 * the order of these steps matters. The buttons belong to the content view, and the cell itself
 * only refers to them weakly.
 */
#include "app/timeline/NewsViewCell.h"

#include "app/service/ImageCacheManager.h"
#include "app/service/Post.h"
#include "app/uikit/CellButton.h"
#include "app/uikit/UINib+LRVUtilities.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Nib.h"

NewsViewCell::NewsViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setFrame({0, 0, 320, kHeight});
    // Pointers to the members let the loop build each button and store it in its own slot.
    std::weak_ptr<CellButton>* slots[] = {&photoImageButton0_, &photoImageButton1_,
                                          &photoImageButton2_};
    for (int k = 0; k < 3; ++k) {
        // The left edges are 2, 108 and 214. The last square ends at 318, which leaves the same
        // 2-point margin in a width of 320.
        auto button = std::make_shared<CellButton>(ui::Rect(2 + 106.0 * k, 2, 104, 104));
        button->setBackgroundColor(graphics::Color::rgb255(228, 228, 230));
        button->photoImageView()->setContentMode(ui::ContentMode::ScaleAspectFill);
        button->photoImageView()->setClipsToBounds(true);
        button->setAccessibilityLabel("Photo " + std::to_string(k + 1));
        contentView()->addSubview(button);
        *slots[k] = button;
    }
}

void NewsViewCell::registerNib() {
    const std::string name = LRVUtilities::className<NewsViewCell>();
    // The class name serves as both the nib's name and the reuse identifier of the cells made from
    // it.
    if (ui::Nib::exists(name))
        return;
    ui::Nib::registerNib(name, [name]() -> std::vector<std::shared_ptr<ui::Object>> {
        return {std::make_shared<NewsViewCell>(ui::TableViewCellStyle::Default, name)};
    });
}

void NewsViewCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // With exclusive touch, two photos of a row cannot be pressed at the same time.
    for (const auto& button : photoImageButtons())
        button->setExclusiveTouch(true);
}

// The result keeps the slot order but leaves out buttons that no longer exist, so callers must not
// assume three entries.
std::vector<std::shared_ptr<CellButton>> NewsViewCell::photoImageButtons() const {
    std::vector<std::shared_ptr<CellButton>> buttons;
    for (const auto* slot : {&photoImageButton0_, &photoImageButton1_, &photoImageButton2_}) {
        if (auto button = slot->lock())
            buttons.push_back(std::move(button));
    }
    return buttons;
}

void NewsViewCell::showPhoto(const std::shared_ptr<CellButton>& button, const Post& post) {
    const auto& photos = post.photos();
    // Only the first photo of a post is used. Without one the slot keeps the empty image that
    // setPosts has just put in.
    if (!photos || photos->empty() || !photos->front())
        return;
    auto view = button->photoImageView();
    // A copy is taken because indexPath_ changes on reuse. If the request was made for row 2 and
    // the cell shows row 5 when the image arrives, the image is dropped.
    const ui::IndexPath requested = indexPath_;
    auto cached = ImageCacheManager::sharedInstance().imageWithURL(
        photos->front(), [self = this->self<NewsViewCell>(), weakButton = std::weak_ptr(button),
                          requested](auto image, const auto& error) {
            auto slot = weakButton.lock();
            // The cell shows another row now: this photo is not its.
            if (!self || !slot || error || !image || self->indexPath_ != requested)
                return;
            auto photo = slot->photoImageView();
            photo->setImage(*image);
            ui::View::animateWithDuration(kFadeDuration, [photo] { photo->setAlpha(1); });
        });
    if (cached) {
        view->setImage(*cached);
        // The alpha has to be restored, as an earlier row may have left this view at 0 while
        // waiting for its download.
        view->setAlpha(1);
    } else {
        // This is the starting point of the fade to 1 in the callback above.
        view->setAlpha(0);
    }
}

void NewsViewCell::setPosts(const std::vector<std::shared_ptr<Post>>& posts,
                            const ui::IndexPath& withIndexPath, long withLineNumber) {
    posts_ = posts;
    // Must be set before showPhoto runs, which copies it into its request.
    indexPath_ = withIndexPath;
    auto buttons = photoImageButtons();
    for (std::size_t k = 0; k < buttons.size(); ++k) {
        const auto& button = buttons[k];
        // Clears the photo of the row shown before, which would otherwise stay visible in a reused
        // cell.
        button->photoImageView()->setImage(graphics::Image());
        if (k < posts_.size() && posts_[k]) {
            button->setHidden(false);
            // With line number 6 the second button gets tag 7, the post's index in the whole list.
            button->setTag(withLineNumber + static_cast<long>(k));
            showPhoto(button, *posts_[k]);
        } else {
            button->setHidden(true);
        }
    }
}
