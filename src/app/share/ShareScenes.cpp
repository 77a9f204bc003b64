/*
 * Registers the two share screens with the storyboard, together with the push segue that leads
 * from LRVShareViewController to NewShareEtcViewController. It also gives each screen's receive
 * function to ScreenHandOver.
 */
#include "app/share/ShareScenes.h"

#include <utility>

#include "app/share/LRVShareViewController.h"
#include "app/share/NewShareEtcViewController.h"
#include "app/share/SharePorts.h"
#include "app/social/handover/ShareHandOvers.h"
#include "app/uikit/ScreenHandOver.h"
#include "platform/ui/Storyboard.h"

void ShareScenes::registerScenes(SharePorts ports) {
    constexpr const char* storyboard = LRVShareViewController::kStoryboardName;
    ScreenHandOver::accept(&LRVShareViewController::receive);
    ScreenHandOver::accept(&NewShareEtcViewController::receive);
    // A new registration replaces the old one: its screens take the ports given now.
    ui::Storyboard::registerScene(storyboard, LRVShareViewController::kIdentifier, [ports] {
        // The factory holds its own copy of the ports, so it can still build screens after
        // registerScenes() has returned.
        return std::make_shared<LRVShareViewController>(ports);
    });
    ui::Storyboard::registerScene(storyboard, NewShareEtcViewController::kIdentifier, [ports] {
        return std::make_shared<NewShareEtcViewController>(ports);
    });
    ui::Storyboard::registerSegue(storyboard, LRVShareViewController::kIdentifier,
                                  LRVShareViewController::kSegueEtcView,
                                  NewShareEtcViewController::kIdentifier, ui::SegueKind::Push);
}
