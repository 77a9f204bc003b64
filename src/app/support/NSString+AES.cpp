/*
 * Builds and opens the enciphered tokens exchanged with the service. Both directions go through
 * the two AES256 functions, which pass the work to the platform cipher. A missing key or a failed
 * step travels up as nullopt.
 */
#include "app/support/NSString+AES.h"

#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Text.h"
#include "platform/security/AES128.h"

namespace AES {

std::string getTimeStamp() {
    // Rounding comes before the cast, which would merely cut the fraction off: 10.6 becomes 11,
    // not 10.
    double now = std::round(foundation::Clock::current().now());
    return foundation::format("%ld", static_cast<long>(now));
}

std::optional<std::string> getEncryptTokenWithToken(const std::optional<std::string>& token,
                                                    const std::optional<std::string>& key) {
    if (!key)
        return std::nullopt;
    // The cipher has no random part, so it is the time that keeps one token and key from giving
    // the same cipher text again and again.
    return AES256EncryptWithKey(foundation::format("%@,%@", token, getTimeStamp()), key);
}

std::optional<std::string> AES256EncryptWithKey(std::string_view text,
                                                const std::optional<std::string>& key) {
    if (!key)
        return std::nullopt;
    return security::AES128::encryptToBase64(text, *key);
}

std::optional<std::string> AES256DecryptWithKey(std::string_view base64,
                                                const std::optional<std::string>& key) {
    if (!key)
        return std::nullopt;
    auto plain = security::AES128::decryptFromBase64(base64, *key);
    if (!plain)
        return std::nullopt;
    std::string text(security::textOf(*plain));
    // A wrong key can by chance still leave valid padding, so the bytes are checked before they
    // pass as text.
    if (!foundation::text::isValidUtf8(text))
        return std::nullopt;
    return text;
}

std::optional<std::string> getTokenFromEncryptedString(std::string_view base64,
                                                       const std::optional<std::string>& key) {
    auto plain = AES256DecryptWithKey(base64, key);
    if (!plain)
        return std::nullopt;
    // A text without a comma is a single field and comes back whole.
    auto fields = foundation::text::split(*plain, ",");
    return fields.back();
}

}  // namespace AES
