/*
 * Reads the device's address book through media::AddressBook and turns phone numbers into SHA-256
 * digests, so that people can be matched without passing raw numbers on. One path builds a
 * comma-joined list of digests or person records from the whole book; the other goes back from a
 * digest to a stored number or to e-mail values by hashing the book's numbers again until one
 * matches. No state is kept between calls: the list and lookup methods fetch the book anew, so a
 * result reflects the contacts at that moment. Access is asked for separately, through
 * addressBookAccessRequestWithCompleteHandler.
 */
#include "app/service/AddressBookManager.h"

#include "app/support/NSString+LRVUtilities.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/media/AddressBook.h"

namespace {

// Pictures are shown in 40-point rows; a contact's full photo is cut down to a thumbnail.
constexpr int kThumbnailPixels = 160;

std::shared_ptr<graphics::Image> thumbnailOf(const media::Contact& contact) {
    // No picture, undecodable data and an image without area end alike in nullptr, which also
    // keeps the division below from meeting a zero side.
    if (!contact.hasImageData())
        return nullptr;
    auto image = graphics::decodeImage(contact.imageData);
    if (!image || image->width() <= 0 || image->height() <= 0)
        return nullptr;
    const int longest = std::max(image->width(), image->height());
    if (longest > kThumbnailPixels) {
        // One factor for both sides keeps the proportions: 640x320 gives 0.25 and becomes 160x80.
        // The floor of 1 matters for very narrow pictures: at 640x2 the height comes to 0.5, which
        // int() cuts to 0.
        const double factor = double(kThumbnailPixels) / longest;
        *image = image->resized(std::max(1, int(image->width() * factor)),
                                std::max(1, int(image->height() * factor)));
    }
    return std::make_shared<graphics::Image>(std::move(*image));
}

}  // namespace

void AddressBookManager::addressBookAccessRequestWithCompleteHandler(Complete complete,
                                                                     Failed withFailedHandler) {
    media::AddressBook::requestAccess(
        [complete = std::move(complete), failed = std::move(withFailedHandler)](
            bool granted, const std::optional<foundation::Error>& error) {
            if (granted) {
                // The check for an empty handler is nested, so a granted request without a
                // complete handler ends quietly and does not fall through to the failure branch.
                if (complete)
                    complete();
            } else if (failed) {
                failed(error);
            }
        });
}

std::string AddressBookManager::addressBookGetPhoneNumber() {
    std::string list;
    for (const auto& person : media::AddressBook::allPeople()) {
        for (const auto& number : person.phoneNumbers) {
            auto digest = LRVUtilities::SHA256Hash(number);
            if (!digest)
                continue;
            // The comma is added before a digest, and after the skip of numbers that give none, so
            // the list has no leading, trailing or doubled commas.
            if (!list.empty())
                list.push_back(',');
            list += *digest;
        }
    }
    return list;
}

std::vector<AddressBookPerson> AddressBookManager::addressBookGetPersonList() {
    std::vector<AddressBookPerson> people;
    for (const auto& person : media::AddressBook::allPeople()) {
        Json phones = Json::array();
        for (const auto& number : person.phoneNumbers) {
            if (auto digest = LRVUtilities::SHA256Hash(number))
                phones.push_back(*digest);
        }
        // Must be tested before phones is moved into the record below. A person whose numbers gave
        // no digest is left out of the list.
        if (phones.empty())
            continue;
        AddressBookPerson entry;
        entry.record = {
            {"phones", std::move(phones)},
            {"firstName", person.firstName.value_or("")},
            {"lastNames", person.lastName.value_or("")},
            {"fullName", fullNameWithFirstName(person.firstName, person.lastName).value_or("")},
            {"lirvaneUserInfoFlag", false},
        };
        // The key is left out for a person without e-mail values, so readers of the record must
        // expect it to be missing, not empty.
        if (!person.emails.empty())
            entry.record["mails"] = person.emails;
        entry.thumbnail = thumbnailOf(person);
        people.push_back(std::move(entry));
    }
    return people;
}

std::optional<std::string> AddressBookManager::fullNameWithFirstName(
    const std::optional<std::string>& firstName, const std::optional<std::string>& withLastName) {
    // The family name comes first: "Ada" and "Lovelace" give "Lovelace Ada".
    if (firstName && withLastName)
        return *withLastName + " " + *firstName;
    if (withLastName)
        return withLastName;
    return firstName;
}

std::optional<std::string> AddressBookManager::getSha256(const std::optional<std::string>& number) {
    if (!number)
        return std::nullopt;
    return LRVUtilities::SHA256Hash(*number);
}

std::optional<std::string> AddressBookManager::getPhoneNumber(
    const std::optional<std::string>& digest) {
    if (!digest)
        return std::nullopt;
    for (const auto& person : media::AddressBook::allPeople()) {
        for (const auto& number : person.phoneNumbers) {
            // The digest is known to be set here, so a number that hashes to nullopt can't match
            // it.
            if (LRVUtilities::SHA256Hash(number) == digest)
                return number;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> AddressBookManager::getEmailAddress(
    const std::optional<std::string>& digest) {
    if (!digest)
        return std::nullopt;
    for (const auto& person : media::AddressBook::allPeople()) {
        for (const auto& number : person.phoneNumbers) {
            if (LRVUtilities::SHA256Hash(number) == digest)
                return person.emails;
        }
    }
    // An empty list means that no number matched or, from the return above, that the matching
    // person has no e-mail values; callers can't tell the two apart.
    return std::vector<std::string>{};
}
