#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Json.h"
#include "platform/ui/DocumentInteractionControllerDelegate.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Object.h"

namespace ui {

class ActionSheet;
class View;

// The "open in" menu for a file: the applications that take the file's type identifier,
// as a sheet of buttons. Applications are registered by the program with the handler that
// hands the file over; with none for the type the menu does not show (false). The caller
// keeps the controller alive while its menu is up.
class DocumentInteractionController : public Object {
  public:
    using Handler = std::function<bool(const std::filesystem::path& file, const std::string& uti,
                                       const Json& annotation)>;

    static std::shared_ptr<DocumentInteractionController> interactionControllerWithURL(
        const std::filesystem::path& url);

    static void registerApplication(const std::string& name, const std::vector<std::string>& utis,
                                    Handler handler);
    static void resetApplications();

    const std::filesystem::path& URL() const { return url_; }
    void setURL(const std::filesystem::path& url) { url_ = url; }
    const std::optional<std::string>& UTI() const { return uti_; }
    void setUTI(const std::optional<std::string>& uti) { uti_ = uti; }
    const Json& annotation() const { return annotation_; }
    void setAnnotation(const Json& annotation) { annotation_ = annotation; }
    std::string name() const { return url_.filename().string(); }

    std::shared_ptr<DocumentInteractionControllerDelegate> delegate() const {
        return delegate_.lock();
    }
    void setDelegate(const std::shared_ptr<DocumentInteractionControllerDelegate>& d) {
        delegate_ = d;
    }

    // The applications the menu offers, in the order registered.
    std::vector<std::string> applications() const;

    bool presentOpenInMenuFromRect(const Rect& rect, const std::shared_ptr<View>& inView,
                                   bool animated);
    bool presentOptionsMenuFromRect(const Rect& rect, const std::shared_ptr<View>& inView,
                                    bool animated) {
        return presentOpenInMenuFromRect(rect, inView, animated);
    }
    void dismissMenuAnimated(bool animated);
    bool isMenuVisible() const;
    // The menu sheet while it shows (its buttons: the applications, then Cancel).
    std::shared_ptr<ActionSheet> menu() const { return menu_; }

    // Hands the file to an application of the menu; false when it is not offered or the
    // hand-over fails.
    bool sendToApplication(const std::string& application);

  private:
    void menuClosed();

    std::filesystem::path url_;
    std::optional<std::string> uti_;
    Json annotation_;
    std::weak_ptr<DocumentInteractionControllerDelegate> delegate_;
    std::shared_ptr<ActionSheet> menu_;
};

}  // namespace ui
