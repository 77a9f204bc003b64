#pragma once

struct AccountPorts;
struct NewsPorts;

// The news feature's scenes of "MainStoryboard": the member's news list with its segues,
// the read-only news and timeline of a device-only user, the notices and the other menu
// with the official news.
class NewsScenes {
  public:
    static constexpr const char* kNotificationIdentifier = "Notification";

    // Each screen the scenes make gets `ports`, the sign-up screens of a device-only user
    // `account`; registers nothing registered already.
    static void registerScenes(const NewsPorts& ports, const AccountPorts& account);
};
