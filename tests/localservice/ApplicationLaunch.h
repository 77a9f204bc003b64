#pragma once

// The application launched in this process as the program launches it, for the journeys and
// benchmarks that run it against the local service.

#include <memory>
#include <string>

#include "app/shell/MainAppDelegate.h"
#include "platform/foundation/Json.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"

namespace localservicetest {

inline std::shared_ptr<MainAppDelegate> launchTheApplication() {
    auto& application = ui::Application::sharedApplication();
    application.setMainStoryboardName(std::string(MainAppDelegate::kMainStoryboard));
    auto delegate = std::make_shared<MainAppDelegate>();
    application.setDelegate(delegate);
    application.launch(Json::object());
    ui::View::layoutPendingViews();
    return delegate;
}

}  // namespace localservicetest
