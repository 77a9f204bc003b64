/*
 * Numbers the requests of a paged list so that an answer changes its state only while its request
 * is the latest. send() takes the next generation and hands the source a ticket, whose answer() or
 * fail() leads back to the matching finish(), where the generations are compared. State is updated
 * before the handlers and per-call blocks run, so these may ask for another page.
 */
#include "app/social/LRVPagedList.h"

struct LRVPagedList::Ticket::Call {
    std::weak_ptr<LRVPagedList> list;
    std::uint64_t generation = 0;
    Page page = Page::First;
    Completion done;
    Failure failed;
    bool answered = false;
};

std::shared_ptr<LRVPagedList> LRVPagedList::create(Rules rules, Request request) {
    return std::shared_ptr<LRVPagedList>(new LRVPagedList(rules, std::move(request)));
}

bool LRVPagedList::Ticket::current() const {
    // An answered ticket is no longer current, so a source has to ask this before it calls
    // answer() or fail().
    if (!call_ || call_->answered)
        return false;
    auto list = call_->list.lock();
    return list && list->generation_ == call_->generation;
}

void LRVPagedList::Ticket::answer(bool more) const {
    if (!call_ || call_->answered)
        return;
    // Copies of a ticket share this call, so marking it first makes a second answer do nothing,
    // even one given inside a handler.
    call_->answered = true;
    if (auto list = call_->list.lock())
        list->finish(*call_, more);
}

void LRVPagedList::Ticket::fail(const foundation::Error& error) const {
    if (!call_ || call_->answered)
        return;
    call_->answered = true;
    if (auto list = call_->list.lock())
        list->finish(*call_, error);
}

bool LRVPagedList::refresh(Completion done, Failure failed) {
    if (isLoading_ && rules_.refreshWhileLoading == RefreshWhileLoading::Refuse)
        return false;
    return send(Page::First, std::move(done), std::move(failed));
}

bool LRVPagedList::loadNextPage(Completion done, Failure failed) {
    if (!canLoadNextPage())
        return false;
    return send(Page::Next, std::move(done), std::move(failed));
}

bool LRVPagedList::send(Page page, Completion done, Failure failed) {
    if (!request_)
        return false;
    // Set before the request runs: an answer given at once clears it in finish(), and setting it
    // afterwards would leave the list loading for good.
    isLoading_ = true;
    Ticket ticket;
    ticket.call_ = std::make_shared<Ticket::Call>();
    ticket.call_->list = weak_from_this();
    // Two refreshes in a row on a new list take generations 1 and 2; the answer to 1 then finds 2
    // here and is superseded.
    ticket.call_->generation = ++generation_;
    ticket.call_->page = page;
    ticket.call_->done = std::move(done);
    ticket.call_->failed = std::move(failed);
    // The request may answer at once; this object may be released meanwhile.
    auto keep = shared_from_this();
    request_(page, ticket);
    return true;
}

void LRVPagedList::finish(const Ticket::Call& call, bool more) {
    if (call.generation != generation_) {
        // Superseded: nothing applies, but whoever waits for the first page hears it ended.
        if (call.page == Page::First && call.done)
            call.done();
        return;
    }
    isLoading_ = false;
    isLastPage_ = !rules_.paged || !more;
    if (handlers_.didLoad)
        handlers_.didLoad(call.page);
    if (call.done)
        call.done();
}

void LRVPagedList::finish(const Ticket::Call& call, const foundation::Error& error) {
    if (call.generation != generation_) {
        if (call.page == Page::First && call.failed)
            call.failed(error);
        return;
    }
    isLoading_ = false;
    if (handlers_.didFail)
        handlers_.didFail(call.page, error);
    if (call.failed)
        call.failed(error);
}
