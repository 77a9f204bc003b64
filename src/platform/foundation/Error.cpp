/*
 * Implements an error value whose user info is allocated only when there is some to hold. Const
 * reads of an error without any go to one shared empty object, while the non-const accessor
 * creates an object of its own to write into; descriptions and comparison read through the const
 * path.
 */
#include "platform/foundation/Error.h"

#include "platform/foundation/Json.h"

namespace foundation {

namespace {

const Json& emptyUserInfo() {
    static const Json empty = Json::object();
    return empty;
}

}  // namespace

Error::Error() = default;

Error::Error(std::string d, long c) : domain(std::move(d)), code(c) {}

Error::Error(std::string d, long c, Json info) : domain(std::move(d)), code(c) {
    // Info that is empty or not an object is dropped, which keeps userInfo() an object.
    if (info.is_object() && !info.empty())
        userInfo_ = std::make_unique<Json>(std::move(info));
}

Error::Error(const Error& other)
    : domain(other.domain),
      code(other.code),
      userInfo_(other.userInfo_ ? std::make_unique<Json>(*other.userInfo_) : nullptr) {}

Error::Error(Error&& other) noexcept = default;

Error& Error::operator=(const Error& other) {
    // The copy is completed before anything here changes, so a throwing allocation leaves the
    // target as it was.
    if (this != &other)
        *this = Error(other);
    return *this;
}

Error& Error::operator=(Error&& other) noexcept = default;

Error::~Error() = default;

const Json& Error::userInfo() const {
    return userInfo_ ? *userInfo_ : emptyUserInfo();
}

Json& Error::userInfo() {
    if (!userInfo_)
        userInfo_ = std::make_unique<Json>(Json::object());
    return *userInfo_;
}

std::string Error::localizedDescription() const {
    if (auto text = json::optionalString(userInfo(), kLocalizedDescriptionKey))
        return *text;
    return "The operation couldn\u2019t be completed. (" + domain + " error " +
           std::to_string(code) + ".)";
}

std::string Error::description() const {
    return "Error Domain=" + domain + " Code=" + std::to_string(code) + " \"" +
           localizedDescription() + "\"";
}

bool Error::operator==(const Error& other) const {
    return domain == other.domain && code == other.code && userInfo() == other.userInfo();
}

}  // namespace foundation
