#include "app/points/LRVSurveyPasswordRegistrationViewController.h"

#include "app/points/LRVHookProduct.h"
#include "app/uikit/UIBarButtonItem+LRVUtilities.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Color.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

LRVSurveyPasswordRegistrationViewController::LRVSurveyPasswordRegistrationViewController(
    std::optional<std::string> productID, std::int64_t sellerSNSIdentifier,
    std::string RIDSurveyEmailToken, Completion completion)
    : productID_(std::move(productID)),
      sellerSNSIdentifier_(sellerSNSIdentifier),
      RIDSurveyEmailToken_(std::move(RIDSurveyEmailToken)),
      completionOrNil_(std::move(completion)) {
    setTitle(foundation::localizedString("RIDD_REGISTER_LIRVANE_ID_TITLE"));
}

void LRVSurveyPasswordRegistrationViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(graphics::Color::white());
    navigationItem()->setLeftBarButtonItem(LRVUtilities::lightCloseBarButtonItemWithTarget(
        self<LRVSurveyPasswordRegistrationViewController>(),
        &LRVSurveyPasswordRegistrationViewController::closeBarButtonItemTapped));
}

void LRVSurveyPasswordRegistrationViewController::closeBarButtonItemTapped(ui::BarButtonItem&) {
    complete(nullptr);
}

void LRVSurveyPasswordRegistrationViewController::complete(
    const std::shared_ptr<LRVHookProduct>& product) {
    if (completionOrNil_)
        completionOrNil_(product);
}
