#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace foundation {
template <class T>
class Shared;
}
namespace graphics {
class Image;
}
namespace kits {
class MixiClient;
}
namespace ui {
class ViewController;
}

// The link to mixi: authorises the application for the user's profile and photo album,
// keeps the user's mixi display name ("mx_display_name", kept after logout), posts a photo
// with a title to the album, logs out. At its creation it moves an older version's stored
// authorisation ("mx_auth_data") into the client's own storage once.
//
// Each request keeps its own callbacks and calls exactly one of them, once: a pending
// authorisation ends in success when the user information arrives, in failure when the
// authorisation page is cancelled or fails or the user information cannot be read.
class MixiShareHelper {
  public:
    using Callback = std::function<void()>;

    static MixiShareHelper& sharedInstance();
    ~MixiShareHelper();

    bool mixiIsLogined() const;
    // The stored display name, or "".
    std::string mixiGetAccountName() const;
    // Already authorised: success at once. Otherwise the authorisation page for
    // "r_profile" and "w_photo".
    void auth(const std::shared_ptr<ui::ViewController>& from, Callback success, Callback failer);
    // POST the JPEG to "/photo/mediaItems/@me/@self/@default" with the title trimmed, cut
    // at 100 characters and left out when blank.
    void post(const graphics::Image& image, const std::optional<std::string>& WithTitle,
              Callback suceess, Callback failer);
    void mixiLogout();
    // Asks for the user information; its answer stores the display name.
    void getUserInfo(Callback success, Callback failure);

    // The title a post carries; nullopt when blank.
    static std::optional<std::string> postTitle(const std::optional<std::string>& title);

  private:
    friend class foundation::Shared<MixiShareHelper>;
    MixiShareHelper();

    // Moves the stored legacy authorisation into the client, then configures the client.
    void initMixi();
    void migrateLegacyAuthorization();
    void authorizerAnswered(int event, const std::string& endpoint);
    // Ends the pending authorisation with one of its callbacks.
    void finishAuthorization(bool succeeded);

    struct PendingAuthorization;
    std::shared_ptr<PendingAuthorization> pendingAuthorization_;
    // The client this helper answers for. Not owned: at the program's end the client may be
    // gone before the helper, and then there is nothing left to unhook.
    std::weak_ptr<kits::MixiClient> client_;
};
