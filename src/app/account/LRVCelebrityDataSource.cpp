/*
 * Loads the accounts suggested to a new member, feeds them to the table and sends the follows for
 * those still ticked. The list is the shared state: loading replaces it, the table reads it by
 * row, and sending collects the ticked identifiers from it. After a successful follow request the
 * reward is granted if the member doesn't have it yet, and then the complete handler runs.
 */
#include "app/account/LRVCelebrityDataSource.h"

#include "app/account/Celebrity.h"
#include "app/account/LRVCelebrityTableViewCell.h"
#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/MemberSession.h"
#include "app/service/SNSSettingDataManager.h"
#include "app/service/SignedInMember.h"
#include "app/support/NSString+LRVUtilities.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"
#include "platform/ui/TableView.h"

LRVCelebrityDataSource::LRVCelebrityDataSource(AccountPorts ports) : ports_(std::move(ports)) {}

void LRVCelebrityDataSource::loadWithCompleteHandler(CompleteHandler completeHandler,
                                                     FailHandler failHandler) {
    auto session = ports_.member->session();
    std::string path = "/follows/getCandidateList/v1/" + session->token().value_or("") + "/" +
                       LRVUtilities::applicationOSVersionString();
    // The request doesn't keep the data source alive. If it is released before the answer arrives,
    // the answer is dropped and the complete handler isn't called.
    std::weak_ptr<LRVCelebrityDataSource> weak = weak_from_this();
    APIManager::apiRequest(
        {.method = APIMethod::GET, .urlPath = path, .session = session},
        [weak, completeHandler](const Json& JSON) {
            auto self = weak.lock();
            if (!self)
                return;
            // The list is replaced before the handler runs, so a handler that reloads the table
            // sees the new rows.
            self->celebrityList_ = celebritiesFromAnswer(JSON);
            if (completeHandler)
                completeHandler();
        },
        [failHandler](const foundation::Error& error) {
            if (failHandler)
                failHandler(error);
        });
}

std::vector<std::shared_ptr<Celebrity>> LRVCelebrityDataSource::celebritiesFromAnswer(
    const Json& answer) {
    std::vector<std::shared_ptr<Celebrity>> list;
    const Json* candidates = foundation::json::get(answer, "candidates");
    if (!candidates || !candidates->is_array())
        return list;
    for (const auto& entry : *candidates) {
        auto celebrity = Celebrity::initWithDictionary(entry);
        // An entry needs an identifier because the follow request is built from identifiers alone.
        if (!celebrity || !celebrity->identifier())
            continue;
        celebrity->setIsSelected(true);
        list.push_back(std::move(celebrity));
    }
    return list;
}

void LRVCelebrityDataSource::sendFollowsWithCompleteHandler(CompleteHandler completeHandler,
                                                            FailHandler failHandler) {
    // Identifiers 12, 15 and 20 with 15 unticked are sent as "12,20".
    std::vector<std::string> ticked;
    for (const auto& celebrity : celebrityList_) {
        if (celebrity->isSelected())
            ticked.push_back(celebrity->identifier().value_or(""));
    }
    // Nothing ticked counts as success: the handler runs at once, with no request and no reward.
    if (ticked.empty()) {
        if (completeHandler)
            completeHandler();
        return;
    }
    SNSSettingDataManager::bulkFollowWithIdentifiers(
        ports_.member->session(), foundation::text::join(ticked, ","),
        [completeHandler, ports = ports_](const Json&) {
            constexpr auto kReward = AccountPorts::Reward::BulkFollow;
            // A member who already has the reward is finished here, which keeps it from being
            // granted and logged again.
            if (ports.rewards->has(kReward)) {
                if (completeHandler)
                    completeHandler();
                return;
            }
            ports.rewards->grant(kReward, [completeHandler, ports](bool granted) {
                if (granted) {
                    auto identifier = ports.member->identifier();
                    ports.log->stamp(UsageEvent::FollowRewardGranted,
                                     Json{{"user_id", identifier ? Json(*identifier) : Json(0)}});
                }
                // Runs whether or not the reward was granted, since the follows themselves have
                // succeeded; the fail handler is kept for the follow request.
                if (completeHandler)
                    completeHandler();
            });
        },
        [failHandler](const foundation::Error& error) {
            if (failHandler)
                failHandler(error);
        });
}

long LRVCelebrityDataSource::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(celebrityList_.size());
}

std::shared_ptr<ui::TableViewCell> LRVCelebrityDataSource::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier, indexPath);
    auto row = static_cast<std::size_t>(indexPath.row);
    // A cell of another class, or a row beyond the end of the list, is returned without a
    // celebrity being set, which avoids reading outside the vector.
    if (auto celebrityCell = std::dynamic_pointer_cast<LRVCelebrityTableViewCell>(cell);
        celebrityCell && row < celebrityList_.size())
        celebrityCell->setCelebrity(celebrityList_[row]);
    return cell;
}
