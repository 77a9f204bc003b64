#include "app/service/LRVUserAccount+LRVUserLog.h"

#include "app/service/LRVUserAccount.h"

namespace LRVUserLog {

std::int32_t accountLevelForUserLog(const LRVUserAccount& account) {
    if (account.hasVerifiedEmailAddress() && account.SNSIsGRIDSurveyCompleted().value_or(false))
        return 2;
    return account.isSNSUser() ? 1 : 0;
}

}  // namespace LRVUserLog
