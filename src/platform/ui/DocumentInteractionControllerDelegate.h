#pragma once

#include <string>

namespace ui {

class DocumentInteractionController;

// Apart from the controller so that a screen which only hears the menu need not bring in the
// JSON library and <filesystem> with the controller's header.
class DocumentInteractionControllerDelegate {
  public:
    virtual ~DocumentInteractionControllerDelegate() = default;
    virtual void documentInteractionControllerWillPresentOpenInMenu(
        DocumentInteractionController& controller) {}
    virtual void documentInteractionControllerDidDismissOpenInMenu(
        DocumentInteractionController& controller) {}
    virtual void documentInteractionControllerWillBeginSendingToApplication(
        DocumentInteractionController& controller, const std::string& application) {}
    virtual void documentInteractionControllerDidEndSendingToApplication(
        DocumentInteractionController& controller, const std::string& application) {}
};

}  // namespace ui
