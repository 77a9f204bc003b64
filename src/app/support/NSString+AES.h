#pragma once

#include <optional>
#include <string>
#include <string_view>

// The token cipher the service and the token server expect: AES with a 128-bit key (the
// first 16 UTF-8 bytes of the key text, zero-filled), CBC with a zero IV, PKCS#7
// padding, the cipher text as standard Base64. It is the service's protocol, which
// fixes this form; inside TLS it hides the token from nothing but casual reading.
namespace AES {

// The current Unix time in whole seconds (rounded), as decimal digits.
std::string getTimeStamp();
// The cipher text of "<token>,<timestamp>" under `key`; nullopt without a key.
std::optional<std::string> getEncryptTokenWithToken(const std::optional<std::string>& token,
                                                    const std::optional<std::string>& key);
std::optional<std::string> AES256EncryptWithKey(std::string_view text,
                                                const std::optional<std::string>& key);
// nullopt without a key, for bad Base64, a cipher failure or plain text that is not UTF-8.
std::optional<std::string> AES256DecryptWithKey(std::string_view base64,
                                                const std::optional<std::string>& key);
// The last comma-separated field of the deciphered text.
std::optional<std::string> getTokenFromEncryptedString(std::string_view base64,
                                                       const std::optional<std::string>& key);

}  // namespace AES
