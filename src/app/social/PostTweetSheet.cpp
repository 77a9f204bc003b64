/*
 * Fills a Twitter compose sheet from a post and presents it over the given controller. The text,
 * the link and the photo are set before the sheet is presented, and one completion handler then
 * reports the result, shows the success text and dismisses the sheet.
 */
#include "app/social/PostTweetSheet.h"

#include "app/service/Post.h"
#include "app/service/User.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/net/WebImageCache.h"
#include "platform/net/WebImageManager.h"
#include "platform/ui/ComposeViewController.h"
#include "platform/ui/ProgressOverlay.h"

void PostTweetSheet::present(const std::shared_ptr<ui::ViewController>& from, const Post& post,
                             std::function<void(bool sent)> finished) {
    if (!from)
        return;
    auto compose =
        ui::ComposeViewController::composeViewControllerForServiceType(ui::kServiceTypeTwitter);
    // A null sheet ends the call here, and `finished` is then not called.
    if (!compose)
        return;
    const auto& author = post.user();
    compose->setInitialText(
        foundation::format(foundation::localizedString("SNS_POST_ACTIONSHEET_TWEET_COMMENT"),
                           author ? author->displayName().value_or("") : std::string()));
    if (post.shareURL())
        compose->addURL(*post.shareURL());
    // Only a photo already shown (in memory) goes with the tweet, read from disk.
    const auto& photos = post.photos();
    // The picture comes from the second entry of the list; with a shorter list or an empty second
    // entry the sheet opens without a photo.
    if (photos && photos->size() >= 2 && (*photos)[1]) {
        auto& cache = net::WebImageManager::sharedManager().imageCache();
        if (cache.imageFromMemoryCacheForKey(*(*photos)[1])) {
            if (auto image = cache.imageFromDiskCacheForKey(*(*photos)[1]))
                compose->addImage(*image);
        }
    }
    // Held weakly, so the presenting screen may go away while the sheet is open; `finished` and
    // the success text still run, and just the dismissal is left out.
    std::weak_ptr<ui::ViewController> weakFrom = from;
    compose->setCompletionHandler(
        [weakFrom, finished = std::move(finished)](ui::ComposeViewControllerResult result) {
            const bool sent = result == ui::ComposeViewControllerResult::Done;
            if (finished)
                finished(sent);
            if (sent)
                ui::ProgressOverlay::showSuccessWithStatus(
                    foundation::localizedString("SNS_POST_ACTIONSHEET_TWEET_COMPLETE"));
            if (auto screen = weakFrom.lock())
                screen->dismissViewControllerAnimated(true, nullptr);
        });
    from->presentViewController(compose, true, nullptr);
}
