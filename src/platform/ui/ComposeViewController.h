#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/SheetViewController.h"

namespace ui {

class TextView;

// Services a compose sheet posts to.
inline constexpr const char* kServiceTypeTwitter = "twitter";
inline constexpr const char* kServiceTypeFacebook = "facebook";
inline constexpr const char* kServiceTypeSinaWeibo = "sinaweibo";

// The platform's numbering.
enum class ComposeViewControllerResult { Cancelled = 0, Done = 1 };

// The system's sheet for posting to a social service: text, images and links. This system
// holds no accounts of those services, so a posted sheet is kept in the outbox folder as
// "<service>-<id>.json" with its images beside it as JPEG files. A service is available
// unless the setting "social.<service>.available" says false (Sina Weibo is off by
// default).
class ComposeViewController : public SheetViewController {
  public:
    using CompletionHandler = std::function<void(ComposeViewControllerResult result)>;

    static bool isAvailableForServiceType(const std::string& serviceType);
    // Null for an unknown service.
    static std::shared_ptr<ComposeViewController> composeViewControllerForServiceType(
        const std::string& serviceType);

    explicit ComposeViewController(std::string serviceType);

    const std::string& serviceType() const { return serviceType_; }

    // Each is refused (false) once the sheet is on the screen; the user edits from then on.
    bool setInitialText(const std::string& text);
    bool addImage(const graphics::Image& image);
    bool removeAllImages();
    bool addURL(const std::string& url);
    bool removeAllURLs();

    std::string text() const;
    const std::vector<graphics::Image>& images() const { return images_; }
    const std::vector<std::string>& urls() const { return urls_; }

    // Told the result; it dismisses the sheet. Without one the sheet dismisses itself.
    void setCompletionHandler(CompletionHandler handler) { completion_ = std::move(handler); }

    // The post written by the last press of Post.
    const std::optional<std::filesystem::path>& postedFile() const { return postedFile_; }

    void pressPost();
    void pressCancel();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

  protected:
    void cancelPressed() override { pressCancel(); }
    void actionPressed() override { pressPost(); }

  private:
    void finish(ComposeViewControllerResult result);
    bool writePost();

    std::string serviceType_;
    std::string initialText_;
    std::vector<graphics::Image> images_;
    std::vector<std::string> urls_;
    CompletionHandler completion_;
    std::shared_ptr<TextView> textView_;
    std::optional<std::filesystem::path> postedFile_;
    bool shown_ = false;
};

}  // namespace ui
