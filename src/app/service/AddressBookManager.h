#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"

namespace graphics {
class Image;
}

// One person of the address book with at least one usable number. `record` holds "phones"
// (digests, in stored order), "mails" (only when the person has some), "firstName",
// "lastNames", "fullName" and "lirvaneUserInfoFlag" (NO; the found-friends list sets it and
// adds "lirvaneUserInfo" for members); the picture, when the person has one, is
// `thumbnail`.
struct AddressBookPerson {
    Json record;
    std::shared_ptr<graphics::Image> thumbnail;
};

// Reads the address book for the friend search. Numbers leave the device only as phone
// digests: the lower-case hex SHA-256 of their decimal digits.
class AddressBookManager {
  public:
    using Complete = std::function<void()>;
    using Failed = std::function<void(const std::optional<foundation::Error>& error)>;

    // Either block may run on a worker thread: callers move to the main queue before
    // touching the interface.
    static void addressBookAccessRequestWithCompleteHandler(Complete complete,
                                                            Failed withFailedHandler);
    // Every digest of every person's numbers, in book order, duplicates kept, joined by ",".
    static std::string addressBookGetPhoneNumber();
    static std::vector<AddressBookPerson> addressBookGetPersonList();
    // "<last> <first>", the one given, or nullopt.
    static std::optional<std::string> fullNameWithFirstName(
        const std::optional<std::string>& firstName,
        const std::optional<std::string>& withLastName);
    // The digest of a number's digits (any script's decimal digits count as ASCII ones);
    // nullopt for nothing or a number without digits.
    static std::optional<std::string> getSha256(const std::optional<std::string>& number);
    // The first number of the book, as stored, whose digest is `digest`.
    static std::optional<std::string> getPhoneNumber(const std::optional<std::string>& digest);
    // The e-mail values of the first person owning a number with that digest (empty when
    // none does); nullopt for no digest.
    static std::optional<std::vector<std::string>> getEmailAddress(
        const std::optional<std::string>& digest);
};
