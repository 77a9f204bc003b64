#include "platform/ui/DocumentInteractionController.h"

#include <algorithm>

#include "platform/foundation/Shared.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/View.h"

namespace ui {

namespace {

struct OpenInApplication {
    std::string name;
    std::vector<std::string> utis;
    DocumentInteractionController::Handler handler;
};

// Shared, so that tests start with no applications.
struct OpenInRegistry {
    std::vector<OpenInApplication> applications;
};

std::vector<OpenInApplication>& openInApplications() {
    return foundation::Shared<OpenInRegistry>::instance().applications;
}

}  // namespace

std::shared_ptr<DocumentInteractionController>
DocumentInteractionController::interactionControllerWithURL(const std::filesystem::path& url) {
    auto controller =
        std::shared_ptr<DocumentInteractionController>(new DocumentInteractionController());
    controller->setURL(url);
    return controller;
}

void DocumentInteractionController::registerApplication(const std::string& name,
                                                        const std::vector<std::string>& utis,
                                                        Handler handler) {
    auto& apps = openInApplications();
    apps.erase(std::remove_if(apps.begin(), apps.end(),
                              [&](const OpenInApplication& a) { return a.name == name; }),
               apps.end());
    apps.push_back({name, utis, std::move(handler)});
}

void DocumentInteractionController::resetApplications() {
    openInApplications().clear();
}

std::vector<std::string> DocumentInteractionController::applications() const {
    std::vector<std::string> names;
    if (!uti_ || url_.empty())
        return names;
    for (const auto& app : openInApplications()) {
        if (std::find(app.utis.begin(), app.utis.end(), *uti_) != app.utis.end())
            names.push_back(app.name);
    }
    return names;
}

bool DocumentInteractionController::presentOpenInMenuFromRect(const Rect& rect,
                                                              const std::shared_ptr<View>& inView,
                                                              bool animated) {
    const auto names = applications();
    if (names.empty() || !inView)
        return false;
    if (menu_)
        dismissMenuAnimated(false);
    if (auto d = delegate())
        d->documentInteractionControllerWillPresentOpenInMenu(*this);
    menu_ = std::make_shared<ActionSheet>();
    // The menu's buttons hold the controller weakly: the caller keeps it alive.
    std::weak_ptr<DocumentInteractionController> weakSelf = self<DocumentInteractionController>();
    for (const auto& name : names) {
        menu_->addButtonWithTitle(name, [weakSelf, name] {
            if (auto me = weakSelf.lock()) {
                me->sendToApplication(name);
                me->menuClosed();
            }
        });
    }
    const long cancel = menu_->addButtonWithTitle("Cancel", [weakSelf] {
        if (auto me = weakSelf.lock())
            me->menuClosed();
    });
    menu_->setCancelButtonIndex(cancel);
    menu_->showFromRect(rect, inView, animated);
    return true;
}

void DocumentInteractionController::dismissMenuAnimated(bool animated) {
    if (!menu_)
        return;
    auto menu = menu_;
    if (menu->isVisible())
        menu->dismissWithClickedButtonIndex(menu->cancelButtonIndex(), animated);
    menuClosed();
}

bool DocumentInteractionController::isMenuVisible() const {
    return menu_ && menu_->isVisible();
}

void DocumentInteractionController::menuClosed() {
    if (!menu_)
        return;
    menu_.reset();
    if (auto d = delegate())
        d->documentInteractionControllerDidDismissOpenInMenu(*this);
}

bool DocumentInteractionController::sendToApplication(const std::string& application) {
    const auto names = applications();
    if (std::find(names.begin(), names.end(), application) == names.end())
        return false;
    Handler handler;
    for (const auto& app : openInApplications())
        if (app.name == application)
            handler = app.handler;
    if (auto d = delegate())
        d->documentInteractionControllerWillBeginSendingToApplication(*this, application);
    const bool sent = handler && handler(url_, *uti_, annotation_);
    if (sent) {
        if (auto d = delegate())
            d->documentInteractionControllerDidEndSendingToApplication(*this, application);
    }
    return sent;
}

}  // namespace ui
