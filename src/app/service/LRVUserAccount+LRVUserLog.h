#pragma once

#include <cstdint>

class LRVUserAccount;

namespace LRVUserLog {

// The account's level as the usage log reports it: 2 for an account with a verified
// e-mail address whose shop questionnaire is completed, else 1 for a member, else 0.
std::int32_t accountLevelForUserLog(const LRVUserAccount& account);

}  // namespace LRVUserLog
