/*
 * Runs a sheet that gathers text, images and links for a social service and saves them to the
 * outbox folder as a post. Content can be set up until viewWillAppear sets shown_, after which the
 * setters refuse. Pressing Post goes through writePost to finish, and Cancel goes straight to
 * finish, which either calls the completion handler or dismisses the sheet.
 */
#include "platform/ui/ComposeViewController.h"

#include "platform/foundation/Config.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Uuid.h"
#include "platform/graphics/ImageIO.h"
#include "platform/kits/Outbox.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextView.h"

namespace ui {

namespace {

std::string titleFor(const std::string& service) {
    if (service == kServiceTypeTwitter)
        return "Twitter";
    if (service == kServiceTypeFacebook)
        return "Facebook";
    // Any other identifier ends up here; composeViewControllerForServiceType lets only the three
    // known ones through.
    return "Sina Weibo";
}

bool knownService(const std::string& service) {
    return service == kServiceTypeTwitter || service == kServiceTypeFacebook ||
           service == kServiceTypeSinaWeibo;
}

}  // namespace

bool ComposeViewController::isAvailableForServiceType(const std::string& serviceType) {
    if (!knownService(serviceType))
        return false;
    // The second argument is the default when there is no setting: true for Twitter and Facebook,
    // false for Sina Weibo.
    return foundation::Config::shared().boolean("social." + serviceType + ".available",
                                                serviceType != kServiceTypeSinaWeibo);
}

std::shared_ptr<ComposeViewController> ComposeViewController::composeViewControllerForServiceType(
    const std::string& serviceType) {
    if (!knownService(serviceType))
        return nullptr;
    return std::make_shared<ComposeViewController>(serviceType);
}

// The base class is initialised before the members, so titleFor reads serviceType before it is
// moved from.
ComposeViewController::ComposeViewController(std::string serviceType)
    : SheetViewController(titleFor(serviceType), "Cancel", "Post"),
      serviceType_(std::move(serviceType)) {}

bool ComposeViewController::setInitialText(const std::string& text) {
    if (shown_)
        return false;
    initialText_ = text;
    // The view can be loaded before the sheet appears, and by then viewDidLoad has already copied
    // the old text.
    if (textView_)
        textView_->setText(text);
    return true;
}

bool ComposeViewController::addImage(const graphics::Image& image) {
    // An image without area is refused too, and false does not tell the caller which reason
    // applied.
    if (shown_ || image.width() <= 0 || image.height() <= 0)
        return false;
    images_.push_back(image);
    return true;
}

bool ComposeViewController::removeAllImages() {
    if (shown_)
        return false;
    images_.clear();
    return true;
}

bool ComposeViewController::addURL(const std::string& url) {
    if (shown_ || url.empty())
        return false;
    urls_.push_back(url);
    return true;
}

bool ComposeViewController::removeAllURLs() {
    if (shown_)
        return false;
    urls_.clear();
    return true;
}

std::string ComposeViewController::text() const {
    // Once the text view exists it holds the user's edits; until then the initial text is the
    // answer.
    return textView_ ? textView_->text() : initialText_;
}

void ComposeViewController::viewDidLoad() {
    SheetViewController::viewDidLoad();
    const double width = contentView()->bounds().width();
    const double imageSide = images_.empty() ? 0 : 72;
    // With a width of 300 and an image, the text is 300 - 24 - 72 = 204 wide and spans 8 to 212;
    // the thumbnail starts at 220 and ends at 292, leaving 8 on either side of it.
    textView_ = std::make_shared<TextView>(Rect(8, 8, width - 24 - imageSide, 160));
    textView_->setText(initialText_);
    contentView()->addSubview(textView_);
    if (!images_.empty()) {
        auto thumb =
            std::make_shared<ImageView>(Rect(width - 8 - imageSide, 8, imageSide, imageSide));
        thumb->setContentMode(ContentMode::ScaleAspectFill);
        // Only the first image is previewed, though writePost saves them all.
        thumb->setImage(images_.front());
        contentView()->addSubview(thumb);
    }
}

void ComposeViewController::viewWillAppear(bool animated) {
    SheetViewController::viewWillAppear(animated);
    shown_ = true;
    // textView_ is made in viewDidLoad, so the view must be loaded before this runs.
    textView_->becomeFirstResponder();
}

// Writes the images first and the JSON last, so a JSON file in the folder names only images that
// were already written. Returns false at the first failure.
bool ComposeViewController::writePost() {
    const std::filesystem::path folder = kits::Outbox::folder();
    if (!foundation::FileManager::createDirectoryAtPath(folder, true))
        return false;
    const std::string id = foundation::uuidString();
    Json post = {
        {"service", serviceType_}, {"text", text()}, {"urls", urls_}, {"images", Json::array()}};
    for (std::size_t i = 0; i < images_.size(); ++i) {
        // The images and the JSON share one id, so the files of a post can be matched:
        // "twitter-<id>-0.jpg" belongs to "twitter-<id>.json".
        const std::string name = serviceType_ + "-" + id + "-" + std::to_string(i) + ".jpg";
        const auto jpeg = graphics::encodeJPEG(images_[i], 0.9);
        if (!foundation::FileManager::writeToFile(jpeg, folder / name, true))
            return false;
        post["images"].push_back(name);
    }
    const std::filesystem::path file = folder / (serviceType_ + "-" + id + ".json");
    if (!foundation::FileManager::writeToFile(post.dump(2), file, true))
        return false;
    // Set only after everything is written; a failed attempt leaves the earlier value in place.
    postedFile_ = file;
    return true;
}

void ComposeViewController::pressPost() {
    // A post that cannot be kept is not reported as done.
    finish(writePost() ? ComposeViewControllerResult::Done
                       : ComposeViewControllerResult::Cancelled);
}

void ComposeViewController::pressCancel() {
    finish(ComposeViewControllerResult::Cancelled);
}

void ComposeViewController::finish(ComposeViewControllerResult result) {
    // pressPost and pressCancel are public and can be called before the view is loaded.
    if (isViewLoaded())
        view()->endEditing(true);
    if (completion_) {
        // Calls a copy, so the handler may replace completion_ or release the sheet without
        // destroying the function that is running. Nothing here touches the sheet after the call.
        auto handler = completion_;
        handler(result);
    } else {
        dismissViewControllerAnimated(true);
    }
}

}  // namespace ui
