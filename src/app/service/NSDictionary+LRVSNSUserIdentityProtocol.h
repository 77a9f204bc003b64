#pragma once

#include <cstdint>
#include <optional>

#include "app/service/LRVSNSUserIdentityProtocol.h"
#include "platform/foundation/Json.h"

// A plain user dictionary, as the service sends one, taking part in the identity protocol.
class LRVSNSUserDictionaryIdentity final : public LRVSNSUserIdentityProtocol {
  public:
    explicit LRVSNSUserDictionaryIdentity(Json dictionary) : dictionary_(std::move(dictionary)) {}

    // "identifier" as a number; 0 when absent or null.
    std::optional<std::int64_t> identifier() const override;
    // 2 seller; else -1 without "userType"; else 1 when it reads 2, else 0.
    int accountSegmentTypeForUserLog() const override;

    // The same readings without a wrapper.
    static std::int64_t identifierOfDictionary(const Json& dictionary);
    static int accountSegmentTypeOfDictionary(const Json& dictionary);
    // A number unchanged; a text read as a decimal number (its leading numeric part, or
    // 0); 0 for anything else.
    static std::int64_t numberFromIdentifierValue(const Json& value);

  private:
    Json dictionary_;
};
