#pragma once

#include <optional>
#include <string>

namespace foundation {
template <class T>
class Shared;
}

// The maker team's usage-log library. This system takes from it the identifiers every
// lifecycle record carries: the installation's (user defaults), the device's (the
// keychain, so that it survives reinstalling) and the hardware model.
class KVTUserLogManager {
  public:
    static KVTUserLogManager& sharedManager();

    // The installation identifier, made and stored on first use.
    std::string UUIDString();
    // The device identifier: the keychain item whose account is
    // "KVTUserLogVendorUUIDIdentifier", made when missing; nullopt when it can neither be
    // read nor stored.
    std::optional<std::string> groupUUIDString();
    // The hardware model identifier.
    std::string machine() const;

  private:
    friend class foundation::Shared<KVTUserLogManager>;
    KVTUserLogManager() = default;
};
