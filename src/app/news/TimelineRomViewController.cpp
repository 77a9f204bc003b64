#include "app/news/TimelineRomViewController.h"

#include "platform/foundation/Localization.h"
#include "platform/ui/NavigationItem.h"

void TimelineRomViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    setCustomizeBackBtn(true);
    navigationItem()->setHidesBackButton(true);
    setTitle(foundation::localizedString("SNS_TAB_MENU_HOME"));
}
