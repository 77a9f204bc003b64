/*
 * Fills the system's compose sheet with text, pictures and links, presents it, and turns its
 * result into either the completion or the cancellation.
 */
#include "app/social/LRVSocialComposeSheet.h"

#include <memory>

#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComposeViewController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Window.h"

void LRVSocialComposeSheet::present(const std::string& serviceType,
                                    const std::optional<std::string>& text,
                                    const std::vector<graphics::Image>& images,
                                    const std::vector<std::string>& urls,
                                    std::function<void()> completion,
                                    std::function<void()> cancellation) {
    ui::ProgressOverlay::dismiss();
    auto sheet = ui::ComposeViewController::composeViewControllerForServiceType(serviceType);
    auto window = ui::Application::sharedApplication().keyWindow();
    auto top = window ? LRVUtilities::topmostViewControllerInHierarchy(window->rootViewController())
                      : nullptr;
    // Either the service type has no sheet or there is no screen to present it from. The
    // cancellation runs before this returns, so callers must be ready for it at once.
    if (!sheet || !top) {
        if (cancellation)
            cancellation();
        return;
    }
    if (text && !text->empty())
        sheet->setInitialText(*text);
    for (const auto& image : images)
        sheet->addImage(image);
    for (const auto& url : urls)
        sheet->addURL(url);
    // The sheet holds this handler, so a strong pointer in it would make the sheet keep itself
    // alive.
    std::weak_ptr<ui::ComposeViewController> weakSheet = sheet;
    sheet->setCompletionHandler(
        [weakSheet, completion, cancellation](ui::ComposeViewControllerResult result) {
            // Run only after the dismissal has ended, so a callback that presents another screen
            // doesn't meet the sheet on its way out.
            auto finish = [result, completion, cancellation] {
                const auto& callback =
                    result == ui::ComposeViewControllerResult::Done ? completion : cancellation;
                if (callback)
                    callback();
            };
            // The sheet hands its own dismissal to whoever presented it.
            if (auto shown = weakSheet.lock())
                shown->dismissViewControllerAnimated(true, finish);
            else
                finish();
        });
    top->presentViewController(sheet, true);
}
