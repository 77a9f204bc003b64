#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace media {

inline constexpr const char* kAddressBookErrorDomain = "LRVAddressBookErrorDomain";
enum AddressBookErrorCode : long {
    kAddressBookAccessDenied = 1,
    kAddressBookUnreadable = 2,
};

enum class AddressBookAuthorizationStatus {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    Authorized = 3
};
enum class ContactSortOrdering { ByFirstName = 0, ByLastName = 1 };

struct Contact {
    std::optional<std::string> firstName;
    std::optional<std::string> lastName;
    std::vector<std::string> phoneNumbers;  // as stored, in stored order
    std::vector<std::string> emails;
    std::vector<std::uint8_t> imageData;  // the photo as stored (JPEG or PNG); empty when none

    bool hasImageData() const { return !imageData.empty(); }
};

// The device's contacts: the vCard files (*.vcf, versions 2.1, 3.0 and 4.0) of the contacts
// folder (setting "contacts.folder", else Media/Contacts in the sandbox), read afresh on
// every call, in file-name order and then card order. Access follows the setting
// "contacts.authorization" ("authorized" by default); the sort ordering follows
// "contacts.sortOrdering" ("firstName" by default, or "lastName").
class AddressBook {
  public:
    using AccessHandler =
        std::function<void(bool granted, const std::optional<foundation::Error>&)>;

    static AddressBookAuthorizationStatus authorizationStatus();
    // Answers on a worker thread, as the platform may.
    static void requestAccess(AccessHandler handler);
    static std::filesystem::path folder();

    // Everyone, in address-book order. A file with no readable card is skipped and named in
    // `error`; with access refused the list is empty and `error` says so.
    static std::vector<Contact> allPeople(foundation::Error* error = nullptr);
    static ContactSortOrdering sortOrdering();

    // The cards of one vCard text.
    static std::vector<Contact> parseVCards(const std::string& text);
};

}  // namespace media
