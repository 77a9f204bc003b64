/*
 * Looks people up by text, keeps the found ones as rows and sends follows for them. A search
 * empties the rows, asks the finder and, if the member's session is still current, fills the rows
 * from the answer. A follow goes through the shared relations, which report back to this flow as
 * an observer, so a relation changed elsewhere reaches the rows as well. Callbacks hold the flow
 * weakly and do nothing on a screen that has gone.
 */
#include "app/friends/IDSearchFlow.h"

#include "app/friends/FriendsPorts.h"
#include "app/service/MemberRelation.h"
#include "app/service/MemberRelations.h"
#include "app/service/MemberSession.h"
#include "app/service/SignedInMember.h"
#include "app/service/User.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"

namespace {

// A person without an identifier gives a default Json, so the stamps keep their "user_id" key.
Json identifierJson(const User& user) {
    return user.identifier() ? Json(*user.identifier()) : Json();
}

}  // namespace

IDSearchFlow::IDSearchFlow(const FriendsPorts& ports)
    : finder_(ports.finder),
      member_(ports.member),
      relations_(ports.relations),
      log_(ports.usageLog) {}

// The raw pointer is needed here: shared_from_this() no longer works once destruction has begun.
IDSearchFlow::~IDSearchFlow() {
    if (relations_)
        relations_->removeObserver(this);
}

void IDSearchFlow::start(std::weak_ptr<Screen> screen) {
    screen_ = std::move(screen);
    // shared_from_this() throws unless a shared_ptr already owns the flow, which is why observing
    // starts here and not in the constructor.
    relations_->addObserver(shared_from_this());
}

std::shared_ptr<User> IDSearchFlow::personAt(long row) const {
    // The sign is tested before the cast, since -1 as a size_t would become a huge index. With
    // three people, rows 0 to 2 give a person and row 3 gives nullptr.
    if (row < 0 || row >= static_cast<long>(people_.size()))
        return nullptr;
    return people_[static_cast<std::size_t>(row)];
}

void IDSearchFlow::textChanged(const std::string& text) {
    // Typing alone leaves the rows as they are; they change again with search().
    if (!text.empty())
        return;
    people_.clear();
    if (auto screen = this->screen())
        screen->reloadRows();
}

void IDSearchFlow::search(const std::string& text) {
    people_.clear();
    auto screen = this->screen();
    if (!screen)
        return;
    screen->reloadRows();
    screen->showProgress();
    std::weak_ptr<IDSearchFlow> weak = weak_from_this();
    // The session is taken when the request is sent, so the answer can be checked against the
    // member who asked.
    finder_->find(
        text,
        [weak, session = member_->session()](const Json& answer) {
            auto flow = weak.lock();
            auto screen = flow ? flow->screen() : nullptr;
            if (!screen)
                return;
            // An answer for a member who has since changed is dropped.
            if (!session->isCurrent()) {
                // The progress was shown by search(), so a dropped answer still has to take it
                // down.
                screen->dismissProgress();
                return;
            }
            flow->found(answer);
        },
        [weak](const foundation::Error& error) {
            auto flow = weak.lock();
            if (auto screen = flow ? flow->screen() : nullptr)
                screen->showError(error);
        });
}

void IDSearchFlow::found(const Json& answer) {
    // Not tested for null: the handler in search() has checked the screen and holds it during this
    // call.
    auto screen = this->screen();
    People found;
    const Json* friends = foundation::json::get(answer, "friends");
    if (friends && friends->is_array()) {
        for (const Json& entry : *friends) {
            if (!entry.is_object())
                continue;
            // Entries that are not objects, or that give no user, are skipped. If none is left,
            // the search counts as finding nobody.
            if (auto user = User::initWithDictionary(entry)) {
                user->setIsLirvaneUser(true);
                found.push_back(std::move(user));
            }
        }
    }
    if (found.empty()) {
        screen->showNobodyFound();
        log_->stamp(UsageEvent::IDSearchSent, Json{{"hit", "0"}});
        return;
    }
    const Json first = identifierJson(*found.front());
    people_.insert(people_.end(), found.begin(), found.end());
    screen->reloadRows();
    // "hit" is a flag, not a count: three people found are stamped as "1" with the identifier of
    // the first.
    log_->stamp(UsageEvent::IDSearchSent, Json{{"hit", "1"}, {"user_id", first}});
    screen->dismissProgress();
}

void IDSearchFlow::followTapped(long row) {
    auto person = personAt(row);
    auto screen = this->screen();
    if (!person || !screen)
        return;
    if (member_->isMember()) {
        follow(person);
        return;
    }
    // The person, not the row: a search made meanwhile may have replaced the rows.
    std::weak_ptr<IDSearchFlow> weak = weak_from_this();
    std::weak_ptr<User> weakPerson = person;
    screen->askRegistration([weak, weakPerson] {
        auto flow = weak.lock();
        auto user = weakPerson.lock();
        // The sign-up can close without an account, so membership is tested again. The person is
        // held weakly, so nothing is sent if no one else has kept it.
        if (flow && user && flow->member_->isMember())
            flow->follow(user);
    });
}

void IDSearchFlow::follow(const std::shared_ptr<User>& user) {
    std::weak_ptr<IDSearchFlow> weak = weak_from_this();
    // The wanted state is the opposite of the present one, read when sending, so the same tap
    // follows or unfollows. After a sign-up it is read afresh.
    relations_->sendFollow(
        !user->isFollow(), *user,
        [weak, user, session = member_->session()](bool followed, std::int64_t) {
            if (!session->isCurrent())
                return;
            // The rows have taken the relation already; the person it was sent for takes it
            // too when a search made meanwhile has replaced the rows.
            user->setFollow(followed);
            auto flow = weak.lock();
            auto screen = flow ? flow->screen() : nullptr;
            if (!screen)
                return;
            // The stamp takes the search bar's text when the answer arrives, which may differ from
            // the text that found the person.
            flow->log_->stamp(
                UsageEvent::IDSearchFollowTapped,
                Json{{"search_id", screen->searchedText()}, {"user_id", identifierJson(*user)}});
        },
        [weak](const foundation::Error& error) {
            auto flow = weak.lock();
            if (auto screen = flow ? flow->screen() : nullptr)
                screen->showError(error);
        });
}

void IDSearchFlow::profileTapped(long row) {
    auto person = personAt(row);
    auto screen = this->screen();
    if (person && screen)
        screen->openProfile(person);
}

void IDSearchFlow::memberRelationDidChange(const MemberRelation& relation) {
    bool shown = false;
    for (const auto& person : people_)
        shown = (person && relation.applyTo(*person)) || shown;
    if (shown) {
        if (auto screen = this->screen())
            screen->reloadRows();
    }
}
