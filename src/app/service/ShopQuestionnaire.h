#pragma once

// The shop questionnaire as the signed-in account records it.
namespace ShopQuestionnaire {

// Whether the account holds the member's answer to the questionnaire.
bool answered();

}  // namespace ShopQuestionnaire
