#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace foundation {
struct Error;
}

// The paging of one list on screen: the first page, a refresh that replaces what is shown,
// further pages appended at the bottom, one request in flight at a time, the end of the
// list, and failures that keep what is shown and let the same page be asked again.
//
// The list itself is held by its source (a store, a manager, a data source); this object
// decides when a page may be asked for and which answer still applies. A refresh
// supersedes the request in flight (or, by rule, is refused while one is in flight); the
// superseded request's answer is dropped: it changes neither this object's state nor, when
// the source asks `Ticket::current()` before applying it, the source's list.
//
// Main thread only. Answers may come at once (inside the request) or later.
class LRVPagedList : public std::enable_shared_from_this<LRVPagedList> {
  public:
    enum class Page { First, Next };
    using Completion = std::function<void()>;
    using Failure = std::function<void(const foundation::Error& error)>;

    // What a refresh asked while a request is in flight does.
    enum class RefreshWhileLoading {
        Supersede,  // the refresh is sent; the earlier request's answer is dropped
        Refuse,     // nothing is sent
    };

    struct Rules {
        // false: one page holds the whole list; a further page is never asked for.
        bool paged = true;
        RefreshWhileLoading refreshWhileLoading = RefreshWhileLoading::Supersede;
    };

    // One request: the source answers through it exactly once.
    class Ticket {
      public:
        // Whether the answer still applies (no later refresh, the list still exists).
        bool current() const;
        // The page arrived; `more`: a further page exists (ignored by an unpaged list).
        void answer(bool more) const;
        void fail(const foundation::Error& error) const;

      private:
        friend class LRVPagedList;
        struct Call;
        std::shared_ptr<Call> call_;
    };

    // Sends the request for `page` (the first, or the one after the last item held).
    using Request = std::function<void(Page page, const Ticket& ticket)>;

    // Told after a current answer changed the state (isLoading is already false).
    struct Handlers {
        std::function<void(Page page)> didLoad;
        std::function<void(Page page, const foundation::Error& error)> didFail;
    };

    static std::shared_ptr<LRVPagedList> create(Rules rules, Request request);

    void setHandlers(Handlers handlers) { handlers_ = std::move(handlers); }

    // Asks for the first page. The per-call blocks are told when this request ends, also
    // when a later refresh superseded it (then after nothing was applied), so that a caller
    // who waits for it is never left waiting. Returns whether a request was sent.
    bool refresh(Completion done = nullptr, Failure failed = nullptr);
    // Asks for the next page when none is in flight, the list is paged and its end is not
    // reached. A superseded next page tells its per-call blocks nothing.
    bool loadNextPage(Completion done = nullptr, Failure failed = nullptr);
    // Whether loadNextPage would send a request.
    bool canLoadNextPage() const { return rules_.paged && !isLoading_ && !isLastPage_; }

    bool isLoading() const { return isLoading_; }
    bool isLastPage() const { return isLastPage_; }
    // For lists shown from what was kept (an archive), whose end is judged from it.
    void setIsLastPage(bool last) { isLastPage_ = last; }
    const Rules& rules() const { return rules_; }

  private:
    LRVPagedList(Rules rules, Request request) : rules_(rules), request_(std::move(request)) {}
    bool send(Page page, Completion done, Failure failed);
    void finish(const Ticket::Call& call, bool more);
    void finish(const Ticket::Call& call, const foundation::Error& error);

    Rules rules_;
    Request request_;
    Handlers handlers_;
    bool isLoading_ = false;
    bool isLastPage_ = false;
    // Counts requests: only the answer of the latest one applies.
    std::uint64_t generation_ = 0;
};
