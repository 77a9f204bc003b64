/*
 * Treats the survey as answered once the current account holds a value for it, whatever that value
 * says.
 */
#include "app/service/ShopQuestionnaire.h"

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"

bool ShopQuestionnaire::answered() {
    return LRVAccountManager::currentAccount().SNSIsGRIDSurveyCompleted().has_value();
}
